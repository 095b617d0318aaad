#pragma once
// 32 mixing channels (0 to 31). Short sounds are decoded whole; long WAV sounds are read from
// their files as they play, on their own channel like any other sound; music is streamed. With
// no audio device (or Options::audio false) every call still answers, and playback completes
// at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/Storage.h"

namespace platform {

struct SoundData;

class Sound {
public:
    // WAV sounds at least this long are not decoded whole but read from their files as they
    // play: decoded, a second of sound holds 172 kB of the device's samples for the rest of the
    // run, and the game's twenty sounds of two seconds and more made up most of it.
    static constexpr double kStreamFromMs = 2000;

    // nullptr (and one console line) when the file is missing or cannot be decoded.
    // `stream` selects the one music stream (MP3, OGG music).
    static std::shared_ptr<Sound> load(const std::string& path, Directory dir = Directory::Resource,
                                       bool stream = false);
    // The length from which WAV sounds loaded from now on are read from their files.
    static void setStreamFromMs(double ms);
    ~Sound();
    [[nodiscard]] const std::string& path() const { return _path; }
    [[nodiscard]] bool isStream() const { return _stream; }
    // Read from its file as it plays rather than decoded whole (not the music stream).
    [[nodiscard]] bool isStreamedEffect() const;
    [[nodiscard]] double durationMs() const { return _durationMs; }
    [[nodiscard]] SoundData* data() const { return _data.get(); }
    explicit Sound(std::string path, bool stream, std::unique_ptr<SoundData> data, double durationMs);

private:
    std::string _path;
    bool _stream = false;
    std::unique_ptr<SoundData> _data;
    double _durationMs = 0;
};

class Audio {
public:
    static constexpr int kChannels = 32;

    // Plays on `channel` (replacing what plays there), `loops` extra times (-1 forever).
    // `onComplete(channel, completed)` runs on the main thread when it ends: completed is false
    // when it was stopped or replaced. Channel -1 takes findFreeChannel(). There is one music
    // stream: a streamed play ends (not completed) the one on any other channel. Returns the
    // channel, or -1 on failure.
    static int play(const std::shared_ptr<Sound>& sound, int channel, int loops = 0,
                    std::function<void(int channel, bool completed)> onComplete = {});
    static void stop(int channel);
    static void stopAll();
    static void setVolume(int channel, float volume);  // 0 to 1
    [[nodiscard]] static float volume(int channel);
    [[nodiscard]] static bool isPlaying(int channel);
    // Channels 0 .. count-1 are reserved: findFreeChannel skips them.
    static void reserveChannels(int count);
    [[nodiscard]] static int reservedChannels();
    // The lowest free channel in [first, last], or -1.
    [[nodiscard]] static int findFreeChannel(int first = 0, int last = kChannels - 1);
    // The sound playing on a channel (nullptr when none).
    [[nodiscard]] static std::shared_ptr<Sound> soundOn(int channel);
    // Whether a device is open; without one every play completes at the next poll.
    [[nodiscard]] static bool hasDevice();
    // Delivers end notifications; called by the frame loop.
    static void poll();
};

namespace detail {
// What a streamed effect gives the mixer over `loops` extra passes, in the device's format, read
// the way the mixer's thread reads it; empty when the sound is no streamed effect.
[[nodiscard]] std::vector<std::uint8_t> streamedSamples(const Sound& sound, int loops = 0);
}  // namespace detail

}  // namespace platform
