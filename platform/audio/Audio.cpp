#include "platform/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Runtime.h"

namespace platform {

// The decoded handle of a sound: a whole chunk, or a music stream. Empty when the sound was
// loaded without a device or the device has been closed since.
struct SoundData {
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
    SoundData();
    ~SoundData();
    void release();
};

namespace {

// The mixer calls back from its own thread: these carry which play ended.
struct Finished {
    int channel;  // kMusicSlot for the music stream
    std::uint64_t token;
};

constexpr int kMusicSlot = -1;

struct Channel {
    bool active = false;
    bool stream = false;
    std::uint64_t token = 0;
    std::shared_ptr<Sound> sound;
    std::function<void(int, bool)> onComplete;
};

struct Delivery {
    std::function<void(int, bool)> onComplete;
    int channel;
    bool completed;
};

struct State {
    bool open = false;
    int reserved = 0;
    std::array<float, Audio::kChannels> volumes;
    std::array<Channel, Audio::kChannels> channels;
    int musicChannel = -1;  // the logical channel the one music stream plays on
    std::unordered_set<SoundData*> sounds;
    std::vector<Delivery> deliveries;
    std::vector<Finished> devicelessFinished;  // without a device, plays end at the next poll

    // Shared with the mixer's thread.
    std::mutex mutex;
    std::vector<Finished> finished;
    std::array<std::atomic<std::uint64_t>, Audio::kChannels> tokens;
    std::atomic<std::uint64_t> musicToken{0};

    State() {
        volumes.fill(1.0f);
        for (auto& t : tokens) t = 0;
    }
};

// Never destroyed: sounds held in other static objects may outlive any order of destruction.
State& state() {
    static State* s = new State;
    return *s;
}

void SDLCALL channelFinished(int channel) {
    auto& s = state();
    if (channel < 0 || channel >= Audio::kChannels) return;
    std::lock_guard lock(s.mutex);
    s.finished.push_back({channel, s.tokens[static_cast<std::size_t>(channel)].load()});
}

void SDLCALL musicFinished() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.finished.push_back({kMusicSlot, s.musicToken.load()});
}

bool validChannel(int channel) {
    return channel >= 0 && channel < Audio::kChannels;
}

Channel& channelAt(int channel) {
    return state().channels[static_cast<std::size_t>(channel)];
}

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

void endPlay(int channel, bool completed) {
    auto& c = channelAt(channel);
    if (!c.active) return;
    state().deliveries.push_back({std::move(c.onComplete), channel, completed});
    if (c.stream && state().musicChannel == channel) state().musicChannel = -1;
    c = Channel{};
}

// Turns the mixer's reports into ended plays; reports about plays that were stopped or
// replaced meanwhile carry an old token and are dropped.
void collectFinished(std::vector<Finished> extra = {}) {
    auto& s = state();
    std::vector<Finished> finished;
    {
        std::lock_guard lock(s.mutex);
        finished.swap(s.finished);
    }
    finished.insert(finished.end(), extra.begin(), extra.end());
    for (const auto& f : finished) {
        int channel = f.channel == kMusicSlot ? s.musicChannel : f.channel;
        if (!validChannel(channel)) continue;
        auto& c = channelAt(channel);
        if (c.active && c.token == f.token && c.stream == (f.channel == kMusicSlot)) endPlay(channel, true);
    }
}

// Stops what plays on a channel; its notification (not completed) goes out at the next poll.
void halt(int channel) {
    auto& s = state();
    auto& c = channelAt(channel);
    if (!c.active) return;
    if (s.open) {
        if (c.stream) {
            Mix_HaltMusic();
            ++s.musicToken;
        } else {
            Mix_HaltChannel(channel);
            ++s.tokens[static_cast<std::size_t>(channel)];
        }
    }
    endPlay(channel, false);
}

std::uint64_t nextToken(int channel, bool stream) {
    auto& s = state();
    // Set before the mixer starts, so its report of this play carries this token.
    return stream ? ++s.musicToken : ++s.tokens[static_cast<std::size_t>(channel)];
}

double chunkDurationMs(const Mix_Chunk* chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
    const double bytesPerFrame = static_cast<double>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    return chunk->alen / bytesPerFrame * 1000.0 / frequency;
}

}  // namespace

