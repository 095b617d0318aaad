/*
 * Checks the audio layer against a running SDL_mixer: loading, playing by channel, looping,
 * volumes, reserved channels, and life without a device. The fixture writes its sound files once,
 * and the tests load them from the temporary directory and play them with a callback that notes
 * how each play ended. Ends are delivered by `Audio::poll`, so a test has to poll before it looks
 * at what was recorded. Channels, volumes, the streaming threshold and the error handler are
 * shared by the whole process, and the fixture puts them back after each test. Tests that close
 * the device open it again themselves.
 */
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/AudioFiles.h"
#include "platform/ConsoleCapture.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"

using platform::Audio;
using platform::Directory;
using platform::Sound;

namespace {

// One delivered end of a play. The thread is kept to prove that the callback ran on the polling
// thread and not on the mixer's.
struct Ended {
    int channel;
    bool completed;
    std::thread::id thread;
};

// The dummy driver consumes audio in real time, so sounds really play and end here.
class AudioTest : public ::testing::Test {
protected:
    // The files are shared by the whole suite, so a test must not change them; the one that
    // deletes a sound writes its own first.
    static void SetUpTestSuite() {
        testsupport::ensureRuntime();
        const std::string dir = platform::Storage::directory(Directory::Temporary) + "/";
        testsupport::writeWav(dir + "short.wav", 100);
        testsupport::writeWav(dir + "long.wav", 2000);
        testsupport::writeWav(dir + "medium.wav", 400);
        // Two channels and a 7-byte chunk ahead of the samples: a reader that expects the data
        // right after the format, or forgets the padding byte, goes wrong here.
        testsupport::writeWav(dir + "stereo.wav", 400, 44100, 2, 7);
        // Plain samples the layout reader takes, in more channels than the mixer can convert.
        testsupport::writeWav(dir + "nine.wav", 400, 22050, 9);
        testsupport::writeOgg(dir + "tone.ogg", 300);
        testsupport::writeMp3(dir + "tone.mp3", 300);
        // The first has no RIFF header, the second starts with the real Ogg page mark "OggS" so
        // that a look at the first four bytes is not enough to refuse it, and the third holds no
        // bytes at all.
        std::ofstream(dir + "garbage.wav") << "this is not a sound at all, just some text";
        std::ofstream(dir + "garbage.ogg") << "OggS but not really an ogg stream";
        std::ofstream(dir + "empty.wav");
    }
    // A test that stops at a failed assertion between closing the device and opening it again
    // would leave the later ones without sound, so the device is opened here if need be.
    void SetUp() override {
        if (!Audio::hasDevice()) {
            std::string error;
            ASSERT_TRUE(platform::detail::audioInit(&error)) << error;
        }
    }
    // Stopping only queues the ends, and the poll delivers them while this fixture still exists.
    // Left for the next test, a recorder's callback would write into an `ended` that is gone.
    void TearDown() override {
        Audio::stopAll();
        Audio::poll();
        Audio::reserveChannels(0);
        for (int c = 0; c < Audio::kChannels; ++c) Audio::setVolume(c, 1);
        platform::Runtime::setUnhandledErrorHandler({});
        Sound::setStreamFromMs(Sound::kStreamFromMs);
    }

