// The audio manager on the real platform audio: SDL_mixer on the dummy driver, 32 real
// channels, and WAV files the tests write into a resource directory of their own.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/game/Settings.h"
#include "vantor/lib/Utils.h"

using platform::Audio;
using platform::Directory;
using platform::Storage;
using vantor::AudioManager;
using vantor::Json;

namespace {

// A mono 16-bit PCM WAV file with a quiet tone, `ms` long.
std::string wavBytes(int ms, int rate = 22050) {
    // The product is taken in 64 bits, because at 22050 Hz a 32-bit int would overflow from about
    // 97 seconds on. 40 ms gives 22050 * 40 / 1000 = 882 samples.
    const auto samples = static_cast<std::uint32_t>(static_cast<std::int64_t>(rate) * ms / 1000);
    std::string out;
    // WAV numbers are little-endian. Shifting the bytes out one by one, lowest first, gives that
    // order whatever the byte order of the host.
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header make 36, then two bytes a sample. For 882 samples that is 1800.
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second: one channel of two-byte samples, so 44100 at the default rate.
    u32(static_cast<std::uint32_t>(rate) * 2);
    // Bytes per sample frame, followed by bits per sample. Both have to agree with the byte rate
    // above.
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // A 440 Hz sine with a peak of 2000 out of 32767, about six percent of full scale.
        auto v = static_cast<std::int16_t>(2000 * std::sin(2 * 3.14159265 * 440 * i / rate));
        // The cast keeps the bit pattern of a negative sample, so that u16 can split it with plain
        // shifts: -2 becomes 0xfffe and is written as fe, ff.
        u16(static_cast<std::uint16_t>(v));
    }
    return out;
}

constexpr int kLong = 4000;  // plays for the whole of a case
constexpr int kShort = 40;   // ends within a few frames of real time

class AudioManagerTest : public ::testing::Test {
protected:
    // The mixer, the resource directory and the app instance are shared by the whole process. What
    // was set before is saved first, then each test gets an empty directory, silent channels, no
    // reservation and a new manager.
    void SetUp() override {
        testsupport::ensureRuntime();
        _previousResources = Storage::directory(Directory::Resource);
        _previousReserved = Audio::reservedChannels();
        Storage::setDirectory(Directory::Resource, testsupport::makeTempDir("audio-res"));
        Audio::stopAll();
        Audio::reserveChannels(0);
        vantor::Vantor::resetInstance();
        audio = std::make_unique<AudioManager>();
    }

    void TearDown() override {
        Audio::stopAll();
        // End reports wait for a poll. Taking them here, while the manager still exists, keeps
        // them from turning up during the next test.
        Audio::poll();
        audio.reset();
        vantor::Vantor::resetInstance();
        Audio::reserveChannels(_previousReserved);
        Storage::setDirectory(Directory::Resource, _previousResources);
    }

    // The path needs a folder part: without a slash, rfind finds nothing and the whole name would
    // be made a directory. A failed ASSERT in here leaves only this helper, not the test that
    // called it.
    static void writeSound(const std::string& relative, int ms) {
        auto slash = relative.rfind('/');
        ASSERT_TRUE(Storage::makeDirectory(relative.substr(0, slash), Directory::Resource));
        ASSERT_TRUE(Storage::write(relative, Directory::Resource, wavBytes(ms)));
    }

    // Every category audible at full volume.
    void unmuteAll(double volume = 1) {
        // Master is set along with the rest, and it multiplies them: with a volume of 0.5, a sound
        // at its own full volume comes out at 0.5 * 0.5 = 0.25.
        for (const char* category : {"master", "music", "background", "voice", "sfx"}) {
            audio->setMuted(category, false);
            audio->setVolume(category, volume);
        }
    }

