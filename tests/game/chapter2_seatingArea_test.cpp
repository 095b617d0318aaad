// Chapter 2's prize machine on the build's resource tree, through the real input path and the
// real audio manager (dummy driver): the clicks a walkthrough script cannot hear, at their
// volumes and times. Which sound has played since a moment is read from the audio manager: a
// sound registered again has no loaded file until it is next played.

#include <gtest/gtest.h>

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

constexpr const char* kMachine = "chapter2/seatingArea";

class PrizeMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureRuntime();
        if (!platform::Storage::isFile(std::string("game/scenes/") + kMachine + "/scene.json",
                                       platform::Directory::Resource))
            GTEST_SKIP() << "no prize machine in the resource tree";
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
        app.SceneManager->goToScene(kMachine, true);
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

    // From now on, clicked() tells whether "buttonOut" has been played since.
    static void forgetClicks() {
        auto& audio = *vantor::Vantor::instance().AudioManager;
        audio.registerSound("buttonOut", vantor::AudioManager::soundPathFor("buttonOut"));
    }
    static bool clicked() {
        const auto* entry = vantor::Vantor::instance().AudioManager->getSound("buttonOut");
        return entry && entry->handle;
    }
    static double clickVolume() {
        const auto* entry = vantor::Vantor::instance().AudioManager->getSound("buttonOut");
        return entry ? entry->volume : -1;
    }

    std::vector<std::string> errors;

private:
    platform::FrameListenerId _tick = 0;
    bool _started = false;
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