    static std::shared_ptr<Sound> load(const std::string& name, bool stream = false) {
        return Sound::load(name, Directory::Temporary, stream);
    }
    // The callback holds a pointer to the fixture, so it must have been delivered before the
    // fixture is destroyed.
    std::function<void(int, bool)> recorder() {
        return [this](int channel, bool completed) {
            ended.push_back({channel, completed, std::this_thread::get_id()});
        };
    }
    // Polls as the frame loop would until `done` holds; false after a few seconds.
    // Times are the clock's, not counted sleeps: on a loaded machine a 5 ms sleep can last far
    // longer, while the mixer's thread plays on in real time.
    static bool pollUntil(const std::function<bool()>& done, int limitMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            // Polling comes before the check, so callbacks have already run when `done` looks.
            // After the last sleep there is still one more poll and check before the time limit
            // counts.
            Audio::poll();
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The condition never holds, so this polls for the full time. Late or repeated ends therefore
    // land in `ended`, where a following size check finds them.
    static void pollFor(int ms) {
        pollUntil([] { return false; }, ms);
    }

    std::vector<Ended> ended;
};

// `isStream` must mirror the flag given to `load`: the 2000 ms WAV loaded without it is not a
// stream in this sense, however its samples are read.
TEST_F(AudioTest, LoadsWavOggAndMp3WholeOrStreamed) {
    struct Case {
        const char* file;
        bool stream;
        double ms;
    };
    for (const Case& c :
         {Case{"short.wav", false, 100}, Case{"long.wav", false, 2000}, Case{"tone.ogg", false, 300},
          Case{"tone.ogg", true, 300}, Case{"tone.mp3", false, 300}, Case{"tone.mp3", true, 300}}) {
        auto sound = load(c.file, c.stream);
        ASSERT_TRUE(sound) << c.file;
        EXPECT_EQ(sound->isStream(), c.stream) << c.file;
        EXPECT_EQ(sound->path(), c.file);
        // Encoders pad the ends a little.
        EXPECT_NEAR(sound->durationMs(), c.ms, 80) << c.file << (c.stream ? " streamed" : "");
    }
}

TEST_F(AudioTest, BadFilesGiveNothingAndOneConsoleLine) {
    struct Case {
        const char* file;
        bool stream;
    };
    // Long enough to be read from its file as it plays, "nine.wav" too.
    Sound::setStreamFromMs(300);
    // The causes differ: no such file, content that is no sound, a path leading out of the
    // directory, an empty name, and nine channels. At 400 ms, "nine.wav" is above the threshold of
    // 300 set here.
    for (const Case& c : {Case{"missing.wav", false}, Case{"missing.ogg", true}, Case{"garbage.wav", false},
                          Case{"garbage.ogg", true}, Case{"empty.wav", false}, Case{"../outside.wav", false},
                          Case{"", false}, Case{"nine.wav", false}}) {
        // A new capture for each file, so the count of one belongs to that file alone. It ends
        // with the loop body, before the next one begins.
        testsupport::ConsoleCapture console;
        EXPECT_EQ(load(c.file, c.stream), nullptr) << c.file;
        EXPECT_EQ(console.linesWith("File error: "), 1) << c.file << ": " << console.finish();
    }
    // A null sound is answered like any play that fails, so the result of a failed load can be
    // handed straight on.
    EXPECT_EQ(Audio::play(nullptr, 3), -1);
}

TEST_F(AudioTest, SoundPlaysToItsEndAndReportsOnTheMainThread) {
    auto sound = load("short.wav");
    ASSERT_TRUE(sound);
    ASSERT_EQ(Audio::play(sound, 5, 0, recorder()), 5);
    EXPECT_TRUE(Audio::isPlaying(5));
    EXPECT_EQ(Audio::soundOn(5), sound);
    EXPECT_FALSE(Audio::isPlaying(6));
    ASSERT_TRUE(pollUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended[0].channel, 5);
    EXPECT_TRUE(ended[0].completed);
    EXPECT_EQ(ended[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(Audio::isPlaying(5));
    EXPECT_EQ(Audio::soundOn(5), nullptr);
    // Longer than the whole 100 ms sound, so a second report of the same end would have arrived by
    // now.
    pollFor(150);
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(AudioTest, LoopsRepeatUntilStoppedWhichReportsNotCompleted) {
    auto sound = load("short.wav");
    ASSERT_EQ(Audio::play(sound, 7, -1, recorder()), 7);
    pollFor(400);  // four times the sound's length
    EXPECT_TRUE(Audio::isPlaying(7));
    EXPECT_TRUE(ended.empty());

    // The channel falls silent at once, but the callback waits for the next poll, and so code that
    // stops a sound is not called back in the middle of doing so.
    Audio::stop(7);
    EXPECT_FALSE(Audio::isPlaying(7));
    EXPECT_TRUE(ended.empty());  // delivered by the poll, like every end
    Audio::poll();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].channel, 7);
    EXPECT_FALSE(ended[0].completed);
    // One pass lasts 100 ms; had the loop gone on after the stop, another end would show up within
    // this time.
    pollFor(150);
    EXPECT_EQ(ended.size(), 1u);
    Audio::stop(7);  // stopping a silent channel does nothing
    Audio::poll();
    EXPECT_EQ(ended.size(), 1u);
}

// The first sound lasts 2000 ms, so it can end early only by being replaced. Its end must be
// delivered before that of the sound that took its channel.
TEST_F(AudioTest, ASecondPlayOnAChannelEndsTheFirst) {
    auto first = load("long.wav"), second = load("short.wav");
    std::vector<std::string> order;
    Audio::play(first, 3, 0,
                [&](int, bool completed) { order.push_back(completed ? "first done" : "first cut"); });
    Audio::play(second, 3, 0,
                [&](int, bool completed) { order.push_back(completed ? "second done" : "second cut"); });
    EXPECT_EQ(Audio::soundOn(3), second);
    ASSERT_TRUE(pollUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first cut", "second done"}));
}

TEST_F(AudioTest, CompletionMayStartTheNextPlay) {
    auto sound = load("short.wav");
    int plays = 1;
    // The callback plays on the very channel whose end it is being told about, from inside the
    // poll. It names itself, hence the `std::function` declared first and captured by reference.
    // `plays` goes 1, 2, 3, and the third end starts nothing more.
    std::function<void(int, bool)> again = [&](int channel, bool completed) {
        if (completed && plays < 3) {
            ++plays;
            EXPECT_EQ(Audio::play(sound, channel, 0, again), channel);
        }
    };
    Audio::play(sound, 4, 0, again);
    // `plays` reaches 3 when the third play starts, not when it ends, so the wait also asks for
    // silence; `again` must outlive its last call.
    ASSERT_TRUE(pollUntil([&] { return plays == 3 && !Audio::isPlaying(4); }));
}

// SDL_mixer has a single music stream beside its numbered channels. The audio layer gives that
// stream a channel number, and these checks make sure it then behaves like a channel: it is busy,
// has a volume, and reports its end.
TEST_F(AudioTest, StreamsPlayOnTheirChannelAndShareOneStream) {
    for (const char* file : {"tone.ogg", "tone.mp3"}) {
        ended.clear();
        auto music = load(file, true);
        ASSERT_TRUE(music) << file;
        ASSERT_EQ(Audio::play(music, 1, 0, recorder()), 1) << file;
        EXPECT_TRUE(Audio::isPlaying(1));
        EXPECT_EQ(Audio::soundOn(1), music);
        EXPECT_TRUE(Mix_PlayingMusic());
        EXPECT_EQ(Audio::findFreeChannel(1, 2), 2);  // the stream's channel is taken
        Audio::setVolume(1, 0.5f);
        // Passing -1 reads the music volume without changing it; 0.5 of the mixer's 128 steps is
        // 64.
        EXPECT_EQ(Mix_VolumeMusic(-1), 64);
        ASSERT_TRUE(pollUntil([&] { return !ended.empty(); })) << file;
        EXPECT_EQ(ended[0].channel, 1);
        EXPECT_TRUE(ended[0].completed) << file;
        EXPECT_FALSE(Audio::isPlaying(1));
    }

    ended.clear();
    auto ogg = load("tone.ogg", true), mp3 = load("tone.mp3", true);
    Audio::setVolume(2, 0.25f);
    Audio::play(ogg, 1, -1, recorder());
    // The channels differ, but there is one stream to share, so this play cuts off the one on
    // channel 1.
    Audio::play(mp3, 2, -1, recorder());
    EXPECT_FALSE(Audio::isPlaying(1));
    EXPECT_TRUE(Audio::isPlaying(2));
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);  // the volume of the channel it now plays on
    Audio::poll();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].channel, 1);
    EXPECT_FALSE(ended[0].completed);

