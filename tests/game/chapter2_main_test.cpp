// Chapter 2's main room and storage room on the build's resource tree, for what a walkthrough
// script cannot reach: a saved game loaded in the main room (with and without a saved history)
// and the washing machine's cycle sound, which must end with the cycle even when the room is
// left halfway.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/ContentWorld.h"
#include "platform/display/Node.h"
#include "support/Headless.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/Script.h"

namespace {

class Chapter2MainTest : public contenttest::ContentWorld {
protected:
    // The tests load saved games and walk into scenes themselves.
    [[nodiscard]] std::optional<std::string> startScene() const override { return std::nullopt; }
    [[nodiscard]] std::string requiredFile() const override {
        return "game/scenes/chapter2/corridor/storage/scene.json";
    }

    static std::optional<vantor::Script::ItemUse> use(const std::string& item, const std::string& hotspot) {
        std::optional<vantor::Script::ItemUse> result;
        manager().getCurrentScene()->callScriptFunction(
            "onItemUse", [&](vantor::Script& s) { result = s.onItemUse(item, hotspot, false); });
        return result;
    }
    // The channel the sound last started on, while the manager still counts it as in use.
    static std::optional<int> playing(const std::string& id) {
        const auto* entry = audio().getSound(id);
        if (!entry || !entry->channel || !audio().isChannelActive(*entry->channel)) return std::nullopt;
        return entry->channel;
    }
};

// As the game starts: the save is read before any scene is current.
void loadSavedGameInMainRoom(const vantor::Json& history) {
    auto& inventory = *vantor::Vantor::instance().Inventory;
    inventory.addItem("towels", true);
    inventory.addItem("quazzCube2", true);
    vantor::Vantor::instance().SceneManager->import(
        vantor::Json{{"current", "chapter2"}, {"sceneHistory", history}});
    testsupport::runFrames(3);
}

TEST_F(Chapter2MainTest, ASavedGameLoadedInTheMainRoomWithoutAHistoryKeepsItsItems) {
    ASSERT_FALSE(manager().getCurrentScene());
    loadSavedGameInMainRoom(vantor::Json::array());
    ASSERT_EQ(manager().getCurrentSceneName().value_or(""), "chapter2");
    EXPECT_TRUE(inventory().isItemCurrentlyHeld("towels"));
    EXPECT_TRUE(inventory().isItemCurrentlyHeld("quazzCube2"));
    EXPECT_FALSE(manager().canGoToPreviousScene());
}

TEST_F(Chapter2MainTest, ASavedGameLoadedInTheMainRoomWithAHistoryArrivesEmptyHanded) {
    ASSERT_FALSE(manager().getCurrentScene());
    loadSavedGameInMainRoom(vantor::Json::array({"chapter2/lockers"}));
    ASSERT_EQ(manager().getCurrentSceneName().value_or(""), "chapter2");
    EXPECT_FALSE(inventory().isItemCurrentlyHeld("towels"));
    EXPECT_FALSE(inventory().isItemCurrentlyHeld("quazzCube2"));
    EXPECT_TRUE(inventory().hasItemBeenDropped("towels"));
    EXPECT_FALSE(manager().canGoToPreviousScene()) << "the chapter's history starts here";
}

TEST_F(Chapter2MainTest, TheWashingMachineRunsItsCycleForASecondAndStopsItEvenWhenLeft) {
    manager().goToScene("chapter2/corridor/storage", true);
    frames(2);
    inventory().addItem("wetTowels", true);
    auto result = use("wetTowels", "machine");
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->worked);
    auto cycle = playing("chapter2-washingMachineRunCycle");
    ASSERT_TRUE(cycle.has_value()) << "the drum turns";
    EXPECT_TRUE(playing("chapter2-washingMachinePlaceTowelIn").has_value());
    seconds(0.8);
    EXPECT_TRUE(audio().isChannelActive(*cycle));
    seconds(0.4);
    // The door's sound may take the freed channel; the drum's sound must have left it.
    auto open = playing("chapter2-washingMachineOpen");
    ASSERT_TRUE(open.has_value()) << "the door opens again";
    EXPECT_TRUE(!audio().isChannelActive(*cycle) || open == cycle) << "stopped when the door opens";

    // Leaving halfway through: the cycle does not hum on in the corridor.
    inventory().addItem("wetTowels", true);
    (void)use("wetTowels", "machine");
    cycle = playing("chapter2-washingMachineRunCycle");
    ASSERT_TRUE(cycle.has_value());
    seconds(0.3);
    manager().goToScene("chapter2/corridor", true);
    frames(3);
    EXPECT_FALSE(audio().isChannelActive(*cycle)) << "the drum is not heard from the corridor";
    EXPECT_EQ(vantor::Vantor::instance().Flags->get("towelsInWashingMachine"), vantor::Json(true));
}

}  // namespace
