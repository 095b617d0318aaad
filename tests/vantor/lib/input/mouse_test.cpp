/*
 * Drives a Mouse with injected mouse and touch events and checks the button states, positions,
 * scrolling and activity that follow. Events are delivered by the frame loop or an explicit pump;
 * a mouse event can change a button's state during delivery, while touches show their states in
 * the frame update. The bus listener marks each logged change E or U from inUpdate, so the
 * expected lists also fix which path made it. A test calls start before playing steps, because
 * start picks the platform profile and creates the mouse and its frame listener.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/input/Input.h"
#include "platform/native/Native.h"
#include "support/Headless.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/lib/input/Mouse.h"

using vantor::Event;
using vantor::EventBus;
using vantor::Mouse;

namespace {

// A Mouse driven through the real platform: events are injected and delivered by the frame
// loop's pump, and a frame listener runs the mouse's update as the application object does.
class MouseTest : public ::testing::Test {
protected:
    // No mouse is created here, because the profile has to be chosen first and differs between
    // tests; start does both.
    void SetUp() override {
        testsupport::ensureRuntime();
        testsupport::runFrames(1);  // deliver anything left queued by earlier tests
        EventBus::clear();
        EventBus::addListener("input", this, [this](Event& e) {
            events.push_back(e);
            std::string entry = std::string(inUpdate ? "U " : "E ") + e.text("state");
            if (e.text("button") != Mouse::Button::Primary) entry += " " + e.text("button");
            log.push_back(entry);
            return false;
        });
    }

    // The profile is set before the mouse is built and initialised, since it decides which
    // platform events the mouse listens to: with "phone" it must ignore mouse events.
    void start(const std::string& profile = "desktop") {
        platform::Native::setProfile(profile);
        mouse = std::make_unique<Mouse>();
        mouse->postInit();
        _frameListener = platform::Runtime::addFrameListener([this] {
            // The flag is raised just around update, so a change dispatched inside it is logged as
            // U and any other as E.
            inUpdate = true;
            mouse->update(1);
            inUpdate = false;
        });
    }

    void TearDown() override {
        // A zero id means start never ran, so there is no listener to remove. Removal comes before
        // the reset because the listener uses mouse.
        if (_frameListener) platform::Runtime::removeFrameListener(_frameListener);
        mouse.reset();
        EventBus::clear();
        // The profile is shared by the whole process, so a test that chose "phone" or "web" must
        // not leave it set for the next one.
        platform::Native::setProfile("desktop");
        vantor::Vantor::resetInstance();
    }

    // Every mouse event is a full snapshot of position and both buttons. A release is simply an
    // event with the flag false, and a "move" while primary is set still reports the button as
    // held.
    void injectMouse() {
        platform::MouseEvent e;
        e.x = x;
        e.y = y;
        e.primary = primary;
        e.secondary = secondary;
        platform::Input::injectMouse(e);
    }
    void injectTouch(platform::TouchPhase phase) {
        platform::TouchEvent e;
        e.phase = phase;
        e.x = x;
        e.y = y;
        platform::Input::injectTouch(e);
    }

    // Runs a sequence of steps separated by spaces.
    void play(const std::string& steps) {
        std::istringstream in(steps);
        std::string step;
        while (in >> step) {
            if (step == "frame") {
                testsupport::runFrames(1);
            } else if (step == "press" || step == "release") {
                primary = step == "press";
                injectMouse();
            } else if (step == "rightPress" || step == "rightRelease") {
                secondary = step == "rightPress";
                injectMouse();
            } else if (step == "move") {
                // The shift makes each move differ from the position before it, which wasJustMoved
                // depends on.
                x += 3;
                injectMouse();
            } else if (step == "moveTo") {  // to the current x, y
                injectMouse();
            } else if (step == "touchBegin") {
                injectTouch(platform::TouchPhase::Began);
            } else if (step == "touchMove") {
                x += 3;
                injectTouch(platform::TouchPhase::Moved);
            } else if (step == "touchEnd") {
                injectTouch(platform::TouchPhase::Ended);
            } else if (step == "touchCancel") {
                injectTouch(platform::TouchPhase::Cancelled);
            } else {
                // FAIL leaves play but not the test that called it, so further failures may follow
                // this one.
                FAIL() << "unknown step " << step;
            }
        }
    }

    std::unique_ptr<Mouse> mouse;
    std::vector<Event> events;
    // "E <state>" for a change made by a platform event, "U <state>" for one made by the frame
    // update; other buttons than the primary are named after the state.
    std::vector<std::string> log;
    bool inUpdate = false;
    // In content coordinates, the same as getWorldPosition. Tests set them directly before a
    // "press" or "moveTo" step.
    float x = 200, y = 150;
    bool primary = false, secondary = false;

private:
    platform::FrameListenerId _frameListener = 0;
};

struct SequenceCase {
    // Used as the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* steps;
    std::vector<std::string> expected;
};

class MouseSequenceTest : public MouseTest, public ::testing::WithParamInterface<SequenceCase> {};

// The whole log is compared, so a missing, repeated or misplaced event fails, and so does one made
// by the wrong path.
TEST_P(MouseSequenceTest, GivesOneInputEventPerStateChange) {
    start();
    play(GetParam().steps);
    EXPECT_EQ(log, GetParam().expected) << GetParam().steps;
}

// In ClicksInSuccessiveFrames the first frame delivers the press (E justPressed) and its update
// plays the held release (U justReleased). Events of the second frame end that release (E
// released), so the new click waits for the update (U justPressed), and the last two frames give U
// justReleased and U released. Touch cases have only U entries, one state per frame, with a cancel
// treated like an end.
INSTANTIATE_TEST_SUITE_P(
    Mouse, MouseSequenceTest,
    ::testing::Values(
        SequenceCase{"HeldForFrames",
                     "press frame frame release frame frame",
                     {"E justPressed", "U pressed", "E justReleased", "U released"}},
        // The next mouse event advances the state before the frame update does.
        SequenceCase{"PressThenMotion",
                     "press move frame move release move frame",
                     {"E justPressed", "E pressed", "E justReleased", "E released"}},
        // A release that comes with its press is held over to the frame update, so a quick
        // click still gives its "justReleased"; motion in between changes nothing.
        SequenceCase{"ClickWithinOneFrame",
                     "press release frame frame",
                     {"E justPressed", "U justReleased", "U released"}},
        SequenceCase{"ClickAndMotionWithinOneFrame",
                     "press release move move frame frame",
                     {"E justPressed", "U justReleased", "U released"}},
        SequenceCase{"SecondaryClickWithinOneFrame",
                     "rightPress rightRelease frame frame",
                     {"E justPressed mouseSecondary", "U justReleased mouseSecondary",
                      "U released mouseSecondary"}},
        SequenceCase{"ClicksInSuccessiveFrames",
                     "press release frame press release frame frame frame",
                     {"E justPressed", "U justReleased", "E released", "U justPressed", "U justReleased",
                      "U released"}},
        // The second press shows once the first release is over.
        SequenceCase{"PressedAgainWhileJustReleased",
                     "press frame release press frame frame release frame frame frame",
                     {"E justPressed", "U pressed", "E justReleased", "E released", "U justPressed",
                      "U justReleased", "U released"}},
        SequenceCase{"SecondaryButton",
                     "rightPress frame rightRelease frame",
                     {"E justPressed mouseSecondary", "U pressed mouseSecondary",
                      "E justReleased mouseSecondary", "U released mouseSecondary"}},
        SequenceCase{"NothingHappens", "frame move frame", {}},
        SequenceCase{"TouchHeldForFrames",
                     "touchBegin frame touchMove frame touchEnd frame frame",
                     {"U justPressed", "U pressed", "U justReleased", "U released"}},
        // A tap between two frames is still a press and a release, one frame each.
        SequenceCase{"TouchWithinOneFrame",
                     "touchBegin touchMove touchEnd frame frame frame",
                     {"U justPressed", "U justReleased", "U released"}},
        SequenceCase{"TouchForOneFrame",
                     "touchBegin frame touchEnd frame frame",
                     {"U justPressed", "U justReleased", "U released"}},
        SequenceCase{"CancelledTouchLetsGo",
                     "touchBegin frame frame touchCancel frame frame",
                     {"U justPressed", "U pressed", "U justReleased", "U released"}}),
    [](const auto& p) { return std::string(p.param.name); });

// The press is the first event at (12, 34), with no move before it, so the position must be taken
// from the event before the state change is dispatched.
TEST_F(MouseTest, InputEventsCarryTheContentPositionAtTheChange) {
    start();
    x = 12;
    y = 34;
    play("press frame");
    // One event is justPressed from delivery and the other is pressed from the update; the first
    // is checked below.
    ASSERT_EQ(events.size(), 2u);
    const Event& e = events[0];
    EXPECT_EQ(e.name, "input");
    EXPECT_EQ(e.phase, "buttonStateChange");
    EXPECT_EQ(e.text("type"), "mouse");
    EXPECT_EQ(e.text("button"), "mousePrimary");
    EXPECT_EQ(e.text("state"), "justPressed");
    EXPECT_FLOAT_EQ(e.fields["x"].get<float>(), 12);
    EXPECT_FLOAT_EQ(e.fields["y"].get<float>(), 34);
}

// A listener that asks the mouse during dispatch must already get the new state, so the state has
// to be stored before the event goes out.
TEST_F(MouseTest, ListenersSeeTheNewStateAndPressedIncludesJustPressed) {
    start();
    bool pressedDuringDispatch = false;
    EventBus::addListener("input", &pressedDuringDispatch, [&](Event& e) {
        if (e.text("state") == "justPressed")
            pressedDuringDispatch = mouse->wasButtonJustPressed(Mouse::Button::Primary);
        return false;
    });
    play("press");
    // Delivers the press without a frame. An update would move the button on to pressed, and the
    // check that justPressed counts as pressed would prove nothing.
    platform::Input::pump();
    EXPECT_TRUE(pressedDuringDispatch);
    EXPECT_TRUE(mouse->isButtonPressed(Mouse::Button::Primary));
    EXPECT_FALSE(mouse->isButtonReleased(Mouse::Button::Primary));
    EXPECT_TRUE(mouse->isButtonDown(Mouse::Button::Primary));
    EXPECT_EQ(mouse->getButtonPhase(Mouse::Button::Primary), "down");
    EXPECT_TRUE(mouse->isButtonUp(Mouse::Button::Secondary));
    // Names never seen are released and up.
    EXPECT_EQ(mouse->getButtonState("mouseFourth"), "released");
    EXPECT_EQ(mouse->getButtonPhase("mouseFourth"), "up");
    play("release frame");
}

// Phase and state are set separately: changing the phase alone dispatches nothing and leaves the
// state as it was.
TEST_F(MouseTest, SetButtonStateDispatchesOnlyRealChangesAndSetButtonPhaseNever) {
    start();
    mouse->setButtonPhase(Mouse::Button::Middle, Mouse::ButtonPhase::Down);
    EXPECT_TRUE(log.empty());
    // The button is still released although its phase is down, so this is no change and stays
    // silent.
    mouse->setButtonState(Mouse::Button::Middle, Mouse::ButtonState::Released);
    EXPECT_TRUE(log.empty());
    mouse->setButtonState(Mouse::Button::Middle, Mouse::ButtonState::Pressed);
    mouse->setButtonState(Mouse::Button::Middle, Mouse::ButtonState::Pressed);
    // Two equal calls give one entry. The E here only means that the change was made outside the
    // frame update; no platform event was involved.
    EXPECT_EQ(log, (std::vector<std::string>{"E pressed mouseMiddle"}));
    EXPECT_TRUE(mouse->isButtonInState(Mouse::Button::Middle, "pressed"));
}

// getPosition measures from the centre of the content and getWorldPosition from its origin, so a
// pointer at the centre reads (0, 0) in the first and the centre's own coordinates in the second.
TEST_F(MouseTest, PositionsAreCentredOrInContentCoordinates) {
    start();
    x = platform::Window::contentCentreX();
    y = platform::Window::contentCentreY();
    play("moveTo frame");
    EXPECT_FLOAT_EQ(mouse->getPosition().x, 0);
    EXPECT_FLOAT_EQ(mouse->getPosition().y, 0);
    EXPECT_FLOAT_EQ(mouse->getWorldPosition().x, platform::Window::contentCentreX());
    EXPECT_FLOAT_EQ(mouse->getWorldPosition().y, platform::Window::contentCentreY());
    x = 30;
    y = 40;
    play("moveTo frame");
    EXPECT_FLOAT_EQ(mouse->getPosition().x, 30 - platform::Window::contentCentreX());
    EXPECT_FLOAT_EQ(mouse->getPosition().y, 40 - platform::Window::contentCentreY());
}

TEST_F(MouseTest, FrameUpdateKeepsThePointerTenUnitsInsideTheVisibleArea) {
    // A square content area in a wide window: bars left and right, so the visible area starts
    // left of the content's origin.
    const float oldWidth = platform::Window::contentWidth(), oldHeight = platform::Window::contentHeight();
    // The content size is global, so the old values are saved above and put back at the end;
    // TearDown does not restore them.
    platform::Window::setContentSize(480, 480);
    start();
    // The limits have different sources: left and top come from the safe area's origin, right and
    // bottom from the far edges of the visible area. Each is then moved inwards by 10.
    const platform::Rect safe = platform::Window::safeArea();
    const float right = platform::Window::visibleOriginX() + platform::Window::visibleContentWidth();
    const float bottom = platform::Window::visibleOriginY() + platform::Window::visibleContentHeight();

    // Far outside on both axes, so the result can come only from the limits.
    x = -10000;
    y = -10000;
    play("moveTo frame");
    EXPECT_FLOAT_EQ(mouse->getWorldPosition().x, safe.x + 10);
    EXPECT_FLOAT_EQ(mouse->getWorldPosition().y, safe.y + 10);
    x = 10000;
    y = 10000;
    play("moveTo frame");
    EXPECT_FLOAT_EQ(mouse->getWorldPosition().x, right - 10);
    EXPECT_FLOAT_EQ(mouse->getWorldPosition().y, bottom - 10);
    // A point well inside must pass through unchanged.
    x = 100;
    y = 100;
    play("moveTo frame");
    EXPECT_FLOAT_EQ(mouse->getWorldPosition().x, 100);
    EXPECT_FLOAT_EQ(mouse->getWorldPosition().y, 100);
    // A failed EXPECT does not leave the function, so the size is restored even when a check above
    // fails.
    platform::Window::setContentSize(oldWidth, oldHeight);
}

// The comparison is between positions at two updates, not between events. The first update has
// nothing to compare with and counts as moved; the third sees x grow by 3, and the fourth sees it
// stand still.
TEST_F(MouseTest, JustMovedComparesTheLastTwoUpdates) {
    start();
    play("frame");
    EXPECT_TRUE(mouse->wasJustMoved());  // no previous position yet
    play("frame");
    EXPECT_FALSE(mouse->wasJustMoved());
    play("move frame");
    EXPECT_TRUE(mouse->wasJustMoved());
    play("frame");
    EXPECT_FALSE(mouse->wasJustMoved());
}

TEST_F(MouseTest, ScrollActivityAndStick) {
    start();
    EXPECT_FALSE(mouse->isActive());
    EXPECT_FLOAT_EQ(mouse->getScrollX(), 0);
    // Runs before any mouse event, because the mouse stays active once it has received one.
    play("touchBegin frame touchEnd frame");
    EXPECT_FALSE(mouse->isActive());  // touches are not mouse events

    // Built by hand because injectMouse does not set the scroll fields.
    platform::MouseEvent e;
    e.x = 50;
    e.y = 60;
    e.scrollX = -3;
    e.scrollY = 2;
    platform::Input::injectMouse(e);
    testsupport::runFrames(1);
    EXPECT_TRUE(mouse->isActive());
    EXPECT_FALSE(mouse->isUsingStick());
    EXPECT_FLOAT_EQ(mouse->getScroll().x, -3);
    EXPECT_FLOAT_EQ(mouse->getScrollY(), 2);
    // The sign gives the direction: negative x is left, positive y is up, and zero, checked
    // further down, is no direction.
    EXPECT_EQ(mouse->getScrollDirectionX(), Mouse::ScrollDirection::Left);
    EXPECT_EQ(mouse->getScrollDirectionY(), Mouse::ScrollDirection::Up);

    e.scrollX = 0;
    e.scrollY = -1;
    platform::Input::injectMouse(e);
    testsupport::runFrames(1);
    EXPECT_EQ(mouse->getScrollDirectionX(), 0);
    EXPECT_EQ(mouse->getScrollDirectionY(), Mouse::ScrollDirection::Down);
    EXPECT_TRUE(mouse->isActive());
}

TEST_F(MouseTest, OnAPhoneOnlyTouchesDriveThePointer) {
    // Injected mouse events reach every mouse listener; a phone must not have registered one.
    start("phone");
    play("press frame release frame");
    EXPECT_FALSE(mouse->isActive());
    play("touchBegin frame touchEnd frame frame");
    // The log covers the whole test, so this also shows that the mouse press and release before
    // the touch added nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"U justPressed", "U justReleased", "U released"}));
}

// The web profile must split changes between delivery and update just as the desktop does for the
// same steps.
TEST_F(MouseTest, InABrowserMouseEventsDriveTheButtons) {
    start("web");
    play("press frame release frame");
    EXPECT_TRUE(mouse->isActive());
    EXPECT_EQ(log, (std::vector<std::string>{"E justPressed", "U pressed", "E justReleased", "U released"}));
}

// Injects both kinds of event, since either could set the phase. The frame listener still calls
// update on the destroyed mouse.
TEST_F(MouseTest, DestroyStopsListening) {
    start();
    mouse->destroy();
    play("press touchBegin frame");
    EXPECT_FALSE(mouse->isActive());
    EXPECT_EQ(mouse->getButtonPhase(Mouse::Button::Primary), "up");
}

}  // namespace