    // A whole sound on the stream's channel replaces the stream too.
    Audio::play(load("long.wav"), 2, 0, recorder());
    EXPECT_FALSE(Mix_PlayingMusic());
    Audio::poll();
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_FALSE(ended[1].completed);
    EXPECT_TRUE(Audio::isPlaying(2));
}

TEST_F(AudioTest, VolumesRoundTripAndReachTheMixer) {
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.7f, 1.0f}, {-0.3f, 0.0f}, {NAN, 0.0f}};
    // The first channel, one in the middle and the last. The cases run past both ends of the
    // range: 1.7 is held to 1, which is 128 in the mixer, while -0.3 and NaN become 0.
    for (int channel : {0, 13, 31}) {
        for (auto [given, stored] : cases) {
            Audio::setVolume(channel, given);
            EXPECT_FLOAT_EQ(Audio::volume(channel), stored) << given;
            EXPECT_EQ(Mix_Volume(channel, -1), std::lround(stored * 128)) << given;
        }
    }
    // Numbers outside 0 to 31 must change nothing. SDL_mixer takes channel -1 to mean all of them,
    // so passing it on would set channel 31 to 64, and the last check would notice.
    Audio::setVolume(32, 0.5f);
    Audio::setVolume(-1, 0.5f);
    EXPECT_EQ(Audio::volume(32), 0.0f);
    EXPECT_EQ(Mix_Volume(31, -1), 0);  // still the last value set on it
}

