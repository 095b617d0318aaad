/*
 * Checks how SDL events and injected events turn into the mouse, touch, key and text events that
 * listeners receive. The helpers fill in an SDL_Event by hand and pass it straight to
 * handleSdlEvent, without SDL's own queue in between. What it accepts waits until Input::pump
 * delivers it, so a test queues events, pumps, and then compares what the fixture's listeners
 * recorded. Listeners, device profile and text input are global state, which TearDown resets.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/input/Input.h"
#include "platform/input/InputSdl.h"
#include "platform/native/Native.h"
#include "support/Headless.h"

using platform::Input;
using platform::KeyEvent;
using platform::MouseEvent;
using platform::TouchEvent;
using platform::TouchPhase;
using platform::Window;

namespace {

// There is no default label, so a compiler can warn when a new phase lacks a case. The "?" covers
// a value outside the enumerators.
const char* phaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

// Records every delivered event as one line of text; removes its listeners afterwards.
class InputTest : public ::testing::Test {
protected:
    // The old events are pumped out before the listeners are added; the other way round they would
    // end up in this test's log.
    void SetUp() override {
        testsupport::ensureRuntime();
        Input::pump();  // drop anything left from before
        // The listeners capture this, so their ids are kept and TearDown removes them before the
        // fixture is destroyed.
        _ids.push_back(Input::addMouseListener([this](const MouseEvent& e) {
            mice.push_back(e);
            log.push_back("mouse");
        }));
        _ids.push_back(Input::addTouchListener([this](const TouchEvent& e) {
            touches.push_back(e);
            log.push_back(std::string("touch ") + phaseName(e.phase) + " " + std::to_string(e.id));
        }));
        _ids.push_back(Input::addKeyListener(
            [this](const KeyEvent& e) { log.push_back("key " + e.name + (e.down ? " down" : " up")); }));
        _ids.push_back(Input::addTextListener([this](const std::string& t) { log.push_back("text " + t); }));

        // SDL gives mouse positions in window units, so the size comes from the window itself when
        // there is one, along with the id its events carry. Without a window, the pixel size
        // stands in and the id stays 0.
        if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
            SDL_GetWindowSize(window, &_windowW, &_windowH);
            _windowId = SDL_GetWindowID(window);
        } else {
            _windowW = Window::pixelWidth();
            _windowH = Window::pixelHeight();
        }
    }
    // Tests that switch the profile or turn text input on may stop early at a failed assertion, so
    // both are reset here.
    void TearDown() override {
        for (auto id : _ids) Input::removeListener(id);
        platform::Native::setProfile("desktop");
        Input::stopTextInput();
    }

    // which is the mouse's id; SDL_TOUCH_MOUSEID there marks a mouse event that SDL derived from a
    // finger.
    void mouseButton(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = _windowId;
        e.button.which = which;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        platform::detail::handleSdlEvent(e);
    }
    // buttons is a mask of the buttons held during the move, such as SDL_BUTTON_LMASK, not a
    // button number as in mouseButton.
    void mouseMotion(int x, int y, Uint32 buttons, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = _windowId;
        e.motion.which = which;
        e.motion.state = buttons;
        e.motion.x = x;
        e.motion.y = y;
        platform::detail::handleSdlEvent(e);
    }
    // Fills in both the whole steps and the precise values, as SDL does. The cast cuts fractions
    // off, so 0.5 would be 0 in the whole-step field and 0.5 in the precise one.
    void wheel(float dx, float dy, bool flipped = false) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = _windowId;
        e.wheel.x = static_cast<Sint32>(dx);
        e.wheel.y = static_cast<Sint32>(dy);
        e.wheel.preciseX = dx;
        e.wheel.preciseY = dy;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        platform::detail::handleSdlEvent(e);
    }
    // x and y are fractions of the window from 0 to 1, as SDL reports fingers, and not pixels.
    // SDL_MOUSE_TOUCHID as the device marks a touch that SDL derived from the mouse.
    void finger(Uint32 type, float x, float y, SDL_FingerID id, SDL_TouchID device = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        platform::detail::handleSdlEvent(e);
    }
    // The scancode is looked up from the key code, so the event is consistent under the current
    // keyboard layout.
    void key(SDL_Keycode code, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = code;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
        e.key.repeat = repeat ? 1 : 0;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        platform::detail::handleSdlEvent(e);
    }
    // SDL's text field has a fixed size; SDL_strlcpy cuts longer text to fit and keeps the closing
    // NUL.
    void text(const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, t, sizeof(e.text.text));
        platform::detail::handleSdlEvent(e);
    }

    std::vector<std::string> log;
    // The complete events, in order of arrival, for the tests that need positions and buttons as
    // well as the log's text.
    std::vector<MouseEvent> mice;
    std::vector<TouchEvent> touches;
    int _windowW = 0, _windowH = 0;
    Uint32 _windowId = 0;

private:
    std::vector<platform::InputListenerId> _ids;
};

TEST_F(InputTest, QueuedEventsArriveAtThePumpInOrder) {
    // Four injected events and then one from SDL: both sources share a single queue, so they
    // arrive in the order they were made.
    Input::injectKey({"a", true});
    Input::injectMouse({});
    Input::injectTouch({TouchPhase::Began, 1, 2, 5});
    Input::injectText("é");
    key(SDLK_a, false);
    EXPECT_TRUE(log.empty());
    Input::pump();
    EXPECT_EQ(log, (std::vector<std::string>{"key a down", "mouse", "touch began 5", "text é", "key a up"}));
    log.clear();
    // A second pump delivers nothing, because the first one emptied the queue.
    Input::pump();
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, ListenersMayChangeTheListDuringDelivery) {
    std::vector<std::string> order;
    // Captured by reference and assigned below, before the pump first runs the lambda that reads
    // it.
    platform::InputListenerId second = 0;
    auto first = Input::addKeyListener([&](const KeyEvent& e) {
        order.push_back("first " + e.name);
        Input::removeListener(second);     // takes effect at once
        Input::injectKey({"late", true});  // waits for the next pump
    });
    second = Input::addKeyListener([&](const KeyEvent& e) { order.push_back("second " + e.name); });
    Input::injectKey({"x", true});
    Input::pump();
    EXPECT_EQ(order, std::vector<std::string>{"first x"});
    // Removed before the second pump, or the "late" key would run this listener again and queue
    // yet another one.
    Input::removeListener(first);
    Input::pump();
    EXPECT_EQ(order, std::vector<std::string>{"first x"});
    // The fixture's own listener stays registered through both pumps, so its log shows that the
    // key injected during delivery came with the second.
    EXPECT_EQ(log, (std::vector<std::string>{"key x down", "key late down"}));
}

TEST_F(InputTest, ThrowingListenerIsReportedAndOthersStillRun) {
    // The error message and the later listener write to one list, so its order shows that the
    // report came first and delivery then went on.
    std::vector<std::string> reported;
    platform::Runtime::setUnhandledErrorHandler(
        [&](const std::string& message, const std::string&) { reported.push_back(message); });
    auto thrower = Input::addKeyListener([](const KeyEvent&) { throw std::runtime_error("listener broke"); });
    auto after = Input::addKeyListener([&](const KeyEvent&) { reported.push_back("after"); });
    Input::injectKey({"q", true});
    Input::pump();
    // The handler refers to a local vector, so it is taken out before the test returns.
    platform::Runtime::setUnhandledErrorHandler({});
    Input::removeListener(thrower);
    Input::removeListener(after);
    EXPECT_EQ(reported, (std::vector<std::string>{"listener broke", "after"}));
    EXPECT_EQ(log, std::vector<std::string>{"key q down"});
}

TEST_F(InputTest, KeysGetTheGamesLowerCaseNames) {
    const std::vector<std::pair<SDL_Keycode, std::string>> cases = {
        {SDLK_BACKSPACE, "deleteback"},
        {SDLK_RETURN, "enter"},
        {SDLK_KP_ENTER, "enter"},
        {SDLK_ESCAPE, "escape"},
        {SDLK_TAB, "tab"},
        {SDLK_SPACE, "space"},
        {SDLK_UP, "up"},
        {SDLK_DOWN, "down"},
        {SDLK_LEFT, "left"},
        {SDLK_RIGHT, "right"},
        {SDLK_PERIOD, "."},
        {SDLK_a, "a"},
        {SDLK_z, "z"},
        {SDLK_h, "h"},
        {SDLK_1, "1"},
        {SDLK_LSHIFT, "leftshift"},
        {SDLK_F1, "f1"},
    };
    for (const auto& [code, name] : cases) {
        // Each key starts from an empty log: press, repeat and release must leave exactly two
        // lines, for example "key enter down" and "key enter up".
        log.clear();
        key(code, true);
        key(code, true, true);  // auto-repeat is not a new press
        key(code, false);
        Input::pump();
        EXPECT_EQ(log, (std::vector<std::string>{"key " + name + " down", "key " + name + " up"})) << name;
    }
    // The same naming works on key names: lower case without spaces, so "Page Up" gives "pageup",
    // while "Backspace" has a name of its own. An empty name stays empty.
    EXPECT_EQ(Input::keyNameFor("Backspace"), "deleteback");
    EXPECT_EQ(Input::keyNameFor("Page Up"), "pageup");
    EXPECT_EQ(Input::keyNameFor(""), "");
}

TEST_F(InputTest, MouseEventsCarryContentPositionButtonsAndScroll) {
    // Eight events, checked by index below: 0 hover, 1 left down, 2 right down, 3 drag to the
    // corner, 4 left up, 5 middle down, 6 wheel up, 7 flipped wheel.
    mouseMotion(_windowW / 2, _windowH / 2, 0);
    mouseButton(true, SDL_BUTTON_LEFT, _windowW / 2, _windowH / 2);
    mouseButton(true, SDL_BUTTON_RIGHT, _windowW / 2, _windowH / 2);
    mouseMotion(0, 0, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK);
    mouseButton(false, SDL_BUTTON_LEFT, 0, 0);
    mouseButton(true, SDL_BUTTON_MIDDLE, 0, 0);
    wheel(0, 1);
    wheel(-2, 0, true);
    Input::pump();
    // Has to stop the test on failure, since the lines below index up to mice[7].
    ASSERT_EQ(mice.size(), 8u);

    EXPECT_NEAR(mice[0].x, Window::contentCentreX(), 1.0);
    EXPECT_NEAR(mice[0].y, Window::contentCentreY(), 1.0);
    EXPECT_FALSE(mice[0].primary || mice[0].secondary || mice[0].middle);
    EXPECT_TRUE(mice[1].primary);
    EXPECT_FALSE(mice[1].secondary);
    // The left button was pressed one event earlier and is still reported: an event carries the
    // buttons held at that moment, not just the one that changed.
    EXPECT_TRUE(mice[2].primary && mice[2].secondary);
    // The window's top-left corner is the top-left of the visible area, bars included.
    EXPECT_NEAR(mice[3].x, Window::visibleOriginX(), 0.01);
    EXPECT_NEAR(mice[3].y, Window::visibleOriginY(), 0.01);
    EXPECT_TRUE(mice[3].primary && mice[3].secondary);
    EXPECT_FALSE(mice[4].primary);
    EXPECT_TRUE(mice[4].secondary);
    EXPECT_TRUE(mice[5].middle && mice[5].secondary && !mice[5].primary);

    EXPECT_FLOAT_EQ(mice[6].scrollY, 1);  // up
    EXPECT_FLOAT_EQ(mice[6].scrollX, 0);
    EXPECT_FLOAT_EQ(mice[7].scrollX, 2);      // flipped: natural scrolling reports the other way
    EXPECT_NEAR(mice[6].x, mice[5].x, 0.01);  // the wheel happens where the pointer is
    // Moves and clicks carry no scroll, so a listener can tell the wheel by a value other than
    // zero.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mice[i].scrollX + mice[i].scrollY, 0) << i;
    EXPECT_TRUE(touches.empty());
}

TEST_F(InputTest, FingersBecomeTouchesInContentCoordinates) {
    // The middle (0.5, 0.5) must land on the content's centre and (0, 0) on the visible origin,
    // the same points the mouse reaches. The touch keeps the finger's id, 7.
    finger(SDL_FINGERDOWN, 0.5f, 0.5f, 7);
    finger(SDL_FINGERMOTION, 0.0f, 0.0f, 7);
    finger(SDL_FINGERUP, 0.0f, 0.0f, 7);
    finger(SDL_FINGERDOWN, 0.5f, 0.5f, 9, SDL_MOUSE_TOUCHID);     // a copy SDL made of the mouse
    mouseButton(true, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID);  // a copy SDL made of a finger
    Input::pump();
    // The two copies leave no trace. If they were let through, one gesture would arrive twice, as
    // a touch and as a mouse event.
    EXPECT_EQ(log, (std::vector<std::string>{"touch began 7", "touch moved 7", "touch ended 7"}));
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_NEAR(touches[0].x, Window::contentCentreX(), 1.0);
    EXPECT_NEAR(touches[0].y, Window::contentCentreY(), 1.0);
    EXPECT_NEAR(touches[1].x, Window::visibleOriginX(), 0.01);
    EXPECT_NEAR(touches[1].y, Window::visibleOriginY(), 0.01);
}

TEST_F(InputTest, MouseActsAsAFingerOnPhoneAndTablet) {
    for (const char* profile : {"phone", "tablet"}) {
        platform::Native::setProfile(profile);
        ASSERT_TRUE(Input::mouseAsTouch()) << profile;
        // Both lists are emptied for each profile, so the tablet is not judged by what the phone
        // left behind.
        log.clear();
        touches.clear();
        mouseMotion(10, 10, 0);  // hovering is nothing to a finger
        // Only the left button counts as the finger, with id 0: press, drag and release become
        // began, moved and ended, while the right button and the wheel are dropped even during the
        // drag.
        mouseButton(true, SDL_BUTTON_LEFT, _windowW / 2, _windowH / 2);
        mouseMotion(_windowW / 2 + 4, _windowH / 2, SDL_BUTTON_LMASK);
        mouseButton(true, SDL_BUTTON_RIGHT, _windowW / 2 + 4, _windowH / 2);
        wheel(0, 1);
        mouseButton(false, SDL_BUTTON_LEFT, _windowW / 2 + 4, _windowH / 2);
        mouseButton(false, SDL_BUTTON_RIGHT, _windowW / 2 + 4, _windowH / 2);
        Input::pump();
        EXPECT_EQ(log, (std::vector<std::string>{"touch began 0", "touch moved 0", "touch ended 0"}))
            << profile;
        ASSERT_EQ(touches.size(), 3u);
        EXPECT_NEAR(touches[0].x, Window::contentCentreX(), 1.0);
        // The drag went 4 window units to the right, so the second touch must lie further right.
        // The exact distance depends on the scale between window and content.
        EXPECT_GT(touches[1].x, touches[0].x);
    }
    platform::Native::setProfile("desktop");
    EXPECT_FALSE(Input::mouseAsTouch());
}

TEST_F(InputTest, WindowTextArrivesOnlyWhileTextInputIsOn) {
    // The switch counts when the SDL event comes in, not when it is pumped: "bé" was queued while
    // input was on and still arrives after it is off. Injected text ignores the switch.
    text("a");
    Input::startTextInput();
    text("bé");
    Input::stopTextInput();
    text("c");
    Input::injectText("injected");
    Input::pump();
    EXPECT_EQ(log, (std::vector<std::string>{"text bé", "text injected"}));
}

TEST_F(InputTest, SystemPointerVisibilityIsRemembered) {
    Input::setSystemPointerVisible(false);
    EXPECT_FALSE(Input::isSystemPointerVisible());
    // Without SDL's video part there is no cursor to ask, and just the remembered flag is checked.
    // SDL_QUERY reads the state without changing it.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    }
    // Also leaves the pointer visible for the tests that follow.
    Input::setSystemPointerVisible(true);
    EXPECT_TRUE(Input::isSystemPointerVisible());
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    }
}

}  // namespace
