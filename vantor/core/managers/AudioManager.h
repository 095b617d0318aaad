#pragma once
// Every sound of the game over the platform's 32 mixing channels. Channels are numbered 1 to 32
// here (platform channel + 1). Each category plays in its own group of channels; a channel's
// loudness is category volume x sound volume x master volume, where a muted category or a
// muted master counts as 0, and is rewritten every frame for the channels in use.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantor/core/Manager.h"

namespace platform {
class Sound;
}

namespace vantor {

using Json = nlohmann::json;

class AudioManager : public Manager {
public:
    static constexpr const char* kSoundsFolder = "game/audio/sounds/";
    static constexpr const char* kMusicFolder = "game/audio/music/";
    static constexpr const char* kPlaylistFile = "game/data/music.json";
    // Volumes below this are stored as silence.
    static constexpr double kMinimumVolume = 0.05;

    struct Entry {
        std::string path;  // below the sounds folder (music: below the music folder)
        bool music = false;
        std::shared_ptr<platform::Sound> handle;
        bool loadFailed = false;  // so a missing file is reported once, not on every play
        double volume = 1;        // of the last play
        std::string category;
        std::optional<int> channel;
    };

    struct PlayOptions {
        double volume = 1;
        std::function<void()> onComplete;  // when the sound has played to its end, not when stopped
    };

    AudioManager();
    ~AudioManager() override;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Reserves the music, background and voice channels; volumes from the settings.
    void postInit() override;
    void update(int dt) override;

    // The channel the sound plays on, or nothing when it cannot be played (unknown sound, the
    // category has no channel group, or every channel of the group is busy).
    std::optional<int> playSound(const std::string& id, const PlayOptions& options,
                                 const std::string& category = "sfx");
    std::optional<int> playSound(const std::string& id) { return playSound(id, PlayOptions{}); }
    // Plays a sound effect at `volume` through the application object's audio manager; nothing
    // in a build of the game without one.
    static std::optional<int> play(const std::string& id, double volume = 1);
    std::optional<int> playBackgroundSound(const std::string& id, const PlayOptions& options);
    std::optional<int> playBackgroundSound(const std::string& id) {
        return playBackgroundSound(id, PlayOptions{});
    }
    void stopSound(int channel);

    void registerSound(const std::string& id, const std::string& path);
    [[nodiscard]] const Entry* getSound(const std::string& id) const;
    // The path below the sounds folder for a sound id: "-" stands for "/", ".wav" is appended,
    // and "generic/" is put in front when the file itself does not exist.
    [[nodiscard]] static std::string soundPathFor(const std::string& id);
    void loadSound(const std::string& id);
    void loadMusic(const std::string& name);

    // The playlist becomes `list`, shuffled; the position goes back to the start.
    void setMusicPlaylist(std::vector<std::string> list);
    // The same from decoded JSON (music.json): an array of file names. Anything else, or no
    // data, gives an empty playlist.
    void setMusicPlaylist(const std::optional<Json>& list);
    void setMusicPlaylist(const Json& list) { setMusicPlaylist(std::optional<Json>(list)); }
    // Plays the next track; when it ends the one after it follows, wrapping round in the same
    // order.
    void playMusicPlaylist();
    // Stops the current track without advancing the playlist.
    void stopMusic();
    [[nodiscard]] const std::vector<std::string>& musicPlaylist() const { return _playlist; }
    [[nodiscard]] std::size_t musicPosition() const { return _position; }
    // The name of the track playing now, or nothing.
    [[nodiscard]] std::optional<std::string> currentMusic() const { return _currentMusic; }

    void setVolume(const std::string& category, double volume);
    // A setting's value: only a number changes the volume; anything else does nothing.
    void setVolume(const std::string& category, const std::optional<Json>& volume);
    // 0 when the category is muted, else its stored volume.
    [[nodiscard]] double getVolume(const std::string& category) const;
    void setMuted(const std::string& category, bool muted);
    // A setting's value: only true mutes; an absent setting means not muted.
    void setMuted(const std::string& category, const std::optional<Json>& muted);
    [[nodiscard]] bool isMuted(const std::string& category) const;

    // Channel numbers (1 to 32) of a category's group, or nothing for a category without one.
    [[nodiscard]] static std::optional<std::pair<int, int>> channelGroup(const std::string& category);
    // Whether the manager counts the channel as in use (a sound started on it has not ended).
    [[nodiscard]] bool isChannelActive(int channel) const { return _active.count(channel) > 0; }

private:
    struct Active {
        std::optional<std::string> category;  // absent for effects
        double volume = 1;
        std::string soundId;
        std::uint64_t serial = 0;  // tells this play from a later one on the same channel
    };

    Entry* _entry(const std::string& id);
    std::optional<int> _freeChannel(const std::string& category) const;
    [[nodiscard]] double _loudness(const Active& active) const;
    void _applyVolume(int channel, const Active& active) const;
    // Starts `id` on `channel`; `onEnd` runs when it plays to its end.
    bool _start(const std::string& id, int channel, const std::optional<std::string>& category,
                std::function<void()> onEnd);
    void _ended(int channel, std::uint64_t serial, const std::string& id, bool completed,
                const std::function<void()>& onEnd);

    std::map<std::string, Entry> _sounds;
    std::map<std::string, double> _volumes;
    std::map<std::string, bool> _mutes;
    std::map<int, Active> _active;
    std::vector<std::string> _playlist;
    std::size_t _position = 0;  // 1-based position of the last track started; 0 before the first
    std::optional<std::string> _currentMusic;
    std::uint64_t _nextSerial = 1;
    std::uint64_t _musicPlay = 0;  // counts track starts and stops
    // End notifications can arrive after the manager is gone (tests make one per case).
    std::shared_ptr<AudioManager*> _self;
};

}  // namespace vantor