TEST_F(AudioTest, ReservedChannelsAreSkippedWhenChoosing) {
    auto sound = load("long.wav");
    // Reserves channels 0 to 3. They are passed over when a channel is chosen, even while idle,
    // but can still be asked for by number.
    Audio::reserveChannels(4);
    EXPECT_EQ(Audio::reservedChannels(), 4);
    EXPECT_EQ(Audio::findFreeChannel(), 4);
    EXPECT_EQ(Audio::findFreeChannel(0, 3), -1);
    EXPECT_EQ(Audio::play(sound, 0), 0);  // asked for by number, a reserved channel plays
    EXPECT_EQ(Audio::play(sound, 4), 4);
    EXPECT_EQ(Audio::findFreeChannel(), 5);
    EXPECT_EQ(Audio::play(sound, -1), 5);
    // A range whose first channel lies after its last holds nothing.
    EXPECT_EQ(Audio::findFreeChannel(10, 8), -1);

    // Fills 6 to 31; 0, 4 and 5 are playing already. Channels 1 to 3 are idle but reserved, so
    // none is left to choose.
    for (int c = 6; c < Audio::kChannels; ++c) ASSERT_EQ(Audio::play(sound, c), c);
    EXPECT_EQ(Audio::findFreeChannel(), -1);
    EXPECT_EQ(Audio::play(sound, -1), -1);
    EXPECT_EQ(Audio::play(sound, 32), -1);
    Audio::stop(20);
    EXPECT_EQ(Audio::findFreeChannel(), 20);

    Audio::reserveChannels(0);
    // With nothing reserved, channel 0 is still playing from before and 1 is the first idle one.
    EXPECT_EQ(Audio::findFreeChannel(), 1);
    Audio::reserveChannels(40);
    EXPECT_EQ(Audio::reservedChannels(), Audio::kChannels);
}

TEST_F(AudioTest, ThrowingCompletionIsReportedAndOthersStillRun) {
    std::vector<std::string> reported;
    platform::Runtime::setUnhandledErrorHandler(
        [&](const std::string& message, const std::string&) { reported.push_back(message); });
    auto sound = load("long.wav");
    Audio::play(sound, 8, 0, [](int, bool) { throw std::runtime_error("completion broke"); });
    Audio::play(sound, 9, 0, [&](int, bool) { reported.push_back("next"); });
    // Both ends are queued before the one poll, so an exception from the first callback would keep
    // the second from running if it escaped.
    Audio::stop(8);
    Audio::stop(9);
    Audio::poll();
    EXPECT_EQ(reported, (std::vector<std::string>{"completion broke", "next"}));
}