    // Runs real frames (the loop delivers end notifications) until `done` or a generous
    // deadline; the audio device plays in real time.
    static bool runUntil(const std::function<bool()>& done) {
        // The condition is checked before the first frame, so one that already holds costs no
        // wait. Running out of time returns false, which the callers assert on, so a lost end
        // report fails the test instead of hanging it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            testsupport::runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The music channel's loudness after the next frame's update.
    float musicChannelVolumeNextFrame() {
        // The manager's update is called by hand, so the volumes are worked out again without
        // running a whole frame. The mixer counts channels from 0 and the manager from 1: channel
        // 0 here is the manager's channel 1.
        audio->update(1);
        return Audio::volume(0);
    }

    // Held by pointer so that a test can destroy the manager halfway through. TearDown's reset
    // then finds it empty and does nothing.
    std::unique_ptr<AudioManager> audio;

private:
    std::string _previousResources;
    int _previousReserved = 0;
};

TEST_F(AudioManagerTest, SoundIdsNameTheirFilesWithAGenericFallback) {
    writeSound("game/audio/sounds/hud/goBack.wav", kShort);
    writeSound("game/audio/sounds/generic/chapter1/vendingButton.wav", kShort);
    writeSound("game/audio/sounds/doorOpen.wav", kShort);
    writeSound("game/audio/sounds/generic/doorOpen.wav", kShort);

    struct Case {
        const char* id;
        const char* path;
        bool plays;
    };
    const Case cases[] = {
        {"hud-goBack", "hud/goBack.wav", true},
        {"chapter1-vendingButton", "generic/chapter1/vendingButton.wav", true},
        {"doorOpen", "doorOpen.wav", true},  // its own file wins over the generic one
        {"nowhere-toBeFound", "generic/nowhere/toBeFound.wav", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The part before the hyphen becomes the folder. When no file lies at that path,
        // "generic/" goes in front, even if nothing is found there either, as the last case shows.
        EXPECT_EQ(AudioManager::soundPathFor(c.id), c.path);
        auto channel = audio->playSound(c.id);
        EXPECT_EQ(channel.has_value(), c.plays);
        const auto* entry = audio->getSound(c.id);
        // A sound whose file is missing still gets an entry, with its path filled in and a null
        // handle. Callers have to look at the handle, not only at the entry.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->path, c.path);
        EXPECT_EQ(entry->handle != nullptr, c.plays);
    }
}

TEST_F(AudioManagerTest, ASoundIsLoadedOnceAndKept) {
    writeSound("game/audio/sounds/click.wav", kShort);
    ASSERT_TRUE(audio->playSound("click"));
    auto first = audio->getSound("click")->handle;
    ASSERT_NE(first, nullptr);

    // Gone from disk, yet it still plays from the loaded copy.
    ASSERT_TRUE(Storage::remove("game/audio/sounds/click.wav", Directory::Resource));
    // With every channel stopped, the second play has to start the sound anew instead of finding
    // the first one still going.
    Audio::stopAll();
    EXPECT_TRUE(audio->playSound("click"));
    EXPECT_EQ(audio->getSound("click")->handle, first);
}

TEST_F(AudioManagerTest, EachCategoryPlaysInItsOwnChannelGroupAndAFullGroupDrops) {
    writeSound("game/audio/sounds/long.wav", kLong);
    struct Case {
        const char* category;
        int first, last;
    };
    // 25 effects fill channels 8 to 32; the 26th is dropped.
    const Case cases[] = {{"music", 1, 2}, {"background", 3, 5}, {"voice", 6, 7}, {"sfx", 8, 32}};
    // Nothing is stopped between the groups, so the long sound stays on every channel taken so
    // far. The groups of 2, 3, 2 and 25 channels add up to all 32, and a full one must not borrow
    // from its neighbours.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        for (int expected = c.first; expected <= c.last; ++expected) {
            auto channel = audio->playSound("long", {}, c.category);
            ASSERT_TRUE(channel.has_value());
            EXPECT_EQ(*channel, expected);
            EXPECT_TRUE(Audio::isPlaying(expected - 1));
            // One entry serves every playing copy of a sound and holds the channel of the latest
            // one only.
            EXPECT_EQ(audio->getSound("long")->channel, expected);
        }
        EXPECT_FALSE(audio->playSound("long", {}, c.category).has_value());
    }
    EXPECT_FALSE(audio->playSound("long", {}, "vo").has_value()) << "a category without a group";
}

