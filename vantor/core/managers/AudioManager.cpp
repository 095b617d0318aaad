/*
 * Plays effects, voice, background loops and music on channels divided by category, and keeps each
 * channel's loudness in step with volumes and mutes. A play loads the sound once, takes a free
 * channel of its category and records an active entry, which update() uses every frame to set the
 * volume. End reports from the platform come back through _ended, which frees that entry and runs
 * the caller's completion; the music playlist chains its tracks this way. Serial numbers tell a
 * late report from a newer play on the same channel.
 */
#include "vantor/core/managers/AudioManager.h"

#include <algorithm>
#include <utility>

#include "platform/audio/Audio.h"
#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Settings.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

// A category's range of channels, both ends included, in this class's numbering from 1.
struct Group {
    const char* category;
    int first, last;
};

constexpr Group kGroups[] = {
    {"music", 1, 2},
    {"background", 3, 5},
    {"voice", 6, 7},
    {"sfx", 8, 32},
};

// The categories whose volume the settings give at post-initialisation.
constexpr const char* kVolumeCategories[] = {"master", "music", "background", "voice", "sfx"};

// Channels 1 to 7 are only ever picked explicitly: music, background loops and voice.
constexpr int kReservedChannels = 7;

// This class counts channels from 1 and the platform from 0, so channel 8, the first for effects,
// is platform channel 7. Every channel passed to the platform here must go through this, except in
// loops that already count from 0.
int _platformChannel(int channel) {
    return channel - 1;
}

bool _validChannel(int channel) {
    return channel >= 1 && channel <= platform::Audio::kChannels;
}

}  // namespace

// End callbacks hold a weak pointer to this shared cell instead of a plain this, so one that
// arrives after destruction finds no manager.
AudioManager::AudioManager() : _self(std::make_shared<AudioManager*>(this)) {
    for (int channel = 0; channel < platform::Audio::kChannels; ++channel)
        platform::Audio::setVolume(channel, 0);
    for (const char* category : kVolumeCategories) _volumes[category] = 0;
    // Voice is left out and so starts unmuted, since isMuted treats a missing category as not
    // muted. The others stay silent until setMuted releases them, whatever their volume.
    for (const char* category : {"master", "music", "background", "sfx"}) _mutes[category] = true;
}

// The cell is cleared before any channel is stopped: an end reported from within stop() would
// otherwise reach _ended and erase from _active while the loop walks it.
AudioManager::~AudioManager() {
    *_self = nullptr;
    // Nothing would set the volume of these channels again, or hear them end: a manager that
    // goes takes its sounds with it (and leaves other users' sounds alone).
    for (const auto& [channel, active] : _active) {
        const Entry* entry = getSound(active.soundId);
        // The handle comparison shows whether the channel still carries this manager's sound; if
        // another user has taken it since, it is left playing.
        if (entry && entry->handle && platform::Audio::soundOn(_platformChannel(channel)) == entry->handle)
            platform::Audio::stop(_platformChannel(channel));
    }
}

void AudioManager::postInit() {
    platform::Audio::reserveChannels(kReservedChannels);
    auto& settings = Vantor::instance().Settings;
    for (const char* category : kVolumeCategories) {
        std::optional<Json> value;
        if (settings) value = settings->get(std::string("volume-") + category);
        // A missing or non-numeric setting gives silence for that category, as does having no
        // settings manager at all.
        setVolume(category, value && value->is_number() ? value->get<double>() : 0.0);
    }
}

void AudioManager::update(int /*dt*/) {
    // Mute changes, the master volume and the effects volume are not pushed to channels when set;
    // this pass makes them audible.
    for (const auto& [channel, active] : _active) _applyVolume(channel, active);
}

std::optional<std::pair<int, int>> AudioManager::channelGroup(const std::string& category) {
    for (const auto& group : kGroups)
        if (category == group.category) return std::pair{group.first, group.last};
    return std::nullopt;
}

// ---- registry and loading ----

std::string AudioManager::soundPathFor(const std::string& id) {
    // Dashes become folders: "door-open" is looked up as "door/open.wav", and if that is absent
    // the answer is "generic/door/open.wav". The fallback is not checked here, so a sound missing
    // from both places only shows up when loading fails.
    std::string path = id;
    std::replace(path.begin(), path.end(), '-', '/');
    path += ".wav";
    if (Utils::fileExists(kSoundsFolder + path, platform::Directory::Resource)) return path;
    return "generic/" + path;
}

void AudioManager::registerSound(const std::string& id, const std::string& path) {
    // Registering a known id again clears its handle and its failure mark, so the next loadSound
    // reads the new path.
    Entry& entry = _sounds[id];
    entry.path = path;
    entry.music = false;
    entry.handle.reset();
    entry.loadFailed = false;
}

const AudioManager::Entry* AudioManager::getSound(const std::string& id) const {
    auto it = _sounds.find(id);
    return it == _sounds.end() ? nullptr : &it->second;
}

AudioManager::Entry* AudioManager::_entry(const std::string& id) {
    auto it = _sounds.find(id);
    return it == _sounds.end() ? nullptr : &it->second;
}

