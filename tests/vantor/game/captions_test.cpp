/*
 * Checks how spoken lines are timed, replaced, stopped, logged and styled in a running game. The
 * fixture starts the game, then a test speaks a line, steps the virtual clock by whole frames and
 * looks at the text, the view's alpha and the count of completions. Deadlines are tested from both
 * sides: a little early, when the line must still be up, and a little late, when it must be gone.
 * The tests ask line() again after each new line rather than keep the view of an older one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/GameWorld.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Settings.h"
#include "vantor/ui/Caption.h"

using vantor::Captions;

namespace {

// At 60 frames per second the virtual clock moves 1000 / 60 ms a frame.
int framesFor(double ms) {
    // The cast drops the part frame: 2290 ms is 137.4 frames and gives 137. Each call can
    // therefore run up to one frame (16.7 ms) short, which the margins around the deadlines below
    // have to absorb.
    return static_cast<int>(ms * 60 / 1000);
}

class CaptionsTest : public gametest::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        startFullGame();
        frames(1);
    }
    static Captions& captions() { return *vantor::Vantor::instance().Captions; }
    static std::string shown() { return captions().currentText().value_or("<none>"); }
    // The view of the line on screen, which the application makes for the captions.
    static vantor::Caption* line() { return dynamic_cast<vantor::Caption*>(captions().current()); }
};

TEST_F(CaptionsTest, ALineHoldsForItsWordsWithAFloorOfFourThenEndsOnce) {
    struct Case {
        const char* text;
        // Half a second a word, counted as at least four words: ten words hold for 5000 ms, while
        // one word, four words or none hold for 2000.
        double holdMs;
    };
    const std::vector<Case> cases = {
        {"|Nope.|", 2000},
        {"|Four words, no more.|", 2000},
        {"|One two three four five six seven eight nine ten.|", 5000},
        // Empty once the marks are gone: still an (empty) strip for the minimum time.
        {"||", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int completions = 0;
        captions().speak(std::string(c.text), [&] { ++completions; });
        ASSERT_TRUE(captions().isTalking());
        EXPECT_EQ(shown().find('|'), std::string::npos);
        ASSERT_NE(line(), nullptr);
        EXPECT_GT(line()->backing()->h, 0) << "a strip shows, even for no words";
        // Fade-in 100 ms, the hold, fade-out 250 ms.
        const double total = 100 + c.holdMs + 250;
        // For "|Nope.|" the total is 2350 ms, or 141 frames. This wait runs 137 frames and stops
        // just short of the end; the next adds 7 and reaches 144, or 2400 ms.
        frames(framesFor(total - 60));
        EXPECT_TRUE(captions().isTalking());
        EXPECT_EQ(completions, 0);
        frames(framesFor(120));
        EXPECT_FALSE(captions().isTalking());
        EXPECT_EQ(completions, 1);
        // Half a second more, to catch a completion that is called a second time after the line
        // has gone.
        frames(30);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(CaptionsTest, ALineFadesInHoldsAtFullAlphaAndFadesToNearlyClear) {
    captions().speak(std::string("|Nope.|"));
    vantor::Caption* line = CaptionsTest::line();
    ASSERT_NE(line, nullptr);
    auto group = line->group();
    // No frame has run since speak(), so the fade-in is still at its start.
    EXPECT_LT(group->alpha, 0.5f);
    frames(framesFor(100) + 1);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    // Seven frames have gone by, so these 118 make 125, about 2083 ms: just before the hold ends
    // at 2100.
    frames(framesFor(2000) - 2);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    // Twelve more frames reach about 2283 ms, some 183 ms into the 250 ms fade-out. The line must
    // not run out here, since the checks below still read its view.
    frames(framesFor(200));
    EXPECT_LT(group->alpha, 0.5f);

    // A strip across the whole visible width, 1.5 times the text's height, its top on the
    // top of the safe area.
    ASSERT_NE(line->textNode(), nullptr);
    EXPECT_FLOAT_EQ(line->backing()->w, platform::Window::visibleContentWidth());
    EXPECT_FLOAT_EQ(line->backing()->h, 1.5f * line->textNode()->height());
    // The strip is centred on the group's origin and y grows downwards, so its top edge lies half
    // its height above the origin.
    const float top = group->localToContent(0, -line->backing()->h / 2).y;
    EXPECT_NEAR(top, platform::Window::safeArea().y, 0.5f);
}

TEST_F(CaptionsTest, TheSameLineAgainIsNeitherRestartedNorExtended) {
    int first = 0, second = 0;
    captions().speak(std::string("|Nope.|"), [&] { ++first; });
    frames(framesFor(1000));
    // The marks are left out here on purpose: lines are compared by the text that shows, so this
    // counts as the same line.
    captions().speak(std::string("Nope."), [&] { ++second; });
    // 60 frames have run, and these 84 make 144, past the end at frame 141. A restart at frame 60
    // would have kept the line up until frame 201.
    frames(framesFor(1350 + 60));
    EXPECT_FALSE(captions().isTalking()) << "the line ends on its first schedule";
    EXPECT_EQ(first, 1);
    // The second call's completion is dropped, not queued or joined to the first.
    EXPECT_EQ(second, 0);
}

TEST_F(CaptionsTest, ANewLineReplacesTheOldAtOnceAndSkipsItsFadeIn) {
    int first = 0, second = 0;
    captions().speak(std::string("|First line.|"), [&] { ++first; });
    frames(2);  // still fading in
    captions().speak(std::string("|Second line.|"), [&] { ++second; });
    EXPECT_EQ(shown(), "Second line.");
    EXPECT_FLOAT_EQ(line()->group()->alpha, 1.0f);
    // The old view leaves at once; the two lines do not cross-fade.
    EXPECT_EQ(captions().group()->numChildren(), 1u);
    // No fade-in: the hold and the fade-out only.
    frames(framesFor(2250 - 60));
    EXPECT_TRUE(captions().isTalking());
    // 131 frames plus these 7 make 138, or 2300 ms. That is past the expected 2250 but before
    // 2350, so a line that still faded in would fail the next check.
    frames(framesFor(120));
    EXPECT_FALSE(captions().isTalking());
    // A line that is replaced never calls its completion.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(CaptionsTest, StoppingEndsTheLineWithoutItsCompletion) {
    struct Case {
        const char* name;
        std::function<void()> stop;
    };
    const std::vector<Case> cases = {
        {"stopTalking", [] { captions().stopTalking(); }},
        {"full stop key", [this] { key("."); }},
        {"scene change", [] { vantor::Vantor::instance().SceneManager->goToScene("fixture/links/b", true); }},
    };
    // No frame runs between stopping and the checks, so the line must leave at once, without a
    // fade-out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int completions = 0;
        captions().speak(std::string("|Hello there.|"), [&] { ++completions; });
        c.stop();
        EXPECT_FALSE(captions().isTalking());
        EXPECT_EQ(captions().group()->numChildren(), 0u);
        // Longer than the 2350 ms the line would have lasted, so a completion left on the schedule
        // would show up.
        frames(framesFor(3000));
        EXPECT_EQ(completions, 0);
    }
    // Nothing on screen: nothing happens.
    captions().stopTalking();
    EXPECT_FALSE(captions().isTalking());
}

TEST_F(CaptionsTest, TheFullStopKeyDoesNothingUnderTheTitleCard) {
    vantor::Vantor::instance().Chapters->next();
    captions().speak(std::string("|Hello there.|"));
    key(".");
    EXPECT_TRUE(captions().isTalking());
}

TEST_F(CaptionsTest, PickingUpSpeaksThePickUpLineUnlessSilent) {
    auto& inventory = *vantor::Vantor::instance().Inventory;
    inventory.addItem("token", true);
    EXPECT_FALSE(captions().isTalking());
    inventory.addItem("torch");
    EXPECT_EQ(shown(), "I picked up my trusty torch.");
    inventory.addItem("token");
    EXPECT_EQ(shown(), "I picked up a brass token.");
    // The name keeps its own marks and is joined on as it stands, hence the doubled "||" in the
    // middle.
    EXPECT_EQ(Captions::pickupLine("|key|", std::nullopt), "|I picked up a ||key|.");
}

}  // namespace

TEST_F(CaptionsTest, TheLogKeepsTheLastFiftyLinesOldestFirst) {
    // Taken as a starting point, so the test does not depend on an empty log.
    const std::size_t before = captions().log().size();
    captions().speak("|First| line");
    captions().speak("|First| line");  // still on screen: not spoken again
    captions().speak("   ");            // nothing to read
    EXPECT_EQ(captions().log().size(), before + 1);
    EXPECT_EQ(captions().log().back(), "First line");
    // Each text differs from the one before, so each is logged. With room for fifty, 60 lines
    // leave 11 to 60, and the older entry drops out too.
    for (int i = 1; i <= 60; ++i) captions().speak("Line " + std::to_string(i));
    ASSERT_EQ(captions().log().size(), Captions::kLogSize);
    EXPECT_EQ(captions().log().front(), "Line 11");
    EXPECT_EQ(captions().log().back(), "Line 60");
    // A line spoken again once another came in between is logged again.
    captions().speak("Line 59");
    EXPECT_EQ(captions().log().back(), "Line 59");
    EXPECT_EQ(captions().log().front(), "Line 12");
}

TEST_F(CaptionsTest, CaptionSizeAndBackingFollowTheirSettings) {
    auto& settings = *vantor::Vantor::instance().Settings;
    struct Case {
        vantor::Json size, backing;
        float fontSize, alpha;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, 18, 0.75f},       // the game's own
        {"large", 0.3, 24, 0.3f},
        {"larger", 1, 30, 1},
        {"huge", "dark", 18, 0.75f},         // not a size, not a number
        {"normal", -2, 18, 0.75f},           // out of range
        {"normal", 7, 18, 1},
    };
    for (const auto& c : cases) {
        // A null in the table means the setting is absent, so it is passed on as an empty
        // optional, not as a JSON null.
        settings.set("access-captionSize", c.size.is_null() ? std::nullopt : std::optional<vantor::Json>(c.size));
        settings.set("access-captionBackground",
                     c.backing.is_null() ? std::nullopt : std::optional<vantor::Json>(c.backing));
        captions().stopTalking();
        // The values are part of the text, which makes each case a different line. The same line
        // spoken again while on screen would keep its old view and look.
        captions().speak("A line " + c.size.dump() + c.backing.dump());
        vantor::Caption* caption = line();
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(caption->textNode(), nullptr);
        EXPECT_NEAR(caption->textNode()->params().fontSize, c.fontSize, 0.01) << c.size << " " << c.backing;
        // The two ends differ: -2 falls back to the game's 0.75, while 7 is cut to 1.
        EXPECT_NEAR(caption->backing()->fill.colour.a, c.alpha, 0.001) << c.size << " " << c.backing;
    }
}
