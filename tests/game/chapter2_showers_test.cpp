// Chapter 2's showers on the build's resource tree, through the real input path and the real
// audio manager (dummy driver): what a walkthrough script cannot hear or read, the lamps'
// sounds and their times, the towels' sound and the dried floor fading in, and the puddle's
// name turning to "shower floor".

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
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Keyboard.h"
#include "vantor/lib/input/Mouse.h"

namespace {

constexpr const char* kShowers = "chapter2/showers";

class ShowersTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureRuntime();
        if (!platform::Storage::isFile(std::string("game/scenes/") + kShowers + "/scene.json",
                                       platform::Directory::Resource))
            GTEST_SKIP() << "no showers in the resource tree";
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
        app.SceneManager->goToScene(kShowers, true);
        frames(1);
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

    static vantor::Flags& flags() { return *vantor::Vantor::instance().Flags; }

    static platform::Point centreOf(const std::string& id) {
        auto* object = vantor::Vantor::instance().SceneManager->getCurrentScene()->getObject(id);
        EXPECT_NE(object, nullptr) << id;
        return object ? object->getPosition() : platform::Point{0, 0};
    }
    static void press(const std::string& id) {
        const auto c = centreOf(id);
        platform::Input::injectMouse(pointer(c.x, c.y, false));
        frames(1);
        platform::Input::injectMouse(pointer(c.x, c.y, true));
        frames(1);
    }
    static void release(const std::string& id) {
        const auto c = centreOf(id);
        platform::Input::injectMouse(pointer(c.x, c.y, false));
        frames(1);
    }

    // From now on, played(id) tells whether the sound has been played since.
    static void forget(const std::string& id) {
        auto& audio = *vantor::Vantor::instance().AudioManager;
        audio.registerSound(id, vantor::AudioManager::soundPathFor(id));
    }
    static void forgetShowerSounds() {
        for (const char* id : {"chapter2-showerOn", "chapter2-showerOff", "chapter2-dryTowelPlace"}) forget(id);
    }
    static bool played(const std::string& id) {
        const auto* entry = vantor::Vantor::instance().AudioManager->getSound(id);
        return entry && entry->handle;
    }
    static vantor::Scene& scene() { return *vantor::Vantor::instance().SceneManager->getCurrentScene(); }
    static std::string nameOf(const std::string& id) {
        auto* object = scene().getObject(id);
        return object ? object->getName() : "<none>";
    }
    static float alphaOf(const std::string& id) {
        auto* object = scene().getObject(id);
        return object && object->getVisual() ? object->getVisual()->alpha : -1;
    }

    std::vector<std::string> errors;

private:
    platform::FrameListenerId _tick = 0;
    bool _started = false;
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

    // The next press finds no lamp burning, so nothing is switched off with a sound.
    forgetShowerSounds();
    press("shower3");
    EXPECT_TRUE(played("chapter2-showerOn"));
    EXPECT_FALSE(played("chapter2-showerOff"));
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
