// Chapter 2's showers on the build's resource tree, through the real input path and the real
// audio manager (dummy driver): what a walkthrough script cannot hear or read, the lamps'
// sounds and their times, the towels' sound and the dried floor fading in, and the puddle's
// name turning to "shower floor".

#include <gtest/gtest.h>

#include <optional>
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

constexpr const char* kShowers = "chapter2/showers";

class ShowersTest : public contenttest::ContentWorld {
protected:
    [[nodiscard]] std::optional<std::string> startScene() const override { return kShowers; }

    static void forgetShowerSounds() {
        for (const char* id : {"chapter2-showerOn", "chapter2-showerOff", "chapter2-dryTowelPlace"}) forget(id);
    }
};

TEST_F(ShowersTest, ALampSoundsOnWhenPressedAndOffTwoSecondsAfterTheRelease) {
    forgetShowerSounds();
    press("shower2");
    EXPECT_TRUE(played("chapter2-showerOn"));
    EXPECT_FALSE(played("chapter2-showerOff"));
    release("shower2");
    seconds(1.8);
    EXPECT_FALSE(played("chapter2-showerOff"));
    seconds(0.4);
    EXPECT_TRUE(played("chapter2-showerOff"));

    // The next press switches the lamp lit before in this visit off again, with its click,
    // although its time has already put it out.
    forgetShowerSounds();
    press("shower3");
    EXPECT_TRUE(played("chapter2-showerOn"));
    EXPECT_TRUE(played("chapter2-showerOff"));
    EXPECT_FALSE(scene().getObject("2")->isVisible().value_or(true));
    EXPECT_TRUE(scene().getObject("3")->isVisible().value_or(false));
    release("shower3");

    // Within the two seconds another shower puts the first out, with its sound, at once.
    seconds(0.5);
    forgetShowerSounds();
    press("shower4");
    EXPECT_TRUE(played("chapter2-showerOff"));
    EXPECT_TRUE(played("chapter2-showerOn"));
    release("shower4");
    // The first lamp's switch-off was cancelled: nothing sounds when it would have come due.
    forgetShowerSounds();
    seconds(1.7);
    EXPECT_FALSE(played("chapter2-showerOff"));
    seconds(0.5);
    EXPECT_TRUE(played("chapter2-showerOff"));
}

TEST_F(ShowersTest, TowelsOnAPuddleSoundFadeTheFloorInAndRenameIt) {
    EXPECT_EQ(nameOf("waterLeft"), "puddle");
    auto& app = vantor::Vantor::instance();
    app.Inventory->addItem("towels", true);
    forgetShowerSounds();
    std::optional<vantor::Script::ItemUse> result;
    scene().callScriptFunction("onItemUse", [&](vantor::Script& s) { result = s.onItemUse("towels", "waterLeft", false); });
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->worked);
    EXPECT_TRUE(played("chapter2-dryTowelPlace"));
    EXPECT_FALSE(app.Inventory->isItemCurrentlyHeld("towels"));
    EXPECT_EQ(nameOf("waterLeft"), "shower floor");
    EXPECT_EQ(nameOf("waterRight"), "puddle");

    // The floor waits half a second, then comes through over one second.
    EXPECT_FLOAT_EQ(alphaOf("empty_towelsLeft"), 0.01f);
    seconds(0.45);
    EXPECT_FLOAT_EQ(alphaOf("empty_towelsLeft"), 0.01f);
    seconds(0.55);
    EXPECT_GT(alphaOf("empty_towelsLeft"), 0.3f);
    EXPECT_LT(alphaOf("empty_towelsLeft"), 0.7f);
    seconds(0.6);
    EXPECT_FLOAT_EQ(alphaOf("empty_towelsLeft"), 1.0f);

    // A dried side keeps its name in a new visit; the other one is still a puddle.
    app.SceneManager->goToScene(kShowers, true);
    frames(2);
    EXPECT_EQ(nameOf("waterLeft"), "shower floor");
    EXPECT_EQ(nameOf("waterRight"), "puddle");
    EXPECT_FLOAT_EQ(alphaOf("empty_towelsLeft"), 1.0f);
}

// Leaving while the floor fades in cancels the fade with the scene and raises nothing.
TEST_F(ShowersTest, LeavingDuringTheFadeIsQuiet) {
    auto& app = vantor::Vantor::instance();
    app.Inventory->addItem("towels", true);
    scene().callScriptFunction("onItemUse", [](vantor::Script& s) { (void)s.onItemUse("towels", "waterRight", false); });
    seconds(0.7);
    app.SceneManager->goToScene("chapter2/seatingArea", true);
    seconds(2);
    EXPECT_EQ(app.SceneManager->getCurrentSceneName().value_or(""), "chapter2/seatingArea");
    EXPECT_EQ(flags().get("waterRightDried"), vantor::Json(true));
}

}  // namespace