TEST_F(AudioManagerTest, PostInitReservesTheExplicitChannelsAndTakesVolumesFromSettings) {
    ASSERT_TRUE(Storage::makeDirectory("game/data", Directory::Resource));
    ASSERT_TRUE(Storage::write("game/data/settings.json", Directory::Resource,
                               R"({"volume-master": 0.9, "volume-music": 0.6, "volume-voice": 0.3})"));
    auto& app = vantor::Vantor::instance();
    // The settings must be in place before the audio manager's postInit reads them. The file says
    // 0.6 for music and the later set says 0.7; the value that was set has to win.
    app.Settings = std::make_unique<vantor::Settings>();
    app.Settings->postInit();
    app.Settings->set("volume-music", 0.7);

    // Created silent and muted, voice excepted.
    for (const char* category : {"master", "music", "background", "sfx"})
        EXPECT_TRUE(audio->isMuted(category));
    EXPECT_FALSE(audio->isMuted("voice"));
    // The mixer's own channels are already silent after construction, before postInit has run.
    for (int channel = 0; channel < Audio::kChannels; ++channel) EXPECT_EQ(Audio::volume(channel), 0.0f);

    audio->postInit();
    // Music, background and voice hold 2 + 3 + 2 = 7 channels that are only taken by number.
    // Reserving them keeps the mixer's search for a free channel out of them, so it starts at
    // mixer channel 7, the manager's channel 8.
    EXPECT_EQ(Audio::reservedChannels(), 7);
    EXPECT_EQ(Audio::findFreeChannel(), 7) << "the first channel of the effects";
    // A muted category reports a volume of 0, so these have to be unmuted before the stored values
    // can be read. Voice was never muted.
    for (const char* category : {"master", "music", "background", "sfx"}) audio->setMuted(category, false);
    EXPECT_DOUBLE_EQ(audio->getVolume("master"), 0.9);
    EXPECT_DOUBLE_EQ(audio->getVolume("music"), 0.7);
    EXPECT_DOUBLE_EQ(audio->getVolume("voice"), 0.3);
    EXPECT_DOUBLE_EQ(audio->getVolume("sfx"), 0.0) << "no setting reads as 0";
}

TEST_F(AudioManagerTest, ChannelLoudnessIsCategoryTimesSoundTimesMasterAndMutesApplyNextFrame) {
    writeSound("game/audio/music/track.wav", kLong);
    writeSound("game/audio/sounds/step.wav", kLong);
    unmuteAll();
    audio->setVolume("master", 0.5);
    audio->setVolume("music", 0.8);
    audio->setVolume("sfx", 0.6);
    // A playlist of one track leaves the shuffle nothing to change, so the current track is known.
    audio->setMusicPlaylist(std::vector<std::string>{"track.wav"});
    audio->playMusicPlaylist();
    auto effect = audio->playSound("step", {.volume = 0.5});
    ASSERT_EQ(audio->currentMusic(), "track.wav");
    ASSERT_TRUE(effect.has_value());

    // Music is 0.8 for the category times 0.5 for master. The effect has a volume of its own as
    // well: 0.6 * 0.5 * 0.5 = 0.15.
    EXPECT_NEAR(musicChannelVolumeNextFrame(), 0.4, 1e-5);
    EXPECT_NEAR(Audio::volume(*effect - 1), 0.15, 1e-5);

    audio->setMuted("music", true);
    EXPECT_NEAR(musicChannelVolumeNextFrame(), 0.0, 1e-6);
    EXPECT_NEAR(Audio::volume(*effect - 1), 0.15, 1e-5) << "effects keep their own category";
    audio->setMuted("music", false);
    EXPECT_NEAR(musicChannelVolumeNextFrame(), 0.4, 1e-5);

    audio->setMuted("master", true);
    EXPECT_NEAR(musicChannelVolumeNextFrame(), 0.0, 1e-6);
    EXPECT_NEAR(Audio::volume(*effect - 1), 0.0, 1e-6);
    audio->setMuted("master", false);

    // A change of a category with channels reaches them at once; master waits for the frame.
    audio->setVolume("music", 1.0);
    // No update has run since the change: 1.0 times the master's 0.5 is already on the channel.
    // The master's own change below shows only after the next update, as 1.0.
    EXPECT_NEAR(Audio::volume(0), 0.5, 1e-5);
    audio->setVolume("master", 1.0);
    EXPECT_NEAR(Audio::volume(0), 0.5, 1e-5);
    EXPECT_NEAR(musicChannelVolumeNextFrame(), 1.0, 1e-5);
}

