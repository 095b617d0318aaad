#pragma once
// Raw input. Events come from the window system, or are injected (automation, tests); both are
// delivered from the frame loop's event pump at the start of a frame, in order.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct MouseEvent {
    float x = 0, y = 0;              // content coordinates
    float scrollX = 0, scrollY = 0;  // deltas of this event (scrollY > 0: up)
    bool primary = false, secondary = false, middle = false;  // buttons down now
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;  // content coordinates
    std::int64_t id = 0;
};

struct KeyEvent {
    std::string name;  // lower case: "a", "escape", "tab", "space", ".", "deleteback", "enter",
                       // "up", "down", "left", "right", ...
    bool down = false;
};

// A game controller's button, by the controller database's names: "a", "b", "x", "y", "back",
// "start", "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", ... The left
// stick pushed past half way reads as the d-pad.
struct GamepadEvent {
    std::string button;
    bool down = false;
};

using InputListenerId = std::uint64_t;

class Input {
public:
    static InputListenerId addMouseListener(std::function<void(const MouseEvent&)> listener);
    static InputListenerId addTouchListener(std::function<void(const TouchEvent&)> listener);
    static InputListenerId addKeyListener(std::function<void(const KeyEvent&)> listener);
    static InputListenerId addTextListener(std::function<void(const std::string& text)> listener);
    static InputListenerId addGamepadListener(std::function<void(const GamepadEvent&)> listener);
    static void removeListener(InputListenerId id);

    // Queues an event as if the window system had sent it; delivered at the next pump.
    static void injectMouse(const MouseEvent& event);
    static void injectTouch(const TouchEvent& event);
    static void injectKey(const KeyEvent& event);
    static void injectText(const std::string& text);
    static void injectGamepad(const GamepadEvent& event);

    // Controllers are opened as they are plugged in and closed as they go; a controller that
    // goes while a button is held lets that button go.
    [[nodiscard]] static int gamepadCount();
    // A controller of our own on SDL's virtual joystick driver, for automated play and tests:
    // it is plugged in, mapped and read like a real one, so its buttons take the whole road a
    // player's do. Attaching again keeps the one attached; false when SDL cannot make one.
    static bool attachVirtualGamepad();
    // Presses or lets go one of its buttons (names as above); false for an unknown name or
    // without a virtual controller.
    static bool setVirtualGamepadButton(const std::string& button, bool down);
    static void detachVirtualGamepad();

    // Delivers queued events to listeners; called by the frame loop.
    static void pump();

    // True on the phone and tablet profiles: the mouse's primary button then arrives as
    // touches and no mouse events are delivered, so touch play can be tried on a desktop.
    [[nodiscard]] static bool mouseAsTouch();

    static void setSystemPointerVisible(bool visible);
    [[nodiscard]] static bool isSystemPointerVisible();
    // The system's waiting pointer, shown while the busy indicator is on (Native).
    static void setBusyPointer(bool busy);
    static void startTextInput();
    static void stopTextInput();

    // The key name the platform uses for an SDL key code's name text ("Backspace" ->
    // "deleteback"); exposed for tests.
    [[nodiscard]] static std::string keyNameFor(const std::string& windowSystemName);
};

}  // namespace platform
