/*
 * Runs the whole game for a test and puts the process-wide state back afterwards. SetUp redirects
 * the platform's URL and exit requests into the fixture, start() or restart() brings the game up
 * with frame drawing off, and play() drives it by script. Both begin with stop(), so a test may
 * start the game several times. Recorded events last until the running game is stopped.
 */
#include "vantor/frontend/MenuWorld.h"

#include "platform/display/Node.h"
#include "platform/native/Native.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "support/TestApp.h"
#include "vantor/autoplay/Autoplay.h"
#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/Screen.h"

namespace menutest {

void MenuWorld::SetUp() {
    testsupport::ensureRuntime();
    platform::Native::setUrlOpener([this](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    platform::Native::setExitHandler([this] { ++exits; });
}

void MenuWorld::TearDown() {
    // The game stops while the handlers are still in place; they capture this and so must be
    // cleared before the fixture goes.
    stop();
    platform::Native::setUrlOpener({});
    platform::Native::setExitHandler({});
    platform::Native::setProfile("desktop");
}

void MenuWorld::start(const std::string& profile) {
    stop();
    platform::Native::setProfile(profile);
    platform::Stage::root()->removeAll();
    vantor::EventBus::clear();
    vantor::Vantor::resetInstance();
    // Removed before the game starts, so that it finds no earlier save; restart() leaves these
    // files alone.
    for (const char* file : {"game.save", "fps"})
        if (platform::Storage::isFile(file, platform::Directory::Documents))
            (void)platform::Storage::remove(file, platform::Directory::Documents);
    testsupport::TestApp::startWholeGame();
    _started = true;
    // The current setting is remembered before drawing is switched off, so that stop() can restore
    // it.
    _drawing = platform::Runtime::headlessFrameDrawing();
    platform::Runtime::setHeadlessFrameDrawing(false);
    frames(1);
}

void MenuWorld::restart() {
    stop();
    platform::Stage::root()->removeAll();
    vantor::EventBus::clear();
    vantor::Vantor::resetInstance();
    testsupport::TestApp::startWholeGame(std::nullopt);
    _started = true;
    _drawing = platform::Runtime::headlessFrameDrawing();
    platform::Runtime::setHeadlessFrameDrawing(false);
    frames(1);
}

void MenuWorld::stop() {
    // Makes a second call harmless, and keeps _drawing from being applied when no start has filled
    // it.
    if (!_started) return;
    _started = false;
    platform::Runtime::setHeadlessFrameDrawing(_drawing);
    testsupport::TestApp::stop();
    vantor::EventBus::clear();
    platform::Stage::root()->removeAll();
    testsupport::runFrames(1);
    _events.clear();
}

void MenuWorld::play(const std::string& script) {
    std::string error;
    auto autoplay =
        vantor::Autoplay::parse(script, ::testing::UnitTest::GetInstance()->current_test_info()->name(), error);
    // A failed ASSERT leaves play() alone: the calling test carries on with its next line.
    ASSERT_TRUE(autoplay) << error;
    ASSERT_EQ(autoplay->run(), 0) << autoplay->failure();
}

void MenuWorld::frames(int n) {
    testsupport::runFrames(n);
}

vantor::Frontend& MenuWorld::frontend() {
    return *vantor::Vantor::instance().Frontend;
}

vantor::Screen& MenuWorld::front() {
    return *frontend().front();
}

vantor::Widget& MenuWorld::widget(const std::string& id) {
    vantor::Widget* w = front().getWidget(id);
    // Throws with the names of the widget and screen. A test that expects a widget to be absent
    // asks front().getWidget() instead.
    if (!w) throw std::runtime_error("no widget " + id + " on " + front().getName());
    return *w;
}

void MenuWorld::record(const std::string& name) {
    vantor::EventBus::addListener(name, this, [this](vantor::Event& e) {
        _events.push_back(e);
        return false;
    });
}

// Returns matches in the order they arrived; an empty phase matches every phase.
std::vector<vantor::Event> MenuWorld::recorded(const std::string& name, const std::string& phase) const {
    std::vector<vantor::Event> out;
    for (const auto& e : _events)
        if (e.name == name && (phase.empty() || e.phase == phase)) out.push_back(e);
    return out;
}

}  // namespace menutest