SoundData::SoundData() {
    state().sounds.insert(this);
}

SoundData::~SoundData() {
    release();
    state().sounds.erase(this);
}

void SoundData::release() {
    if (state().open) {
        if (chunk) Mix_FreeChunk(chunk);
        if (music) Mix_FreeMusic(music);
    }
    chunk = nullptr;
    music = nullptr;
}

Sound::Sound(std::string path, bool stream, std::unique_ptr<SoundData> data, double durationMs)
    : _path(std::move(path)), _stream(stream), _data(std::move(data)), _durationMs(durationMs) {}

Sound::~Sound() = default;

std::shared_ptr<Sound> Sound::load(const std::string& path, Directory dir, bool stream) {
    auto full = Storage::pathFor(path, dir);
    if (!full) return nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*full, ec)) {
        log("File error: sound \"" + *full + "\" does not exist");
        return nullptr;
    }
    auto data = std::make_unique<SoundData>();
    double duration = 0;
    if (!state().open) {
        // Nothing to decode into; the sound still answers so the game runs on silently.
        return std::make_shared<Sound>(path, stream, std::move(data), 0);
    }
    if (stream) {
        data->music = Mix_LoadMUS(full->c_str());
        if (!data->music) {
            log("File error: cannot read music \"" + *full + "\": " + Mix_GetError());
            return nullptr;
        }
        duration = std::max(0.0, Mix_MusicDuration(data->music) * 1000.0);
    } else {
        data->chunk = Mix_LoadWAV(full->c_str());
        if (!data->chunk) {
            log("File error: cannot read sound \"" + *full + "\": " + Mix_GetError());
            return nullptr;
        }
        duration = chunkDurationMs(data->chunk);
    }
    return std::make_shared<Sound>(path, stream, std::move(data), duration);
}

int Audio::play(const std::shared_ptr<Sound>& sound, int channel, int loops,
                std::function<void(int channel, bool completed)> onComplete) {
    if (!sound) return -1;
    auto& s = state();
    collectFinished();
    if (channel == -1) channel = findFreeChannel();
    if (!validChannel(channel)) {
        if (channel != -1) log("Audio error: no channel " + std::to_string(channel));
        return -1;
    }
    const bool stream = sound->isStream();
    halt(channel);
    // There is one music stream: a second streamed play takes it from the first one's channel.
    if (stream && s.musicChannel >= 0) halt(s.musicChannel);

    auto& c = channelAt(channel);
    c.stream = stream;
    c.sound = sound;
    c.onComplete = std::move(onComplete);
    c.token = nextToken(channel, stream);
    c.active = true;

    if (!s.open) {
        s.devicelessFinished.push_back({stream ? kMusicSlot : channel, c.token});
        if (stream) s.musicChannel = channel;
        return channel;
    }
    SoundData* data = sound->data();
    bool started = false;
    if (stream && data && data->music) {
        Mix_VolumeMusic(mixerVolume(s.volumes[static_cast<std::size_t>(channel)]));
        // The mixer counts plays for music (0 and 1 both mean once) but repeats for chunks.
        started = Mix_PlayMusic(data->music, loops < 0 ? -1 : loops == 0 ? 0 : loops + 1) == 0;
        if (started) s.musicChannel = channel;
    } else if (!stream && data && data->chunk) {
        started = Mix_PlayChannel(channel, data->chunk, loops < 0 ? -1 : loops) == channel;
    }
    if (!started) {
        log("Audio error: cannot play \"" + sound->path() + "\": " +
            (data && (data->chunk || data->music) ? std::string(Mix_GetError())
                                                  : "it was loaded without a device"));
        c = Channel{};
        return -1;
    }
    return channel;
}

void Audio::stop(int channel) {
    if (!validChannel(channel)) return;
    collectFinished();
    halt(channel);
}