// Long sounds are read from their files as they play; the player must hear the same thing.
TEST_F(AudioTest, LongWavSoundsAreReadFromTheirFilesAndGiveTheSamplesOfAWholeDecode) {
    struct Case {
        const char* file;
        double streamFromMs;
        bool streamed;
        double ms;
    };
    // The threshold is inclusive: the 2000 ms sound is streamed from 2000 but not from 2500. The
    // OGG lasts 300 ms, well over its threshold of 100, and is still decoded whole, as this way of
    // reading is for WAV.
    for (const Case& c : {Case{"long.wav", 2500, false, 2000}, Case{"long.wav", 1000, true, 2000},
                          Case{"short.wav", Sound::kStreamFromMs, false, 100},
                          Case{"long.wav", 2000, true, 2000}, Case{"medium.wav", 300, true, 400},
                          Case{"stereo.wav", 300, true, 400}, Case{"short.wav", 300, false, 100},
                          Case{"tone.ogg", 100, false, 300}}) {
        Sound::setStreamFromMs(c.streamFromMs);
        auto sound = load(c.file);
        ASSERT_TRUE(sound) << c.file;
        EXPECT_EQ(sound->isStreamedEffect(), c.streamed) << c.file << " from " << c.streamFromMs;
        // A sound read from its file this way is not the mixer's music stream: it plays on an
        // ordinary channel, and several can sound at once.
        EXPECT_FALSE(sound->isStream()) << c.file;
        EXPECT_NEAR(sound->durationMs(), c.ms, 80) << c.file;
    }

    // The mixer's own decode of the same file is what the stream must give, once or looped.
    Sound::setStreamFromMs(300);
    for (const char* file : {"medium.wav", "stereo.wav"}) {
        auto sound = load(file);
        ASSERT_TRUE(sound && sound->isStreamedEffect()) << file;
        // SDL_mixer converts the file to the device's format while loading, so this is the sound
        // as it would be heard. Reading it as 16-bit samples relies on the device being opened
        // with such a format.
        Mix_Chunk* whole = Mix_LoadWAV((platform::Storage::directory(Directory::Temporary) + "/" + file).c_str());
        ASSERT_NE(whole, nullptr) << Mix_GetError();
        const auto* expected = reinterpret_cast<const std::int16_t*>(whole->abuf);
        const std::size_t count = whole->alen / 2;
        for (int loops : {0, 2}) {
            // `loops` counts the repeats after the first pass, so 2 must give three times the
            // samples of one pass.
            auto bytes = platform::detail::streamedSamples(*sound, loops);
            const auto* got = reinterpret_cast<const std::int16_t*>(bytes.data());
            const std::size_t gotCount = bytes.size() / 2;
            // Resampling may round the length by a frame or two.
            EXPECT_NEAR(static_cast<double>(gotCount), static_cast<double>(count * (loops + 1)), 8) << file;
            // The same samples, but where one pass runs into the next: there the stream's
            // resampler sees the next pass where the whole decode saw silence.
            int worstInside = 0, worstAtJoins = 0;
            // Each sample is compared with the one at the same place in a single pass, up to the
            // shorter of the two lengths, since rounding may make them differ.
            for (std::size_t i = 0; i < std::min(gotCount, count * (loops + 1)); ++i) {
                const int difference = std::abs(got[i] - expected[i % count]);
                const std::size_t inPass = i % count;
                // Takes 64 samples on either side of a join, but not the start of the first pass
                // or the end of the last. With 1000 samples a pass and three passes, 936 to 1063
                // and 1936 to 2063 are near a join; 0 to 63 and 2936 to 2999 must match exactly.
                const bool nearJoin = (inPass < 64 && i >= count) || (count - inPass <= 64 && i + 64 < gotCount);
                (nearJoin ? worstAtJoins : worstInside) = std::max(nearJoin ? worstAtJoins : worstInside, difference);
            }
            EXPECT_EQ(worstInside, 0) << file << " loops " << loops;
            EXPECT_LE(worstAtJoins, 300) << file << " loops " << loops;
        }
        // `expected` points into this chunk, so it is freed after the last comparison.
        Mix_FreeChunk(whole);
    }
    // A sound that was decoded whole has no stream to read, and so gives no samples here.
    EXPECT_TRUE(platform::detail::streamedSamples(*load("short.wav")).empty());
}

