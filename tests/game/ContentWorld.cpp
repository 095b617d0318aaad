/*
 * Puts the game under test in two ways: ContentWorld starts chosen managers and, if asked, enters
 * one scene, while WholeGame starts the full application and plays it through its main menu. Both
 * work on the process-wide stage, event bus and application instance, so they clear what an
 * earlier test left before starting. Tear-down also runs after a skipped set-up, and the _started
 * flag tells it whether there is a game to stop. The press and release helpers run a frame after
 * each injected event so that the loop can take it up.
 */
#include "game/ContentWorld.h"

#include <memory>

#include "platform/core/Window.h"
#include "platform/display/Node.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "support/TestApp.h"
#include "vantor/autoplay/Autoplay.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "platform/core/Background.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Scene.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Keyboard.h"
#include "vantor/lib/input/Mouse.h"

namespace contenttest {

// The path comes from the start scene's name, so a fixture without a start scene overrides this
// with a file of its own.
std::string ContentWorld::requiredFile() const {
    return "game/scenes/" + startScene().value_or("") + "/scene.json";
}

void ContentWorld::SetUp() {
    testsupport::ensureRuntime();
    if (!platform::Storage::isFile(requiredFile(), platform::Directory::Resource))
        GTEST_SKIP() << "no " << requiredFile() << " in the resource tree";
    beforeStart();
    platform::Window::setSize(480, 320);
    platform::Window::setContentSize(480, 320);
    platform::Stage::root()->removeAll();
    vantor::EventBus::clear();
    vantor::Vantor::resetInstance();
    vantor::Vantor::snapshotWidth = platform::Window::visibleContentWidth();
    vantor::Vantor::snapshotHeight = platform::Window::visibleContentHeight();
    // Added after the bus is cleared, which would drop it, and before the managers start, so that
    // errors during their start are collected too.
    vantor::EventBus::addListener("unhandledError", this, [this](vantor::Event& e) {
        errors.push_back(e.text("errorMessage"));
        return true;
    });

    using Part = testsupport::AppPart;
    // The managers a scene's script talks to; the test goes to its scene itself.
    testsupport::TestApp::start({Part::Puzzles, Part::SceneManager, Part::AudioManager, Part::Captions,
                                 Part::Inventory, Part::Flags, Part::Camera},
                                false);
    auto& app = vantor::Vantor::instance();
    platform::Input::injectMouse(pointer(0, 150, false));
    frames(2);
    // Set before the scene is entered, so that tear-down still stops the managers if entering it
    // throws.
    _started = true;
    if (auto name = startScene()) {
        app.SceneManager->goToScene(*name, true);
        frames(1);
    }
}

void ContentWorld::TearDown() {
    if (_started) {
        testsupport::TestApp::stop();
        vantor::EventBus::clear();
        vantor::Vantor::resetInstance();
        platform::Stage::root()->removeAll();
        afterStop();
    }
    platform::Window::setSize(1280, 720);
    // The message is evaluated only when the check fails, so front is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Takes x and y as offsets from the content's centre: with the centre at (240, 160), pointer(0,
// 150, false) lands at (240, 310).
platform::MouseEvent ContentWorld::pointer(float x, float y, bool down) {
    platform::MouseEvent e;
    e.x = x + platform::Window::contentCentreX();
    e.y = y + platform::Window::contentCentreY();
    e.primary = down;
    return e;
}

void ContentWorld::frames(int n) { testsupport::runFrames(n); }
// Adding 0.5 rounds to the nearest frame: 0.33 seconds at 60 frames a second is 19.8, which
// becomes 20, not 19.
void ContentWorld::seconds(double s) { frames(static_cast<int>(s * platform::Runtime::fps() + 0.5)); }

vantor::SceneManager& ContentWorld::manager() { return *vantor::Vantor::instance().SceneManager; }
vantor::Scene& ContentWorld::scene() { return *manager().getCurrentScene(); }
vantor::Flags& ContentWorld::flags() { return *vantor::Vantor::instance().Flags; }
vantor::Inventory& ContentWorld::inventory() { return *vantor::Vantor::instance().Inventory; }
vantor::AudioManager& ContentWorld::audio() { return *vantor::Vantor::instance().AudioManager; }

platform::Point ContentWorld::centreOf(const std::string& id) {
    auto* object = scene().getObject(id);
    // A missing element fails the test but does not end it; the origin is returned so that callers
    // need not handle null.
    EXPECT_NE(object, nullptr) << id;
    return object ? object->getPosition() : platform::Point{0, 0};
}

void ContentWorld::press(const std::string& id) {
    const auto c = centreOf(id);
    platform::Input::injectMouse(pointer(c.x, c.y, false));
    frames(1);
    platform::Input::injectMouse(pointer(c.x, c.y, true));
    frames(1);
}

void ContentWorld::release(const std::string& id) {
    // Looked up afresh, so the pointer follows an element that has moved since the press.
    const auto c = centreOf(id);
    platform::Input::injectMouse(pointer(c.x, c.y, false));
    frames(1);
}

// Registering a sound anew drops its loaded handle; playing it loads it again.
void ContentWorld::forget(const std::string& soundId) {
    audio().registerSound(soundId, vantor::AudioManager::soundPathFor(soundId));
}

bool ContentWorld::played(const std::string& soundId) {
    const auto* entry = audio().getSound(soundId);
    return entry && entry->handle;
}

std::string ContentWorld::nameOf(const std::string& id) {
    auto* object = scene().getObject(id);
    return object ? object->getName() : "<none>";
}

// Gives -1 for a missing element or one without a visual, which keeps it apart from a fully
// transparent one at 0.
float ContentWorld::alphaOf(const std::string& id) {
    auto* object = scene().getObject(id);
    return object && object->getVisual() ? object->getVisual()->alpha : -1;
}

void WholeGame::SetUp() {
    if (!platform::Storage::isFile(requiredFile(), platform::Directory::Resource))
        GTEST_SKIP() << "no " << requiredFile() << " in the resource tree";
    testsupport::ensureRuntime();
    platform::Stage::root()->removeAll();
    vantor::EventBus::clear();
    vantor::Vantor::resetInstance();
    // A new game every time.
    (void)platform::Storage::remove("game.save", platform::Directory::Documents);
    testsupport::TestApp::startWholeGame();
    // Set before the menu script plays, so that after a failure there tear-down still restores the
    // drawing setting and stops the game.
    _started = true;
    // These tests look at nodes and sounds, not pixels; drawing every frame would cost most of
    // the run.
    _drawing = platform::Runtime::headlessFrameDrawing();
    platform::Runtime::setHeadlessFrameDrawing(false);
    // The game opens on its main menu; a player starts it there.
    play("expect screen mainMenu\nwidget play\nexpect frontend closed\n");
}

void WholeGame::TearDown() {
    if (!_started) return;
    platform::Runtime::setHeadlessFrameDrawing(_drawing);
    testsupport::TestApp::stop();
    vantor::EventBus::clear();
    platform::Stage::root()->removeAll();
    testsupport::runFrames(1);
}

void WholeGame::play(const std::string& script) {
    std::string error;
    auto autoplay = vantor::Autoplay::parse(script, ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                            error);
    // A failed ASSERT returns from play only; the calling test goes on with its next line.
    ASSERT_TRUE(autoplay) << error;
    ASSERT_EQ(autoplay->run(), 0) << autoplay->failure();
}

vantor::Scene& WholeGame::scene() { return *vantor::Vantor::instance().SceneManager->getCurrentScene(); }

}  // namespace contenttest
