// Chapter 2's main room and storage room on the build's resource tree, for what a walkthrough
// script cannot reach: a saved game loaded in the main room (with and without a saved history)
// and the washing machine's cycle sound, which must end with the cycle even when the room is
// left halfway.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Node.h"
#include "platform/input/Input.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/Script.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Keyboard.h"
#include "vantor/lib/input/Mouse.h"

namespace {

class Chapter2MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureRuntime();
        if (!platform::Storage::isFile("game/scenes/chapter2/corridor/storage/scene.json",
                                       platform::Directory::Resource))
            GTEST_SKIP() << "no chapter 2 in the resource tree";
        platform::Window::setSize(480, 320);
        platform::Window::setContentSize(480, 320);
        platform::Stage::root()->removeAll();
        vantor::EventBus::clear();
        vantor::Vantor::resetInstance();
        vantor::Vantor::snapshotWidth = platform::Window::visibleContentWidth();
        vantor::Vantor::snapshotHeight = platform::Window::visibleContentHeight();
        vantor::EventBus::addListener("unhandledError", this, [this](vantor::Event& e) {
            errors.push_back(e.text("errorMessage"));
            return true;
        });

        auto& app = vantor::Vantor::instance();
        app.Device = std::make_unique<vantor::Device>();
        app.Mouse = std::make_unique<vantor::Mouse>();
        app.Keyboard = std::make_unique<vantor::Keyboard>();
        app.Puzzles = std::make_unique<vantor::Puzzles>();
        app.SceneManager = std::make_unique<vantor::SceneManager>();
        app.AudioManager = std::make_unique<vantor::AudioManager>();
        app.Captions = std::make_unique<vantor::Captions>();
        app.Inventory = std::make_unique<vantor::Inventory>();
        app.Flags = std::make_unique<vantor::Flags>();
        app.SceneManager->postInit();
        app.Puzzles->postInit();
        app.AudioManager->postInit();
        app.Captions->postInit();
        app.Inventory->postInit();
        app.Mouse->postInit();
        _tick = platform::Runtime::addFrameListener([] { vantor::Vantor::instance().update(); });
        platform::Input::injectMouse(pointer(0, 150, false));
        frames(2);
        _started = true;
    }

    void TearDown() override {
        if (_started) {
            platform::Runtime::removeFrameListener(_tick);
            auto& app = vantor::Vantor::instance();
            app.Inventory->destroy();
            app.Inventory.reset();
            app.Captions->destroy();
            app.Captions.reset();
            app.SceneManager->destroy();
            app.SceneManager.reset();
            app.AudioManager->destroy();
            app.AudioManager.reset();
            app.Puzzles->destroy();
            app.Puzzles.reset();
            app.Flags.reset();
            app.Mouse->destroy();
            app.Keyboard->destroy();
            app.Mouse.reset();
            app.Keyboard.reset();
            app.Device.reset();
            vantor::EventBus::clear();
            vantor::Vantor::resetInstance();
            platform::Stage::root()->removeAll();
        }
        platform::Window::setSize(1280, 720);
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    static platform::MouseEvent pointer(float x, float y, bool down) {
        platform::MouseEvent e;
        e.x = x + platform::Window::contentCentreX();
        e.y = y + platform::Window::contentCentreY();
        e.primary = down;
        return e;
    }
    static void frames(int n) { testsupport::runFrames(n); }
    static void seconds(double s) { frames(static_cast<int>(s * platform::Runtime::fps() + 0.5)); }

    static vantor::SceneManager& manager() { return *vantor::Vantor::instance().SceneManager; }
    static vantor::Inventory& inventory() { return *vantor::Vantor::instance().Inventory; }
    static vantor::AudioManager& audio() { return *vantor::Vantor::instance().AudioManager; }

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

    std::vector<std::string> errors;

private:
    platform::FrameListenerId _tick = 0;
    bool _started = false;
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
