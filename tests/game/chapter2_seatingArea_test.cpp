// Chapter 2's prize machine on the build's resource tree, through the real input path and the
// real audio manager (dummy driver): the clicks a walkthrough script cannot hear, at their
// volumes and times. Which sound has played since a moment is read from the audio manager: a
// sound registered again has no loaded file until it is next played.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ContentWorld.h"
#include "platform/display/Node.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"

namespace {

constexpr const char* kMachine = "chapter2/seatingArea";

class PrizeMachineTest : public contenttest::ContentWorld {
protected:
    [[nodiscard]] std::optional<std::string> startScene() const override { return kMachine; }

    // From now on, clicked() tells whether "buttonOut" has been played since.
    static void forgetClicks() { forget("buttonOut"); }
    static bool clicked() { return played("buttonOut"); }
    static double clickVolume() {
        const auto* entry = audio().getSound("buttonOut");
        return entry ? entry->volume : -1;
    }
};

TEST_F(PrizeMachineTest, ButtonsClickOnPressAndReleaseEvenWhileTheLampsPlay) {
    forgetClicks();
    press("button2");
    EXPECT_TRUE(clicked());
    EXPECT_DOUBLE_EQ(clickVolume(), 0.2);
    forgetClicks();
    release("button2");
    EXPECT_TRUE(clicked());
    EXPECT_DOUBLE_EQ(clickVolume(), 0.2);
    EXPECT_EQ(flags().get("chapter2-seatingAreaSequence"), vantor::Json("2"));

    flags().set("chapter2FlashSequenceActive", true);
    forgetClicks();
    press("button4");
    EXPECT_TRUE(clicked()) << "a button clicks while the lamps play";
    EXPECT_DOUBLE_EQ(clickVolume(), 0.2);
    release("button4");
    EXPECT_EQ(flags().get("chapter2-seatingAreaSequence"), vantor::Json("2")) << "but counts nothing";
}

TEST_F(PrizeMachineTest, TheStartButtonClicksDownAndUpAndEachLampStepTicksQuietly) {
    forgetClicks();
    press("startButton");
    EXPECT_TRUE(clicked());
    EXPECT_DOUBLE_EQ(clickVolume(), 0.3);

    // Let go: the button stays down, silent, for half a second.
    forgetClicks();
    release("startButton");
    seconds(0.4);
    EXPECT_FALSE(clicked());
    seconds(0.2);
    EXPECT_TRUE(clicked()) << "the button comes back up";
    EXPECT_DOUBLE_EQ(clickVolume(), 0.3);

    // Half a second more, the first lamp, with the quietest tick; then one a second.
    forgetClicks();
    seconds(0.3);
    EXPECT_FALSE(clicked());
    seconds(0.3);
    EXPECT_TRUE(clicked());
    EXPECT_DOUBLE_EQ(clickVolume(), 0.1);
    seconds(0.3);
    for (int step = 2; step <= 6; ++step) {
        forgetClicks();
        seconds(0.4);
        EXPECT_FALSE(clicked()) << "step " << step;
        seconds(0.2);
        EXPECT_TRUE(clicked()) << "step " << step;
        EXPECT_DOUBLE_EQ(clickVolume(), 0.1);
        seconds(0.4);
    }
    EXPECT_EQ(flags().get("chapter2FlashSequenceActive"), vantor::Json(false));

    // After the sixth step the lamps go dark without a sound, and nothing more plays.
    forgetClicks();
    seconds(3);
    EXPECT_FALSE(clicked());
    EXPECT_EQ(flags().get("chapter2FlashSequenceIndex"), vantor::Json(1));
}

}  // namespace