void Audio::stopAll() {
    collectFinished();
    for (int channel = 0; channel < kChannels; ++channel) halt(channel);
}

void Audio::setVolume(int channel, float volume) {
    if (!validChannel(channel)) return;
    auto& s = state();
    volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    s.volumes[static_cast<std::size_t>(channel)] = volume;
    if (!s.open) return;
    Mix_Volume(channel, mixerVolume(volume));
    if (s.musicChannel == channel) Mix_VolumeMusic(mixerVolume(volume));
}

float Audio::volume(int channel) {
    return validChannel(channel) ? state().volumes[static_cast<std::size_t>(channel)] : 0.0f;
}

bool Audio::isPlaying(int channel) {
    if (!validChannel(channel)) return false;
    collectFinished();
    return channelAt(channel).active;
}

void Audio::reserveChannels(int count) {
    auto& s = state();
    s.reserved = std::clamp(count, 0, kChannels);
    if (s.open) Mix_ReserveChannels(s.reserved);
}

int Audio::reservedChannels() {
    return state().reserved;
}

int Audio::findFreeChannel(int first, int last) {
    collectFinished();
    first = std::max({first, state().reserved, 0});
    last = std::min(last, kChannels - 1);
    for (int channel = first; channel <= last; ++channel)
        if (!channelAt(channel).active) return channel;
    return -1;
}

std::shared_ptr<Sound> Audio::soundOn(int channel) {
    if (!validChannel(channel)) return nullptr;
    collectFinished();
    return channelAt(channel).sound;
}

bool Audio::hasDevice() {
    return state().open;
}

void Audio::poll() {
    auto& s = state();
    std::vector<Finished> deviceless;
    deviceless.swap(s.devicelessFinished);
    collectFinished(std::move(deviceless));
    // Callbacks may play or stop sounds; what they cause is delivered at the next poll.
    std::vector<Delivery> deliveries;
    deliveries.swap(s.deliveries);
    for (auto& d : deliveries) {
        if (!d.onComplete) continue;
        try {
            d.onComplete(d.channel, d.completed);
        } catch (const std::exception& e) {
            Runtime::reportUnhandled(e.what(), Runtime::stackTrace());
        } catch (...) {
            Runtime::reportUnhandled("unknown exception in a sound's completion", Runtime::stackTrace());
        }
    }
}

namespace {

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library prints lines of its own for each step of a device it cannot open (nine on a
// machine without a sound card) before SDL hands us the reason, which we print once. SDL loads
// the library by name at run time, so it is loaded here the same way and told to keep quiet;
// it stays loaded, as SDL's own handle to it is the same one.
void silenceAlsa() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && std::string_view(driver) == "dummy") return;
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreAlsaMessage);
}

}  // namespace

namespace detail {

bool audioInit(std::string* error) {
    auto& s = state();
    if (s.open) return true;
    silenceAlsa();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    // Missing decoders only cost those formats; WAV always works.
    const int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
    const int got = Mix_Init(wanted);
    if ((got & wanted) != wanted)
        log(std::string("Audio error: some music decoders are missing: ") + Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::string why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    Mix_AllocateChannels(Audio::kChannels);
    Mix_ReserveChannels(s.reserved);
    for (int channel = 0; channel < Audio::kChannels; ++channel)
        Mix_Volume(channel, mixerVolume(s.volumes[static_cast<std::size_t>(channel)]));
    Mix_ChannelFinished(channelFinished);
    Mix_HookMusicFinished(musicFinished);
    s.open = true;
    return true;
}

void audioShutdown() {
    auto& s = state();
    if (s.open) {
        // Plays that were going on end silently: their owners are being torn down too.
        Mix_ChannelFinished(nullptr);
        Mix_HookMusicFinished(nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    for (auto& c : s.channels) c = Channel{};
    s.musicChannel = -1;
    s.deliveries.clear();
    s.devicelessFinished.clear();
    {
        std::lock_guard lock(s.mutex);
        s.finished.clear();
    }
    if (!s.open) return;
    for (SoundData* data : s.sounds) data->release();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
}

}  // namespace detail

}  // namespace platform