TEST_F(AudioManagerTest, ChangingTheVolumeOfAMutedCategoryKeepsItSilent) {
    writeSound("game/audio/sounds/loop.wav", kLong);
    unmuteAll();
    auto channel = audio->playBackgroundSound("loop");
    ASSERT_TRUE(channel.has_value());
    audio->setMuted("background", true);
    audio->update(1);
    // Setting a volume writes to the category's channels at once, without waiting for a frame.
    // That write has to respect the mute too, or the loop would be heard at 0.9 until the next
    // update.
    audio->setVolume("background", 0.9);
    EXPECT_EQ(Audio::volume(*channel - 1), 0.0f);
}

TEST_F(AudioManagerTest, VolumesBelowTheFloorAreStoredAsSilence) {
    audio->setMuted("music", false);
    // The floor is 0.05 and belongs to the audible side: 0.0499 is stored as 0, 0.05 is kept as it
    // is.
    const std::pair<double, double> cases[] = {
        {0.04, 0.0}, {0.0499, 0.0}, {0.05, 0.05}, {0.3, 0.3}, {1.0, 1.0}};
    for (auto [given, stored] : cases) {
        SCOPED_TRACE(given);
        audio->setVolume("music", given);
        EXPECT_DOUBLE_EQ(audio->getVolume("music"), stored);
    }
    // Muting hides the stored volume without losing it.
    audio->setMuted("music", true);
    // The last case above stored 1.0, which is what comes back after unmuting.
    EXPECT_EQ(audio->getVolume("music"), 0.0);
    audio->setMuted("music", false);
    EXPECT_DOUBLE_EQ(audio->getVolume("music"), 1.0);

    // Settings give JSON: only a number sets a volume, only true mutes.
    audio->setVolume("music", std::optional<Json>{});
    audio->setVolume("music", std::optional<Json>{Json("loud")});
    EXPECT_DOUBLE_EQ(audio->getVolume("music"), 1.0);
    audio->setMuted("music", std::optional<Json>{Json(true)});
    EXPECT_TRUE(audio->isMuted("music"));
    // A missing value is not ignored here as it is for a volume: it counts as not true and
    // unmutes.
    audio->setMuted("music", std::optional<Json>{});
    EXPECT_FALSE(audio->isMuted("music"));
}

TEST_F(AudioManagerTest, PlaylistPlaysTrackAfterTrackAndRepeatsTheSameOrder) {
    const std::vector<std::string> tracks = {"one.wav", "two.wav", "three.wav"};
    for (const auto& t : tracks) writeSound("game/audio/music/" + t, kShort);
    audio->setMusicPlaylist(tracks);
    auto order = audio->musicPlaylist();
    // Setting the playlist shuffles it, so only the members can be compared with the input. The
    // order read back is what the rest of the test is measured against.
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()),
              std::set<std::string>(tracks.begin(), tracks.end()));

    std::vector<std::string> played;
    audio->playMusicPlaylist();
    ASSERT_TRUE(audio->currentMusic());
    played.push_back(*audio->currentMusic());
    // A name is noted only when it differs from the last one, and moments without a track are
    // passed over. This works because neighbours in the order always differ, also across the wrap.
    // Seven names cover two full rounds and the start of a third.
    ASSERT_TRUE(runUntil([&] {
        auto now = audio->currentMusic();
        if (now && *now != played.back()) played.push_back(*now);
        return played.size() >= 7;
    })) << "tracks did not follow each other";

    const std::vector<std::string> expected = {order[0], order[1], order[2], order[0],
                                               order[1], order[2], order[0]};
    EXPECT_EQ(played, expected);
    EXPECT_EQ(audio->musicPlaylist(), order) << "the order is shuffled only when the playlist is set";
}