void AudioManager::loadSound(const std::string& id) {
    if (id.empty()) return;
    // The derived path is used only for an id nobody has registered; an explicit registerSound
    // takes precedence.
    if (!_entry(id)) registerSound(id, soundPathFor(id));
    Entry& entry = *_entry(id);
    // A failed load is remembered, so a missing file costs one attempt rather than one per play.
    if (entry.handle || entry.loadFailed) return;
    entry.handle = platform::Sound::load(kSoundsFolder + entry.path, platform::Directory::Resource, false);
    entry.loadFailed = !entry.handle;
}

void AudioManager::loadMusic(const std::string& name) {
    if (name.empty()) return;
    // Music shares the table with sounds, but its name serves as the path unchanged, with no dash
    // conversion or ".wav" added.
    if (!_entry(name)) {
        Entry& entry = _sounds[name];
        entry.path = name;
        entry.music = true;
    }
    Entry& entry = *_entry(name);
    if (entry.handle || entry.loadFailed) return;
    entry.handle = platform::Sound::load(kMusicFolder + entry.path, platform::Directory::Resource, true);
    entry.loadFailed = !entry.handle;
}

// ---- playing ----

std::optional<int> AudioManager::_freeChannel(const std::string& category) const {
    auto group = channelGroup(category);
    if (!group) return std::nullopt;
    // The lowest idle channel wins, judged by the platform and not by _active. When a category is
    // full the result is empty and the new sound is dropped: a sixth voice or a third music track
    // never displaces a playing one.
    for (int channel = group->first; channel <= group->second; ++channel)
        if (!platform::Audio::isPlaying(_platformChannel(channel))) return channel;
    return std::nullopt;
}

// The entry for id must exist with a loaded handle and its volume already set; the callers check
// and set these first.
bool AudioManager::_start(const std::string& id, int channel, const std::optional<std::string>& category,
                          std::function<void()> onEnd) {
    Entry& entry = *_entry(id);
    const std::uint64_t serial = _nextSerial++;
    // The active entry goes in before the sound starts, so an end reported at once finds it.
    Active& active = _active[channel];
    active = Active{category, entry.volume, id, serial};
    // Set before play, so the sound does not begin at the loudness left by the channel's previous
    // user.
    _applyVolume(channel, active);

    std::weak_ptr<AudioManager*> self = _self;
    int started =
        platform::Audio::play(entry.handle, _platformChannel(channel), 0,
                              [self, channel, serial, id, onEnd = std::move(onEnd)](int, bool completed) {
                                  if (auto owner = self.lock(); owner && *owner)
                                      (*owner)->_ended(channel, serial, id, completed, onEnd);
                              });
    if (started < 0) {
        // Only this play's own entry is withdrawn; the serial protects one that a callback may
        // have put there meanwhile.
        if (auto it = _active.find(channel); it != _active.end() && it->second.serial == serial)
            _active.erase(it);
        return false;
    }
    entry.channel = channel;
    return true;
}

void AudioManager::_ended(int channel, std::uint64_t serial, const std::string& id, bool completed,
                          const std::function<void()>& onEnd) {
    // The report can arrive after a later play has taken the channel over; the channel's state
    // then belongs to that play, but this sound did finish.
    auto it = _active.find(channel);
    // Example: serial 4 ends on channel 8 after serial 5 has started there. The entry holds 5, so
    // it stays, and only the completion of 4 is passed on.
    const bool ours = it != _active.end() && it->second.serial == serial;
    // If the newer play is of the same sound, the entry's channel describes that play and must not
    // be reset.
    const bool sameSoundPlaysOn = it != _active.end() && !ours && it->second.soundId == id;
    if (ours) _active.erase(it);
    if (Entry* entry = _entry(id); entry && entry->channel == channel && !sameSoundPlaysOn)
        entry->channel.reset();
    // Comes last, with the bookkeeping settled, so the completion may start another sound on this
    // very channel. A sound cut short does not run it.
    if (completed && onEnd) onEnd();
}

std::optional<int> AudioManager::playSound(const std::string& id, const PlayOptions& options,
                                           const std::string& category) {
    loadSound(id);
    Entry* entry = _entry(id);
    if (!entry || !entry->handle) return std::nullopt;

    auto channel = _freeChannel(category);
    if (!channel) return std::nullopt;

    // _start copies this volume into the active entry, so it must be set before that call; later
    // plays of the same id do not alter channels already running.
    entry->volume = options.volume;
    entry->category = category;
    std::optional<std::string> activeCategory;
    // Effects are stored without a category, and _loudness reads the absence as "sfx".
    if (category != "sfx") activeCategory = category;
    if (!_start(id, *channel, activeCategory, options.onComplete)) return std::nullopt;
    return channel;
}

std::optional<int> AudioManager::play(const std::string& id, double volume) {
    auto& audio = Vantor::instance().AudioManager;
    if (!audio) return std::nullopt;
    PlayOptions options;
    options.volume = volume;
    return audio->playSound(id, options);
}

