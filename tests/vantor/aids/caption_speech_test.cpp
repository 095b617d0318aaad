// Captions read aloud, through a stand-in of the speech service's client library loaded by
// path as the real one is, in the running game.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/native/Speech.h"
#include "support/FakeSpeech.h"
#include "vantor/core/Vantor.h"
#include "vantor/frontend/MenuWorld.h"
#include "vantor/game/Captions.h"

namespace {

class CaptionSpeechTest : public menutest::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        ASSERT_TRUE(fake.loaded()) << dlerror();
        platform::Speech::shutdown();
        fake.reset();
        platform::Speech::setLibrary(testsupport::FakeSpeech::path());
        start();
        // Past the prologue's title card, which holds the skip key back.
        play("widget play\nexpect frontend closed\nuntil 30 card hidden");
    }
    void TearDown() override {
        MenuWorld::TearDown();
        platform::Speech::shutdown();
        platform::Speech::setLibrary("");
    }
    static void speak(const std::string& line) {
        vantor::Vantor::instance().Captions->speak(line);
        frames(2);
        platform::Speech::finish();
    }
    static std::optional<std::string> onScreen() { return vantor::Vantor::instance().Captions->currentText(); }

    testsupport::FakeSpeech fake;
};

TEST_F(CaptionSpeechTest, OffByDefaultNothingIsLoadedOrSaid) {
    speak("|Nope.|");
    EXPECT_EQ(onScreen(), "Nope.");
    EXPECT_EQ(fake.opens(), 0);
    EXPECT_TRUE(fake.said().empty());
}

TEST_F(CaptionSpeechTest, EachNewLineIsSaidOnceWithoutItsMarks) {
    play("setting access-readAloud true");
    speak("|I picked up a |coin.");
    speak("|I picked up a |coin.");  // the same line again is not restarted on screen either
    speak("|Nope.|");
    EXPECT_EQ(fake.said(), (std::vector<std::string>{"3 I picked up a coin.", "3 Nope."}));
    EXPECT_EQ(onScreen(), "Nope.");

    // The skip key silences it along with the caption.
    const int cancels = fake.cancels();
    play("key .");
    platform::Speech::finish();
    EXPECT_EQ(onScreen(), std::nullopt);
    EXPECT_EQ(fake.cancels(), cancels + 1);

    // A line that has faded out by itself, spoken again, is a new line.
    speak("|Nope.|");
    EXPECT_EQ(fake.said().size(), 3u);
}

TEST_F(CaptionSpeechTest, WithoutTheServiceCaptionsAreUnchanged) {
    fake.reset(false);
    play("setting access-readAloud true");
    speak("|Nope.|");
    speak("|Still no.|");
    EXPECT_EQ(onScreen(), "Still no.");
    EXPECT_TRUE(fake.said().empty());
    EXPECT_FALSE(platform::Speech::available());
}

}  // namespace
