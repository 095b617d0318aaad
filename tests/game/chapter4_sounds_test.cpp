// Chapter 4's sounds on the build's resource tree, through the real input path and the real
// audio manager (dummy driver): what a walkthrough script cannot hear. The lasers cut the cube
// with their sound once only; the fridge opens with its sound, but coming back from its note
// rustles paper instead; the front doors sound once as they open; the star chart's long hold
// opens the dryer with its sound. And the laser control's dial, turned by the script over words
// painted in its art, points at the word for the lasers' state.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "game/ContentWorld.h"
#include "support/Headless.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Script.h"

namespace {

class Chapter4SoundTest : public contenttest::ContentWorld {
protected:
    [[nodiscard]] std::optional<std::string> startScene() const override { return std::nullopt; }
    [[nodiscard]] std::string requiredFile() const override {
        return "game/scenes/chapter4/rightDoor/keypad/scene.json";
    }

    static void enter(const std::string& name) {
        manager().goToScene(name, true);
        frames(3);
    }
    static void tap(const std::string& id) {
        press(id);
        release(id);
    }
    static std::optional<vantor::Script::ItemUse> use(const std::string& item, const std::string& hotspot) {
        std::optional<vantor::Script::ItemUse> result;
        manager().getCurrentScene()->callScriptFunction(
            "onItemUse", [&](vantor::Script& s) { result = s.onItemUse(item, hotspot, false); });
        return result;
    }
};

TEST_F(Chapter4SoundTest, TheLasersCutTheWaitingCubeWithTheirSoundOnlyOnce) {
    // Puzzles are solved by flags only while a scene is current.
    enter("chapter4/rightDoor");
    flags().set("chapter4-laserKeypadComplete", true);
    flags().set("chapter4-lasersDeactivated", true);
    flags().set("chapter4-doubleCubePlaced", true);
    enter("chapter4/rightDoor/keypad");
    ASSERT_TRUE(manager().getCurrentScene()->getObject("dial"));

    forget("chapter4-laserCut");
    forget("laserActivate");
    tap("dial");
    EXPECT_TRUE(played("laserActivate"));
    EXPECT_TRUE(played("chapter4-laserCut"));
    EXPECT_EQ(flags().get("chapter4-cubeSliced"), vantor::Json(true));

    for (int turn = 0; turn < 2; ++turn) {
        seconds(0.6);
        forget("chapter4-laserCut");
        tap("dial");
        EXPECT_FALSE(played("chapter4-laserCut")) << "turn " << turn;
    }
    EXPECT_EQ(flags().get("chapter4-lasersDeactivated"), vantor::Json(false));
}

// The dial's words are painted on the control's art; the script turns the knob. Turned to the
// right (a positive rotation) it must point at the word on the right, whatever the state.
TEST_F(Chapter4SoundTest, TheDialPointsAtTheWordForTheLasersState) {
    std::ifstream in(std::filesystem::path(LIDOMERE_TEST_SOURCE_DIR) /
                     "game/scenes/chapter4/rightDoor/keypad/art/art.json");
    ASSERT_TRUE(in);
    std::optional<float> onX, offX;
    const auto findWords = [&](const auto& self, const vantor::Json& node) -> void {
        if (node.is_object()) {
            if (node.value("type", "") == "text" && node.contains("at")) {
                const std::string text = node.value("text", "");
                if (text == "ON") onX = node["at"][0].get<float>();
                if (text == "OFF") offX = node["at"][0].get<float>();
            }
            for (const auto& [key, child] : node.items()) self(self, child);
        } else if (node.is_array()) {
            for (const auto& child : node) self(self, child);
        }
    };
    findWords(findWords, vantor::Json::parse(in));
    ASSERT_TRUE(onX && offX);

    enter("chapter4/rightDoor");
    flags().set("chapter4-laserKeypadComplete", true);
    for (const bool off : {true, false}) {
        flags().set("chapter4-lasersDeactivated", off);
        enter("chapter4/rightDoor/keypad");
        auto* dial = manager().getCurrentScene()->getObject("dial");
        ASSERT_TRUE(dial && dial->getVisual());
        const float rotation = dial->getVisual()->rotation;
        ASSERT_NE(rotation, 0.0f);
        const float pointedAt = rotation > 0 ? std::max(*onX, *offX) : std::min(*onX, *offX);
        EXPECT_EQ(pointedAt, off ? *offX : *onX) << (off ? "lasers off" : "lasers on");
    }
}

TEST_F(Chapter4SoundTest, TheFridgeOpensWithItsSoundButRustlesPaperBackFromItsNote) {
    enter("chapter4/seatingArea/fridge");
    inventory().addItem("fridgeKey", true);
    forget("chapter4-lockRemoveChain");
    forget("chapter4-fridgeOpen");
    auto result = use("fridgeKey", "padlock");
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->worked);
    EXPECT_TRUE(played("chapter4-lockRemoveChain"));
    EXPECT_FALSE(played("chapter4-fridgeOpen")) << "the door waits for the chain to drop";
    seconds(0.6);
    EXPECT_TRUE(played("chapter4-fridgeOpen"));

    enter("chapter4/seatingArea/fridge/note");
    forget("paper");
    forget("chapter4-fridgeOpen");
    manager().goToPreviousScene();
    frames(3);
    EXPECT_TRUE(played("paper"));
    EXPECT_FALSE(played("chapter4-fridgeOpen"));

    enter("chapter4/seatingArea");
    forget("chapter4-fridgeOpen");
    enter("chapter4/seatingArea/fridge");
    EXPECT_TRUE(played("chapter4-fridgeOpen"));
}

TEST_F(Chapter4SoundTest, TheFrontDoorsSoundOnceAsTheyOpen) {
    enter("chapter4/corridor");
    inventory().addItem("quazzCube7", true);
    inventory().addItem("quazzCube8", true);
    inventory().addItem("doubleCube", true);
    forget("doorUnlock");
    ASSERT_TRUE(use("quazzCube7", "left"));
    ASSERT_TRUE(use("quazzCube8", "mid"));
    EXPECT_FALSE(played("doorUnlock"));
    forget("metalPlace");
    ASSERT_TRUE(use("doubleCube", "right"));
    EXPECT_TRUE(played("metalPlace"));
    EXPECT_TRUE(played("doorUnlock"));
    EXPECT_TRUE(played("doorOpen"));

    // Back later: the doors stand open without a sound.
    enter("chapter4/corridor/storage");
    forget("doorUnlock");
    enter("chapter4/corridor");
    EXPECT_FALSE(played("doorUnlock"));
    EXPECT_EQ(flags().get("chapter4-corridor-mainDoorUnlocked"), vantor::Json(true));
}

TEST_F(Chapter4SoundTest, HoldingTheStarChartsTOpensTheDryerWithItsSound) {
    enter("chapter4/corridor/storage/stars");
    forget("chapter2-washingMachineOpen");
    press("t");
    seconds(2.5);
    EXPECT_FALSE(played("chapter2-washingMachineOpen"));
    seconds(0.6);
    EXPECT_TRUE(played("chapter2-washingMachineOpen"));
    release("t");
    EXPECT_EQ(flags().get("chapter4-dryerOpen"), vantor::Json(true));
}

}  // namespace
