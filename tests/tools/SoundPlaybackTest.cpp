// The generated sounds and music through the real audio platform (SDL_mixer on the dummy
// driver): every file decodes, lasts as long as its header says, and plays on a channel.

#include <gtest/gtest.h>

#include <string>

#include "platform/audio/Audio.h"
#include "support/Headless.h"
#include "tools/AssetFiles.h"

namespace {

// Each path handed back starts with the folder, relative to the resource directory. Sound::load
// takes it in that form, while readWav needs the directory put in front again.
std::vector<std::string> wavsBelow(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& f : assetfiles::listFiles(assetfiles::resourceDir() + "/" + folder))
        if (f.size() > 4 && f.substr(f.size() - 4) == ".wav") out.push_back(folder + "/" + f);
    return out;
}

}  // namespace

TEST(SoundPlayback, EverySoundDecodesAndPlays) {
    testsupport::ensureRuntime();
    auto files = wavsBelow("game/audio/sounds");
    for (const auto& f : wavsBelow("vantor/lib/tumbler/audio")) files.push_back(f);
    // An empty or misplaced folder would leave the loop below with nothing to do and the test
    // would pass, so a minimum count is required first.
    ASSERT_GE(files.size(), 69u);
    for (const auto& rel : files) {
        SCOPED_TRACE(rel);
        auto wav = assetfiles::readWav(assetfiles::resourceDir() + "/" + rel);
        ASSERT_TRUE(wav);
        auto sound = platform::Sound::load(rel);
        ASSERT_TRUE(sound) << "the mixer cannot read it";
        double expected = 1000.0 * static_cast<double>(wav->samples.size()) / wav->rate;
        // The slack is one percent plus 2 ms. A sound of 1000 ms may be off by 12 ms, and a very
        // short one still has the 2 ms for rounding.
        EXPECT_NEAR(sound->durationMs(), expected, expected * 0.01 + 2);
        EXPECT_EQ(platform::Audio::play(sound, 12), 12);
        // Channel 12 is cleared so that the next file starts on an idle channel.
        platform::Audio::stop(12);
    }
}

TEST(SoundPlayback, MusicTracksStream) {
    testsupport::ensureRuntime();
    for (const char* track : {"liminal-1.ogg", "liminal-2.ogg", "liminal-3.ogg", "credits.mp3"}) {
        SCOPED_TRACE(track);
        auto music = platform::Sound::load(std::string("game/audio/music/") + track, platform::Directory::Resource, true);
        ASSERT_TRUE(music) << "the mixer cannot open it";
        // Milliseconds: a track has to last between one and two minutes.
        EXPECT_GE(music->durationMs(), 60000);
        EXPECT_LE(music->durationMs(), 120000);
        EXPECT_EQ(platform::Audio::play(music, 0), 0);
        platform::Audio::stop(0);
    }
}