TEST_F(AudioManagerTest, TheShuffleFollowsTheSeed) {
    std::vector<std::string> tracks;
    for (int i = 0; i < 12; ++i) tracks.push_back("t" + std::to_string(i) + ".ogg");
    // The generator is shared by the process, so its seed is put back at the end and later tests
    // are not affected.
    const auto previousSeed = platform::Random::currentSeed();
    platform::Random::seed(42);
    audio->setMusicPlaylist(tracks);
    auto first = audio->musicPlaylist();
    // The first shuffle has used up numbers from the generator. Without seeding again the second
    // one would go on from there and give another order.
    platform::Random::seed(42);
    audio->setMusicPlaylist(tracks);
    EXPECT_EQ(audio->musicPlaylist(), first);
    EXPECT_EQ(audio->musicPosition(), 0u);
    EXPECT_NE(first, tracks) << "twelve tracks left in their order by seed 42";
    platform::Random::seed(previousSeed);
}

TEST_F(AudioManagerTest, StopThenPlayTakesTheNextTrackAndAStoppedTrackStaysStopped) {
    const std::vector<std::string> tracks = {"a.wav", "b.wav", "c.wav"};
    for (const auto& t : tracks) writeSound("game/audio/music/" + t, kLong);
    audio->setMusicPlaylist(tracks);
    const auto order = audio->musicPlaylist();

    audio->playMusicPlaylist();
    EXPECT_EQ(audio->currentMusic(), order[0]);
    EXPECT_TRUE(Audio::isPlaying(0));

    audio->stopMusic();
    EXPECT_FALSE(audio->currentMusic());
    EXPECT_FALSE(Audio::isPlaying(0));
    EXPECT_FALSE(audio->getSound(order[0])->channel.has_value());
    // The end of a stopped track does not start the next one.
    testsupport::runFrames(5);
    EXPECT_FALSE(audio->currentMusic());
    EXPECT_FALSE(Audio::isPlaying(0));

    // Stopping does not rewind the list: the next play takes the track after the stopped one.
    audio->playMusicPlaylist();
    EXPECT_EQ(audio->currentMusic(), order[1]);
    EXPECT_TRUE(Audio::isPlaying(0));
    // From the second track, stop and play moves to the third, and once more goes back to the
    // first.
    audio->stopMusic();
    audio->playMusicPlaylist();
    audio->stopMusic();
    audio->playMusicPlaylist();
    EXPECT_EQ(audio->currentMusic(), order[0]) << "wraps round to the first track";
}