TEST_F(AudioTest, StreamedSoundsPlayLoopStopAndEndLikeDecodedOnes) {
    Sound::setStreamFromMs(300);
    auto streamed = load("medium.wav"), decoded = load("short.wav");
    ASSERT_TRUE(streamed && streamed->isStreamedEffect());
    ASSERT_TRUE(decoded && !decoded->isStreamedEffect());

    // Once, to its end, reported on the main thread; the channel is free afterwards.
    ASSERT_EQ(Audio::play(streamed, 9, 0, recorder()), 9);
    EXPECT_TRUE(Audio::isPlaying(9));
    EXPECT_EQ(Audio::soundOn(9), streamed);
    EXPECT_EQ(Audio::findFreeChannel(9, 10), 10);
    pollFor(100);
    EXPECT_TRUE(Audio::isPlaying(9)) << "a 400 ms sound ended within 100 ms";
    ASSERT_TRUE(pollUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended[0].channel, 9);
    EXPECT_TRUE(ended[0].completed);
    EXPECT_EQ(ended[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(Audio::isPlaying(9));
    EXPECT_EQ(Audio::soundOn(9), nullptr);

    // Two passes: still playing past the first one's end, then completed once.
    ended.clear();
    // One repeat makes 800 ms. The look at 550 ms falls well after the first pass ends at 400 and
    // well before the second one does.
    Audio::play(streamed, 9, 1, recorder());
    pollFor(550);
    EXPECT_TRUE(Audio::isPlaying(9)) << "the second pass did not play";
    ASSERT_TRUE(pollUntil([&] { return !ended.empty(); }));
    EXPECT_TRUE(ended[0].completed);
    pollFor(100);
    EXPECT_EQ(ended.size(), 1u);

    // Forever, until stopped, which reports it not completed; the same sound plays on two
    // channels at once, each from its own place in the file.
    ended.clear();
    Audio::play(streamed, 11, -1, recorder());
    Audio::play(streamed, 12, 0, recorder());
    ASSERT_TRUE(pollUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended[0].channel, 12);
    // Longer than one 400 ms pass, so the looping sound on 11 has run past its file's end again
    // and must not have reported anything.
    pollFor(500);
    EXPECT_TRUE(Audio::isPlaying(11));
    EXPECT_EQ(ended.size(), 1u);
    Audio::stop(11);
    EXPECT_FALSE(Audio::isPlaying(11));
    Audio::poll();
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1].channel, 11);
    EXPECT_FALSE(ended[1].completed);

    // Replaced on its channel by a decoded sound and the other way round.
    std::vector<std::string> order;
    // Makes a callback that adds its label and outcome to `order`. The list is captured by
    // reference, so the waits below must see the ends in before it goes.
    auto note = [&](const char* what) {
        return [&order, what](int, bool completed) { order.push_back(std::string(what) + (completed ? " done" : " cut")); };
    };
    // Both sounds that get replaced loop forever, so their ends can only be cuts, however slowly
    // the test runs.
    Audio::play(streamed, 3, -1, note("streamed"));
    Audio::play(decoded, 3, 0, note("decoded"));
    ASSERT_TRUE(pollUntil([&] { return order.size() == 2; }));
    Audio::play(decoded, 4, -1, note("decoded loop"));
    Audio::play(streamed, 4, 0, note("streamed once"));
    ASSERT_TRUE(pollUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"streamed cut", "decoded done", "decoded loop cut", "streamed once done"}));

    // Volumes reach the stream like any channel's.
    Audio::setVolume(5, 0.25f);
    Audio::play(streamed, 5);
    EXPECT_FLOAT_EQ(Audio::volume(5), 0.25f);
    EXPECT_EQ(Mix_Volume(5, -1), 32);
}

// The file is needed again when the sound is played, not just when it is loaded. A play that could
// not start gives -1 and owes no callback, so nothing may arrive at the next poll.
TEST_F(AudioTest, AStreamedSoundWhoseFileWentAwayFailsToPlayWithOneLine) {
    const std::string dir = platform::Storage::directory(Directory::Temporary) + "/";
    testsupport::writeWav(dir + "vanishing.wav", 400);
    Sound::setStreamFromMs(300);
    auto sound = load("vanishing.wav");
    ASSERT_TRUE(sound && sound->isStreamedEffect());
    std::filesystem::remove(dir + "vanishing.wav");
    testsupport::ConsoleCapture console;
    EXPECT_EQ(Audio::play(sound, 6, 0, recorder()), -1);
    EXPECT_EQ(console.linesWith("Audio error: "), 1) << console.finish();
    EXPECT_FALSE(Audio::isPlaying(6));
    Audio::poll();
    EXPECT_TRUE(ended.empty());
}

