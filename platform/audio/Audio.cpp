#include "platform/audio/Audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/MixerLibrary.h"
#include "platform/core/Runtime.h"

namespace platform {

namespace {

// Set by audioInit before the device opens; every call below it is made only while it is open.
const detail::MixerLibrary* loadedMixer = nullptr;
bool mixerMissing = false;
const detail::MixerLibrary& mixer() { return *loadedMixer; }

}  // namespace

// The decoded handle of a sound: a whole chunk, or a music stream. Empty when the sound was
// loaded without a device or the device has been closed since.
struct SoundData {
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
    // A long sound read from its file as it plays (see StreamedEffect below).
    std::shared_ptr<const struct WavLayout> streamed;
    SoundData();
    ~SoundData();
    void release();
};

// Where the samples of a plain WAV file are and what they are.
struct WavLayout {
    std::string path;
    SDL_AudioFormat format = 0;
    int channels = 0;
    int frequency = 0;
    int frameBytes = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t dataBytes = 0;  // whole frames only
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

// A long sound playing on a channel straight from its file: the mixer's thread reads a little
// at a time, converts it to the device's format and mixes it in after the channels, at the
// channel's volume. Everything in it belongs to that thread while `active` holds, under
// State::streamMutex.
struct StreamedEffect {
    bool active = false;
    std::shared_ptr<const WavLayout> layout;
    SDL_RWops* file = nullptr;
    SDL_AudioStream* converter = nullptr;
    std::uint32_t left = 0;  // bytes of this pass still to read
    int loops = 0;           // passes still to come after this one; -1 forever
    bool flushed = false;    // the last pass is read: what the converter holds is all there is
    std::uint64_t token = 0;

    void close() {
        if (file) SDL_RWclose(file);
        if (converter) SDL_FreeAudioStream(converter);
        *this = StreamedEffect{};
    }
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

    // Streamed effects, mixed on the mixer's thread.
    std::mutex streamMutex;
    std::array<StreamedEffect, Audio::kChannels> streams;
    std::array<std::atomic<int>, Audio::kChannels> streamVolumes;
    std::vector<std::uint8_t> streamScratch, streamRead;
    SDL_AudioFormat deviceFormat = 0;
    int deviceChannels = 0, deviceFrequency = 0;
    double streamFromMs = Sound::kStreamFromMs;