TEST_F(AudioManagerTest, StopMusicRightAfterATrackFinishedStartsNoOther) {
    for (const char* t : {"a.wav", "b.wav"}) writeSound(std::string("game/audio/music/") + t, kShort);
    audio->setMusicPlaylist(std::vector<std::string>{"a.wav", "b.wav"});
    audio->playMusicPlaylist();
    ASSERT_TRUE(audio->currentMusic());

    // The track has finished in the mixer; its end report waits for the frame's poll.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Only sleeping, with no frames run, lets the track end in the mixer while its report stays
    // undelivered.
    while (Audio::isPlaying(0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(Audio::isPlaying(0));
    audio->stopMusic();
    // The report of the finished track arrives only now, after the stop, and must not be taken as
    // a cue for the next track. Both mixer channels of the music group are checked for one.
    Audio::poll();

    EXPECT_FALSE(audio->currentMusic());
    EXPECT_FALSE(Audio::isPlaying(0));
    EXPECT_FALSE(Audio::isPlaying(1));
}

TEST_F(AudioManagerTest, AMissingOrInvalidPlaylistPlaysNothing) {
    // No value, an object in place of a list, and a list without entries all have to leave the
    // playlist empty, and playing it must do nothing.
    const std::pair<const char*, std::optional<Json>> cases[] = {
        {"missing", std::nullopt},
        {"not an array", Json{{"track", "a.ogg"}}},
        {"empty", Json::array()},
    };
    for (const auto& [label, list] : cases) {
        SCOPED_TRACE(label);
        audio->setMusicPlaylist(list);
        audio->playMusicPlaylist();
        EXPECT_TRUE(audio->musicPlaylist().empty());
        EXPECT_FALSE(audio->currentMusic());
        EXPECT_FALSE(Audio::isPlaying(0));
    }
    audio->setMusicPlaylist(Json::array({"x.ogg", 3, "y.ogg"}));
    EXPECT_EQ(audio->musicPlaylist().size(), 2u) << "entries that are not file names are skipped";
}

TEST_F(AudioManagerTest, AnEffectThatEndsFreesItsChannelAndReportsCompletion) {
    writeSound("game/audio/sounds/blip.wav", kShort);
    int completions = 0;
    // The callback holds the counter by reference, so the counter has to outlive the sound; the
    // wait below sees to that.
    auto channel = audio->playSound("blip", {.volume = 1, .onComplete = [&] { ++completions; }});
    ASSERT_EQ(channel, 8);
    EXPECT_TRUE(audio->isChannelActive(8));
    ASSERT_TRUE(runUntil([&] { return completions > 0; }));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(audio->isChannelActive(8));
    EXPECT_FALSE(audio->getSound("blip")->channel.has_value());
    // The search begins at the lowest effects channel, so a freed channel 8 is the first to be
    // given out again.
    EXPECT_EQ(audio->playSound("blip"), 8) << "the channel is used again";
}

TEST_F(AudioManagerTest, ALateEndReportDoesNotTakeTheChannelFromTheNextSound) {
    writeSound("game/audio/sounds/blip.wav", kShort);
    writeSound("game/audio/sounds/long.wav", kLong);
    unmuteAll(0.5);
    int blipEnds = 0;
    ASSERT_EQ(audio->playSound("blip", {.volume = 1, .onComplete = [&] { ++blipEnds; }}), 8);

    // The mixer has finished the blip, but its report waits for the frame's poll; a new sound
    // takes the free channel in between.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (Audio::isPlaying(7) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(Audio::isPlaying(7));
    // The mixer already counts the channel as free, though the manager has not yet heard of the
    // blip's end. Both sounds are now tied to channel 8 until the poll.
    ASSERT_EQ(audio->playSound("long"), 8);
    Audio::poll();

    // The report has to be matched to the sound that ended, not just to the channel number: the
    // blip completes once and loses its channel, while the long sound keeps its own.
    EXPECT_EQ(blipEnds, 1);
    EXPECT_TRUE(audio->isChannelActive(8));
    EXPECT_EQ(audio->getSound("long")->channel, 8);
    EXPECT_FALSE(audio->getSound("blip")->channel.has_value());
    audio->update(1);
    // 0.5 for the effects times 0.5 for master, with the sound's own volume left at its full
    // default.
    EXPECT_NEAR(Audio::volume(7), 0.25, 1e-5) << "the new sound still gets its volume every frame";
}

TEST_F(AudioManagerTest, AManagerThatGoesStopsItsOwnSoundsOnly) {
    writeSound("game/audio/sounds/long.wav", kLong);
    writeSound("game/audio/music/track.wav", kLong);
    audio->setMusicPlaylist(std::vector<std::string>{"track.wav"});
    audio->playMusicPlaylist();
    auto effect = audio->playSound("long");
    ASSERT_TRUE(effect.has_value());
    // Someone else's sound on a channel the manager also used before.
    auto other = platform::Sound::load("game/audio/sounds/long.wav");
    // Mixer channel 19 is the manager's channel 20. It lies within the effects group, but the
    // manager has started nothing there, so stopping the whole group on the way out would wrongly
    // silence it.
    ASSERT_EQ(Audio::play(other, 19), 19);

    audio.reset();
    EXPECT_FALSE(Audio::isPlaying(0)) << "music";
    EXPECT_FALSE(Audio::isPlaying(*effect - 1)) << "effect";
    EXPECT_TRUE(Audio::isPlaying(19));
}

TEST_F(AudioManagerTest, AStoppedSoundEndsWithoutCompletion) {
    writeSound("game/audio/sounds/engine.wav", kLong);
    int completions = 0;
    auto channel = audio->playSound("engine", {.volume = 1, .onComplete = [&] { ++completions; }});
    ASSERT_TRUE(channel.has_value());
    // stopSound takes the manager's number, one higher than the mixer's. The entry and the channel
    // are released at once, without waiting for a poll.
    audio->stopSound(*channel);
    EXPECT_FALSE(Audio::isPlaying(*channel - 1));
    EXPECT_FALSE(audio->getSound("engine")->channel.has_value());
    EXPECT_FALSE(audio->isChannelActive(*channel));
    // Frames run here so that an end report caused by the stop would be delivered, and would show
    // up as a completion.
    testsupport::runFrames(5);
    EXPECT_EQ(completions, 0);

    // Channels that do not exist or play nothing are left alone.
    audio->stopSound(0);
    // Valid numbers are 1 to 32, so 0 and 33 lie just outside, and 20 is valid but idle. Passed on
    // unchecked, 0 would become mixer channel -1, which SDL_mixer takes to mean all channels.
    audio->stopSound(33);
    audio->stopSound(20);
}

TEST_F(AudioManagerTest, ABackgroundLoopRestartedFromItsEndPlaysOnForever) {
    writeSound("game/audio/sounds/background/hum.wav", kShort);
    int restarts = 0;
    std::vector<int> channels;
    // The callback has to start the same function again, so it needs a named std::function; a
    // lambda held in auto cannot refer to itself.
    std::function<void()> playHum = [&] {
        auto channel = audio->playBackgroundSound("background-hum", {.volume = 1, .onComplete = [&] {
                                                                         ++restarts;
                                                                         playHum();
                                                                     }});
        if (channel) channels.push_back(*channel);
    };
    playHum();
    ASSERT_TRUE(runUntil([&] { return restarts >= 4; }));
    // One channel for the first start and one for each restart: four restarts give five entries. A
    // restart that was dropped would leave the list short.
    ASSERT_EQ(channels.size(), static_cast<std::size_t>(restarts) + 1) << "every restart found a channel";
    for (int channel : channels) {
        EXPECT_GE(channel, 3);
        EXPECT_LE(channel, 5);
    }
}

}  // namespace

// What start-up plays, from the files the game ships: every track of music.json and the hum.
TEST(ShippedAudio, ThePlaylistAndTheHumPlayFromTheResourceTree) {
    testsupport::ensureRuntime();
#ifdef LIDOMERE_TEST_RESOURCES
    const std::string resources = LIDOMERE_TEST_RESOURCES;
#else
    // A path fixed at build time wins. Otherwise the environment has to name the resources, and
    // the skip returns before any shared state has been changed.
    const char* fromEnvironment = std::getenv("LIDOMERE_RESOURCES");
    if (!fromEnvironment) GTEST_SKIP() << "LIDOMERE_RESOURCES is not set";
    const std::string resources = fromEnvironment;
#endif
    // There is no fixture here, so the resource directory is saved and put back by hand.
    const std::string previous = Storage::directory(Directory::Resource);
    Storage::setDirectory(Directory::Resource, resources);
    Audio::stopAll();
    {
        // The inner block ends the manager's life before the resource directory is switched back.
        AudioManager audio;
        audio.setMusicPlaylist(vantor::Utils::decodeJsonFile(AudioManager::kPlaylistFile));
        const auto tracks = audio.musicPlaylist();
        EXPECT_FALSE(tracks.empty()) << "music.json names no track";
        for (const auto& track : tracks) {
            SCOPED_TRACE(track);
            // On the first pass there is nothing to stop. From then on each stop and play moves
            // one track forward, so the loop goes through the list in its shuffled order without
            // waiting for a track to end.
            audio.stopMusic();
            audio.playMusicPlaylist();
            EXPECT_EQ(audio.currentMusic(), track);
            EXPECT_TRUE(Audio::isPlaying(0));
        }
        audio.stopMusic();

        auto hum = audio.playBackgroundSound("background-hum");
        ASSERT_TRUE(hum.has_value()) << "no background-hum sound";
        // Background sounds start at the manager's channel 3, whatever the music channels are
        // doing.
        EXPECT_EQ(*hum, 3);
        EXPECT_EQ(audio.getSound("background-hum")->path, "background/hum.wav");
        Audio::stopAll();
        // The stopped sounds' reports are taken while the manager is still there to receive them.
        Audio::poll();
    }
    Storage::setDirectory(Directory::Resource, previous);
}