// With no device the game must not hang waiting for a sound, so a play takes its channel and ends
// as completed at the next poll, even one asked to loop forever. Loading still tells a missing
// file from a present one.
TEST_F(AudioTest, WithoutADeviceEverythingAnswersAndEndsAtTheNextPoll) {
    platform::detail::audioShutdown();
    ASSERT_FALSE(Audio::hasDevice());
    auto sound = load("short.wav"), music = load("tone.ogg", true);
    ASSERT_TRUE(sound);
    ASSERT_TRUE(music);
    EXPECT_EQ(load("missing.wav"), nullptr);

    EXPECT_EQ(Audio::play(sound, 10, -1, recorder()), 10);
    EXPECT_EQ(Audio::play(music, 1, 0, recorder()), 1);
    EXPECT_TRUE(Audio::isPlaying(10));
    // Until that poll the channel counts as taken, just as with a device.
    EXPECT_EQ(Audio::findFreeChannel(10, 10), -1);
    Audio::setVolume(10, 0.3f);
    EXPECT_FLOAT_EQ(Audio::volume(10), 0.3f);
    Audio::poll();
    ASSERT_EQ(ended.size(), 2u);
    // The ends come in the order the plays were started, 10 before 1, and not by channel number.
    EXPECT_EQ(ended[0].channel, 10);
    EXPECT_TRUE(ended[0].completed);
    EXPECT_EQ(ended[1].channel, 1);
    EXPECT_TRUE(ended[1].completed);
    EXPECT_FALSE(Audio::isPlaying(10));

    // Sounds loaded without a device stay silent once one opens; loading again decodes them.
    std::string error;
    ASSERT_TRUE(platform::detail::audioInit(&error)) << error;
    // The volume set while there was no device is kept and handed to the mixer when one opens: 0.3
    // * 128 = 38.4, rounded to 38.
    EXPECT_FLOAT_EQ(Audio::volume(10), 0.3f);
    EXPECT_EQ(Mix_Volume(10, -1), std::lround(0.3 * 128));
    testsupport::ConsoleCapture console;
    EXPECT_EQ(Audio::play(sound, 10), -1);
    EXPECT_EQ(console.linesWith("Audio error: "), 1);
    EXPECT_EQ(Audio::play(load("short.wav"), 10), 10);
}

}  // namespace

namespace {

// A machine without a sound card: ALSA pointed at a card that does not exist. Its library
// would print its own lines; what the player reads is the one reason we return.
TEST_F(AudioTest, NoSoundDeviceGivesOneReasonAndNoLibraryLines) {
    // The driver is chosen when the device opens, so the running one must be closed before the
    // environment is changed.
    platform::detail::audioShutdown();
    const std::string config = platform::Storage::directory(Directory::Temporary) + "/no-card.conf";
    std::ofstream(config) << "pcm.!default { type hw card \"nosuchcard\" }\n";
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    std::string error;
    testsupport::ConsoleCapture console;
    const bool opened = platform::detail::audioInit(&error);
    // The capture ends and the environment is put back before the checks, so that their messages
    // are printed and the device can be opened again below on the dummy driver.
    const std::string printed = console.finish();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("ALSA_CONFIG_PATH");

    EXPECT_FALSE(opened);
    EXPECT_FALSE(Audio::hasDevice());
    EXPECT_EQ(printed, "");
    EXPECT_NE(error.find("ALSA"), std::string::npos) << error;
    std::string reopened;
    ASSERT_TRUE(platform::detail::audioInit(&reopened)) << reopened;
}

}  // namespace

namespace {

// The mixer library is opened when the device is; an installation without it plays silently
// and says which library is missing.
TEST_F(AudioTest, WithoutTheMixerLibraryAudioRunsSilentlyAndSaysWhichIsMissing) {
    platform::detail::audioShutdown();
    platform::detail::audioUseLibraries({"libno-such-mixer.so.0"});
    std::string error;
    testsupport::ConsoleCapture console;
    const bool opened = platform::detail::audioInit(&error);
    // The empty list brings back the usual library names. It is set before the checks, so that the
    // opening at the end of the test finds the real library.
    platform::detail::audioUseLibraries({});
    EXPECT_FALSE(opened);
    EXPECT_TRUE(platform::detail::audioLibraryMissing());
    EXPECT_FALSE(Audio::hasDevice());
    EXPECT_NE(error.find("the audio library cannot be loaded (libno-such-mixer.so.0"), std::string::npos) << error;

    auto sound = load("short.wav");
    ASSERT_TRUE(sound);
    EXPECT_EQ(Audio::play(sound, 4, 0, recorder()), 4);
    Audio::poll();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(ended[0].completed);
    // The capture has been running since before the failed opening, so this also covers the load,
    // the play and the poll: the reason is handed back in `error`, and nothing is printed.
    EXPECT_EQ(console.finish(), "");

    std::string reopened;
    ASSERT_TRUE(platform::detail::audioInit(&reopened)) << reopened;
    EXPECT_FALSE(platform::detail::audioLibraryMissing());
    EXPECT_EQ(Audio::play(load("short.wav"), 4), 4);
    // `Mix_Playing` here asks the copy of SDL_mixer that the test itself uses. Had the audio layer
    // loaded a second copy, this one would know nothing of the sound on channel 4.
    EXPECT_TRUE(Mix_Playing(4)) << "the library opened is the one the process already has";
}

}  // namespace