    State() {
        volumes.fill(1.0f);
        for (auto& t : tokens) t = 0;
        for (auto& v : streamVolumes) v = MIX_MAX_VOLUME;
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

void stopStream(int channel);

// Stops what plays on a channel; its notification (not completed) goes out at the next poll.
void halt(int channel) {
    auto& s = state();
    auto& c = channelAt(channel);
    if (!c.active) return;
    if (s.open) {
        if (c.stream) {
            mixer().haltMusic();
            ++s.musicToken;
        } else {
            mixer().haltChannel(channel);
            stopStream(channel);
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

// The mixer converts a sound to the device's format in a buffer sized for its converter's
// worst case (sixteen times the file for a mono 22 kHz sound on a stereo 44.1 kHz device) and
// keeps all of it for as long as the sound is loaded; only the converted samples are needed.
void fitToSamples(Mix_Chunk& chunk) {
    if (!chunk.allocated || !chunk.abuf || chunk.alen == 0) return;
    // The mixer frees the buffer with SDL_free, so it is resized with SDL's allocator too.
    if (auto* fitted = static_cast<Uint8*>(SDL_realloc(chunk.abuf, chunk.alen))) chunk.abuf = fitted;
}

double chunkDurationMs(const Mix_Chunk* chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!mixer().querySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
    const double bytesPerFrame = static_cast<double>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    return chunk->alen / bytesPerFrame * 1000.0 / frequency;
}

// The layout of a WAV file of plain samples (integer PCM of 8, 16 or 32 bits, or 32-bit
// float); false for anything else, which the mixer then decodes whole.
bool readWavLayout(const std::string& path, WavLayout& layout) {
    std::ifstream in(path, std::ios::binary);
    auto u32 = [](const unsigned char* p) {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    };
    auto u16 = [](const unsigned char* p) { return static_cast<unsigned>(p[0] | p[1] << 8); };
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(path, ec);
    if (ec) return false;
    bool haveFormat = false;
    unsigned tag = 0, bits = 0;
    for (;;) {
        unsigned char header[8];
        if (!in.read(reinterpret_cast<char*>(header), 8)) return false;
        const std::uint32_t size = u32(header + 4);
        const auto at = static_cast<std::uint64_t>(in.tellg());
        if (std::memcmp(header, "fmt ", 4) == 0) {
            unsigned char fmt[40] = {};
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), std::min<std::uint32_t>(size, 40))) return false;
            tag = u16(fmt);
            layout.channels = static_cast<int>(u16(fmt + 2));
            layout.frequency = static_cast<int>(u32(fmt + 4));
            layout.frameBytes = static_cast<int>(u16(fmt + 12));
            bits = u16(fmt + 14);
            if (tag == 0xFFFE && size >= 26) tag = u16(fmt + 24);  // extensible: the sub-format's tag
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat || layout.channels <= 0 || layout.frequency <= 0 || layout.frameBytes <= 0) return false;
            if (tag == 1 && bits == 8) layout.format = AUDIO_U8;
            else if (tag == 1 && bits == 16) layout.format = AUDIO_S16LSB;
            else if (tag == 1 && bits == 32) layout.format = AUDIO_S32LSB;
            else if (tag == 3 && bits == 32) layout.format = AUDIO_F32LSB;
            else return false;
            if (layout.frameBytes != static_cast<int>(bits / 8) * layout.channels) return false;
            const std::uint64_t available = at < fileSize ? fileSize - at : 0;
            const std::uint64_t bytes = std::min<std::uint64_t>(size, available);
            layout.dataOffset = static_cast<std::uint32_t>(at);
            layout.dataBytes = static_cast<std::uint32_t>(bytes - bytes % static_cast<std::uint64_t>(layout.frameBytes));
            layout.path = path;
            return layout.dataBytes > 0;
        }
        // Chunks are padded to an even length.
        in.seekg(static_cast<std::streamoff>(at + size + (size & 1)));
        if (!in) return false;
    }
}

// Whether the device's converter takes the file's samples. A sound it does not take is decoded
// whole instead, which fails at once with the reason, rather than at every play.
bool convertible(const WavLayout& layout) {
    auto& s = state();
    if (layout.channels > 255) return false;
    SDL_AudioStream* converter =
        SDL_NewAudioStream(layout.format, static_cast<Uint8>(layout.channels), layout.frequency, s.deviceFormat,
                           static_cast<Uint8>(s.deviceChannels), s.deviceFrequency);
    if (!converter) return false;
    SDL_FreeAudioStream(converter);
    return true;
}

// Starts a streamed effect on a channel (replacing any); false when its file cannot be opened.
bool startStream(int channel, const std::shared_ptr<const WavLayout>& layout, int loops, std::uint64_t token) {
    auto& s = state();
    SDL_RWops* file = SDL_RWFromFile(layout->path.c_str(), "rb");
    if (!file) return false;
    if (SDL_RWseek(file, layout->dataOffset, RW_SEEK_SET) < 0) {
        SDL_RWclose(file);
        return false;
    }
    SDL_AudioStream* converter =
        SDL_NewAudioStream(layout->format, static_cast<Uint8>(layout->channels), layout->frequency,
                           s.deviceFormat, static_cast<Uint8>(s.deviceChannels), s.deviceFrequency);
    if (!converter) {
        SDL_RWclose(file);
        return false;
    }
    std::lock_guard lock(s.streamMutex);
    auto& slot = s.streams[static_cast<std::size_t>(channel)];
    slot.close();
    slot.layout = layout;
    slot.file = file;
    slot.converter = converter;
    slot.left = layout->dataBytes;
    slot.loops = loops;
    slot.token = token;
    slot.active = true;
    return true;
}

void stopStream(int channel) {
    auto& s = state();
    std::lock_guard lock(s.streamMutex);
    s.streams[static_cast<std::size_t>(channel)].close();
}

// Reads the next piece of a streamed effect into its converter; false once nothing more will
// come (the converter has been told so and holds the rest).
bool feedStream(StreamedEffect& slot, std::vector<std::uint8_t>& buffer) {
    if (slot.flushed) return false;
    if (slot.left == 0) {
        if (slot.loops != 0) {
            if (slot.loops > 0) --slot.loops;
            slot.left = SDL_RWseek(slot.file, slot.layout->dataOffset, RW_SEEK_SET) < 0 ? 0 : slot.layout->dataBytes;
        }
        if (slot.left == 0) {
            SDL_AudioStreamFlush(slot.converter);
            slot.flushed = true;
            return true;
        }
    }
    // Larger pieces lose the end of a resampled sound in this SDL's converter when flushed.
    constexpr std::uint32_t kPiece = 1024;
    const auto frame = static_cast<std::uint32_t>(slot.layout->frameBytes);
    const std::uint32_t want = std::min(slot.left, kPiece - kPiece % frame);
    if (buffer.size() < want) buffer.resize(want);
    const std::size_t got = SDL_RWread(slot.file, buffer.data(), 1, want);
    const auto whole = static_cast<std::uint32_t>(got - got % frame);
    // A file cut short ends its pass where it ends.
    slot.left = whole < want ? 0 : slot.left - whole;
    if (whole > 0 && SDL_AudioStreamPut(slot.converter, buffer.data(), static_cast<int>(whole)) != 0) {
        slot.left = 0;
        slot.loops = 0;
    }
    return true;
}

// Fills `out` with the next converted bytes of a streamed effect; the count filled, which is
// short of `len` only when the sound has ended.
int readStream(StreamedEffect& slot, std::uint8_t* out, int len, std::vector<std::uint8_t>& buffer) {
    int filled = 0;
    while (filled < len) {
        const int got = SDL_AudioStreamGet(slot.converter, out + filled, len - filled);
        if (got < 0) break;
        filled += got;
        if (filled < len && got == 0 && !feedStream(slot, buffer)) break;
    }
    return filled;
}

// The mixer's post-mix hook: streamed effects go on top of what the channels mixed.
void SDLCALL mixStreams(void*, Uint8* out, int len) {
    auto& s = state();
    std::lock_guard lock(s.streamMutex);
    for (std::size_t channel = 0; channel < s.streams.size(); ++channel) {
        auto& slot = s.streams[channel];
        if (!slot.active) continue;
        if (s.streamScratch.size() < static_cast<std::size_t>(len)) s.streamScratch.resize(static_cast<std::size_t>(len));
        const int filled = readStream(slot, s.streamScratch.data(), len, s.streamRead);
        if (filled > 0)
            SDL_MixAudioFormat(out, s.streamScratch.data(), s.deviceFormat, static_cast<Uint32>(filled),
                               s.streamVolumes[channel].load());
        if (filled < len) {
            {
                std::lock_guard finishedLock(s.mutex);
                s.finished.push_back({static_cast<int>(channel), slot.token});
            }
            slot.close();
        }
    }
}

}  // namespace

namespace detail {

std::vector<std::uint8_t> streamedSamples(const Sound& sound, int loops) {
    std::vector<std::uint8_t> samples;
    const SoundData* data = sound.data();
    auto& s = state();
    if (!data || !data->streamed || !s.open) return samples;
    StreamedEffect slot;
    slot.layout = data->streamed;
    slot.file = SDL_RWFromFile(slot.layout->path.c_str(), "rb");
    slot.converter = SDL_NewAudioStream(slot.layout->format, static_cast<Uint8>(slot.layout->channels),
                                        slot.layout->frequency, s.deviceFormat,
                                        static_cast<Uint8>(s.deviceChannels), s.deviceFrequency);
    if (!slot.file || !slot.converter || SDL_RWseek(slot.file, slot.layout->dataOffset, RW_SEEK_SET) < 0) {
        slot.close();
        return samples;
    }
    slot.left = slot.layout->dataBytes;
    slot.loops = loops;
    std::vector<std::uint8_t> buffer;
    // The mixer asks for a few thousand bytes at a time; so does this.
    constexpr int kAsk = 4096;
    for (;;) {
        samples.resize(samples.size() + kAsk);
        const int filled = readStream(slot, samples.data() + samples.size() - kAsk, kAsk, buffer);
        samples.resize(samples.size() - static_cast<std::size_t>(kAsk - filled));
        if (filled < kAsk) break;
    }
    slot.close();
    return samples;
}

}  // namespace detail

SoundData::SoundData() {
    state().sounds.insert(this);
}

SoundData::~SoundData() {
    release();
    state().sounds.erase(this);
}

void SoundData::release() {
    if (state().open) {
        if (chunk) mixer().freeChunk(chunk);
        if (music) mixer().freeMusic(music);
    }
    chunk = nullptr;
    music = nullptr;
    streamed.reset();
}

Sound::Sound(std::string path, bool stream, std::unique_ptr<SoundData> data, double durationMs)
    : _path(std::move(path)), _stream(stream), _data(std::move(data)), _durationMs(durationMs) {}

Sound::~Sound() = default;

void Sound::setStreamFromMs(double ms) {
    state().streamFromMs = ms;
}

bool Sound::isStreamedEffect() const {
    return _data && _data->streamed;
}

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
        data->music = mixer().loadMus(full->c_str());
        if (!data->music) {
            log("File error: cannot read music \"" + *full + "\": " + Mix_GetError());
            return nullptr;
        }
        duration = std::max(0.0, mixer().musicDuration(data->music) * 1000.0);
    } else if (WavLayout layout; readWavLayout(*full, layout) &&
               static_cast<double>(layout.dataBytes) / layout.frameBytes * 1000.0 / layout.frequency >=
                   state().streamFromMs &&
               convertible(layout)) {
        duration = static_cast<double>(layout.dataBytes) / layout.frameBytes * 1000.0 / layout.frequency;
        data->streamed = std::make_shared<const WavLayout>(std::move(layout));
    } else {
        data->chunk = mixer().loadWav(full->c_str());
        if (!data->chunk) {
            log("File error: cannot read sound \"" + *full + "\": " + Mix_GetError());
            return nullptr;
        }
        fitToSamples(*data->chunk);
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
        mixer().volumeMusic(mixerVolume(s.volumes[static_cast<std::size_t>(channel)]));
        // The mixer counts plays for music (0 and 1 both mean once) but repeats for chunks.
        started = mixer().playMusic(data->music, loops < 0 ? -1 : loops == 0 ? 0 : loops + 1) == 0;
        if (started) s.musicChannel = channel;
    } else if (!stream && data && data->chunk) {
        started = mixer().playChannel(channel, data->chunk, loops < 0 ? -1 : loops) == channel;
    } else if (!stream && data && data->streamed) {
        started = startStream(channel, data->streamed, loops < 0 ? -1 : loops, c.token);
        if (!started) SDL_SetError("cannot read \"%s\" any more", data->streamed->path.c_str());
    }
    if (!started) {
        log("Audio error: cannot play \"" + sound->path() + "\": " +
            (data && (data->chunk || data->music || data->streamed) ? std::string(Mix_GetError())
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
    s.streamVolumes[static_cast<std::size_t>(channel)] = mixerVolume(volume);
    if (!s.open) return;
    mixer().volume(channel, mixerVolume(volume));
    if (s.musicChannel == channel) mixer().volumeMusic(mixerVolume(volume));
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
    if (s.open) mixer().reserveChannels(s.reserved);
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
    std::string missing;
    loadedMixer = loadMixerLibrary(&missing);
    mixerMissing = !loadedMixer;
    if (!loadedMixer) return fail(missing);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    // Missing decoders only cost those formats; WAV always works.
    const int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
    const int got = mixer().init(wanted);
    if ((got & wanted) != wanted)
        log(std::string("Audio error: some music decoders are missing: ") + Mix_GetError());
    if (mixer().openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::string why = Mix_GetError();
        mixer().quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    mixer().allocateChannels(Audio::kChannels);
    mixer().reserveChannels(s.reserved);
    for (int channel = 0; channel < Audio::kChannels; ++channel)
        mixer().volume(channel, mixerVolume(s.volumes[static_cast<std::size_t>(channel)]));
    mixer().channelFinished(channelFinished);
    mixer().hookMusicFinished(musicFinished);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    mixer().querySpec(&frequency, &format, &channels);
    s.deviceFrequency = frequency;
    s.deviceFormat = format;
    s.deviceChannels = channels;
    // Room for what the mixer asks for at a time (1024 frames), so its thread need not allocate.
    s.streamScratch.resize(static_cast<std::size_t>(4096) * static_cast<std::size_t>(std::max(1, channels)) * 4);
    s.streamRead.resize(1024);
    mixer().setPostMix(mixStreams, nullptr);
    s.open = true;
    return true;
}

void audioShutdown() {
    auto& s = state();
    if (s.open) {
        // Plays that were going on end silently: their owners are being torn down too.
        mixer().channelFinished(nullptr);
        mixer().hookMusicFinished(nullptr);
        mixer().setPostMix(nullptr, nullptr);
        mixer().haltChannel(-1);
        mixer().haltMusic();
        for (int channel = 0; channel < Audio::kChannels; ++channel) stopStream(channel);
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
    mixer().closeAudio();
    mixer().quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
}

bool audioLibraryMissing() {
    return mixerMissing;
}

void audioUseLibraries(std::vector<std::string> names) {
    if (state().open) return;
    useMixerLibraryNames(std::move(names));
}

}  // namespace detail

}  // namespace platform