std::optional<int> AudioManager::playBackgroundSound(const std::string& id, const PlayOptions& options) {
    return playSound(id, options, "background");
}

void AudioManager::stopSound(int channel) {
    if (!_validChannel(channel) || !platform::Audio::isPlaying(_platformChannel(channel))) return;
    platform::Audio::stop(_platformChannel(channel));
    // Looked up only after the stop: if the platform reports the end at once, _ended has already
    // removed the entry and nothing is left to do.
    if (auto it = _active.find(channel); it != _active.end()) {
        if (Entry* entry = _entry(it->second.soundId); entry && entry->channel == channel)
            entry->channel.reset();
        // A stopped channel is no longer in use; its end notification is ignored.
        _active.erase(it);
    }
}

// ---- music ----

void AudioManager::setMusicPlaylist(std::vector<std::string> list) {
    _playlist = std::move(list);
    // Zero means before the first track. Setting a list neither stops the current music nor starts
    // the new one.
    _position = 0;
    Utils::shuffleTable(_playlist);
}

void AudioManager::setMusicPlaylist(const std::optional<Json>& list) {
    std::vector<std::string> tracks;
    // Elements that are not strings are skipped silently, and an absent or null list simply
    // empties the playlist.
    if (list && list->is_array()) {
        for (const auto& track : *list)
            if (track.is_string()) tracks.push_back(track.get<std::string>());
    } else if (list && !list->is_null()) {
        platform::log("AudioManager: the music playlist is not an array of file names; no music");
    }
    setMusicPlaylist(std::move(tracks));
}

void AudioManager::playMusicPlaylist() {
    if (_playlist.empty()) return;
    // The position counts from 1 and wraps without a new shuffle: with three tracks it runs 1, 2,
    // 3, 1. It moves before loading, so a call that fails to start still leaves the next one on
    // the following track.
    _position = _position >= _playlist.size() ? 1 : _position + 1;
    const std::string name = _playlist[_position - 1];

    loadMusic(name);
    Entry* entry = _entry(name);
    if (!entry || !entry->handle) return;
    auto channel = _freeChannel("music");
    if (!channel) return;

    entry->volume = 1;
    entry->category = "music";
    // Names this play; stopMusic raises the counter, which makes the callback of any earlier track
    // stale.
    const std::uint64_t play = ++_musicPlay;
    // Capturing this is enough here, because _start runs the completion only while the manager
    // still exists.
    bool started = _start(name, *channel, std::string("music"), [this, play] {
        // A track that finished just before stopMusic reports its end afterwards: the music
        // was stopped, so nothing follows it.
        if (play != _musicPlay) return;
        _currentMusic.reset();
        playMusicPlaylist();
    });
    if (started) _currentMusic = name;
}

void AudioManager::stopMusic() {
    if (_currentMusic) {
        if (const Entry* entry = getSound(*_currentMusic); entry && entry->channel)
            stopSound(*entry->channel);
    }
    _currentMusic.reset();
    // Raised even when no track is current, so an end report still on its way cannot restart the
    // playlist.
    ++_musicPlay;
}

// ---- volumes and mutes ----

double AudioManager::_loudness(const Active& active) const {
    // Three factors multiplied: category 0.8, sound 0.5 and master 0.5 give 0.2. A muted category
    // or master counts as 0 and silences the product.
    return getVolume(active.category.value_or("sfx")) * active.volume * getVolume("master");
}

void AudioManager::_applyVolume(int channel, const Active& active) const {
    platform::Audio::setVolume(_platformChannel(channel), static_cast<float>(_loudness(active)));
}

void AudioManager::setVolume(const std::string& category, double volume) {
    if (category.empty()) return;
    // Very small values become true silence; there is no upper limit here.
    if (volume < kMinimumVolume) volume = 0;
    _volumes[category] = volume;
    // Effects carry no category and master applies to every channel: both wait for update.
    for (const auto& [channel, active] : _active)
        if (active.category == category) _applyVolume(channel, active);
}

void AudioManager::setVolume(const std::string& category, const std::optional<Json>& volume) {
    // Anything but a number leaves the volume as it was, unlike postInit, which falls back to 0.
    if (volume && volume->is_number()) setVolume(category, volume->get<double>());
}

double AudioManager::getVolume(const std::string& category) const {
    if (isMuted(category)) return 0;
    auto it = _volumes.find(category);
    return it == _volumes.end() ? 0 : it->second;
}

void AudioManager::setMuted(const std::string& category, bool muted) {
    if (category.empty()) return;
    // The stored volume is untouched, so unmuting brings back the earlier level.
    _mutes[category] = muted;
}

void AudioManager::setMuted(const std::string& category, const std::optional<Json>& muted) {
    // Only a JSON true mutes; an absent value or any other type unmutes.
    setMuted(category, muted && muted->is_boolean() && muted->get<bool>());
}

bool AudioManager::isMuted(const std::string& category) const {
    auto it = _mutes.find(category);
    return it != _mutes.end() && it->second;
}

}  // namespace vantor
