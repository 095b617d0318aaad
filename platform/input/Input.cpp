/*
 * Collects mouse, touch, key, text and controller events in one queue and hands them to registered
 * listeners. handleSdlEvent translates SDL events into queue entries, the inject calls append to
 * the same queue, and pump empties it in order. Everything works on the single object returned by
 * state(), which has no lock, so it belongs to one thread. Controller buttons and the left stick
 * both go through gamepadButton, which queues only changes. Controllers can be opened only after
 * gamepadsInit has started SDL's controller subsystem.
 */
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/input/InputSdl.h"
#include "platform/native/Native.h"

namespace platform {

namespace {

// Gives typed text its own type in the queue's variant. pump unwraps it, so text listeners receive
// the plain string.
struct TextEvent {
    std::string text;
};

using QueuedEvent = std::variant<MouseEvent, TouchEvent, KeyEvent, TextEvent, GamepadEvent>;

// Held through shared_ptr so that the list and a snapshot taken by deliver see the same alive
// flag.
template <typename Event>
struct Listener {
    InputListenerId id = 0;
    std::function<void(const Event&)> callback;
    bool alive = true;
};

template <typename Event>
using ListenerList = std::vector<std::shared_ptr<Listener<Event>>>;

// Touches made with the mouse on the phone and tablet profiles carry this id.
constexpr std::int64_t kMouseTouchId = 0;

// The left stick counts as the d-pad past half way and lets go below a third, so a stick
// resting near the threshold does not chatter.
constexpr Sint16 kStickPush = 16384;
// For example, 17000 presses the direction, a drop to 12000 keeps it held, and 10000 lets it go.
// 12000 reached from rest presses nothing.
constexpr Sint16 kStickRelease = 10923;

// One opened controller. The handle is closed by closeGamepad when the device goes, or by
// gamepadsShutdown.
struct Gamepad {
    SDL_GameController* controller = nullptr;
    std::set<std::string> held;  // buttons down, the stick's directions included
};

struct State {
    std::deque<QueuedEvent> queue;
    ListenerList<MouseEvent> mouse;
    ListenerList<TouchEvent> touch;
    ListenerList<KeyEvent> key;
    ListenerList<std::string> text;
    ListenerList<GamepadEvent> gamepad;
    // One counter serves all the listener lists, so an id is enough for removeListener to find its
    // entry. It starts at 1, so 0 is free to mean "no listener".
    InputListenerId nextId = 1;

    bool gamepadsStarted = false;
    bool gamepadsExpected = false;  // the runtime starts them after its first frame
    bool gamepadsHeadless = false;
    std::map<SDL_JoystickID, Gamepad> gamepads;  // by joystick instance id
    int virtualIndex = -1;                       // device index of our virtual controller
    SDL_Joystick* virtualJoystick = nullptr;

    bool pointerVisible = true;
    // False while the pointer settings still have to be passed to SDL. handleSdlEvent tries again
    // at the next event, which covers settings made before video was up.
    bool pointerApplied = false;
    bool busy = false;
    SDL_Cursor* waitCursor = nullptr;
    // Gates SDL_TEXTINPUT events: they are queued only while this is true.
    bool textInput = false;

    // What the window system last told us about the mouse.
    bool primary = false, secondary = false, middle = false;
    // The last known position, kept because wheel events are reported with it.
    float contentX = 0, contentY = 0;
    // True from the Began of a mouse-made touch until its Ended.
    bool mouseTouching = false;
};

// Built at the first call, so it is ready even for code that runs during static initialisation.
State& state() {
    static State s;
    return s;
}

template <typename Event>
InputListenerId addListener(ListenerList<Event>& list, std::function<void(const Event&)> callback) {
    auto entry = std::make_shared<Listener<Event>>();
    entry->id = state().nextId++;
    entry->callback = std::move(callback);
    list.push_back(std::move(entry));
    return list.back()->id;
}

// Marks the entry dead before erasing it, because a running deliver may still hold it in its
// snapshot and checks that flag before each call. Returns false when the id is not in this list,
// so the caller can try the next.
template <typename Event>
bool removeFrom(ListenerList<Event>& list, InputListenerId id) {
    auto it = std::find_if(list.begin(), list.end(), [id](const auto& l) { return l->id == id; });
    if (it == list.end()) return false;
    (*it)->alive = false;
    list.erase(it);
    return true;
}

template <typename Event>
void deliver(const ListenerList<Event>& list, const Event& event) {
    // A copy, so listeners may add or remove listeners; a removed one is not called again.
    const ListenerList<Event> snapshot = list;
    // A listener added by a callback is not in this snapshot, so it first hears the next event,
    // which may come in the same pump.
    for (const auto& listener : snapshot) {
        if (!listener->alive || !listener->callback) continue;
        // Caught for each listener, so one that throws is reported and the rest still get the
        // event.
        try {
            listener->callback(event);
        } catch (const std::exception& e) {
            Runtime::reportUnhandled(e.what(), Runtime::stackTrace());
        } catch (...) {
            Runtime::reportUnhandled("unknown exception in an input listener", Runtime::stackTrace());
        }
    }
}

// Passes the visibility and busy settings to SDL. Without video it returns early and
// pointerApplied stays false, so the settings are not lost.
void applyPointerVisibility() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    auto& s = state();
    // While busy the system's waiting pointer shows, even over a game that draws its own.
    if (s.busy && !s.waitCursor) s.waitCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAITARROW);
    if (s.busy && s.waitCursor) {
        SDL_SetCursor(s.waitCursor);
    } else if (!s.busy && s.waitCursor) {
        // The default cursor is put in place first, so the cursor being freed is no longer the one
        // in use. The handle is then cleared so the next busy period creates a new one.
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(s.waitCursor);
        s.waitCursor = nullptr;
    }
    // Busy wins over hidden: a game that hides the pointer still shows it while waiting.
    SDL_ShowCursor(s.pointerVisible || s.busy ? SDL_ENABLE : SDL_DISABLE);
    s.pointerApplied = true;
}

// Mouse positions come in window coordinates, which differ from drawable pixels on high
// density screens.
void mouseToContent(Uint32 windowId, int x, int y, float& cx, float& cy) {
    // In a window 800 units wide with 1600 drawable pixels the factor is 2, so x = 100 becomes
    // pixel 200 before the conversion to content. An unknown window or a zero size leaves the
    // factor at 1.
    float scaleX = 1, scaleY = 1;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0 && Window::pixelWidth() > 0 && Window::pixelHeight() > 0) {
            scaleX = static_cast<float>(Window::pixelWidth()) / static_cast<float>(w);
            scaleY = static_cast<float>(Window::pixelHeight()) / static_cast<float>(h);
        }
    }
    Window::pixelToContent(static_cast<float>(x) * scaleX, static_cast<float>(y) * scaleY, cx, cy);
}

// Queues the event as it is, or turns the primary button into a finger. A press, a drag and a
// release then become Began, Moved and Ended, and moving with no button down queues nothing.
void queueMouse(const MouseEvent& event) {
    auto& s = state();
    if (!Input::mouseAsTouch()) {
        s.queue.emplace_back(event);
        return;
    }
    // Phone and tablet profiles: the primary button is a finger.
    TouchEvent touch;
    touch.id = kMouseTouchId;
    touch.x = event.x;
    touch.y = event.y;
    if (event.primary && !s.mouseTouching) {
        touch.phase = TouchPhase::Began;
        s.mouseTouching = true;
    } else if (event.primary && s.mouseTouching) {
        touch.phase = TouchPhase::Moved;
    } else if (!event.primary && s.mouseTouching) {
        touch.phase = TouchPhase::Ended;
        s.mouseTouching = false;
    } else {
        return;
    }
    s.queue.emplace_back(touch);
}

// Builds an event from the remembered position and buttons. The scroll deltas stay 0 and are
// filled in only by the wheel case.
MouseEvent currentMouse() {
    const auto& s = state();
    MouseEvent event;
    event.x = s.contentX;
    event.y = s.contentY;
    event.primary = s.primary;
    event.secondary = s.secondary;
    event.middle = s.middle;
    return event;
}

void setButton(Uint8 button, bool down) {
    auto& s = state();
    if (button == SDL_BUTTON_LEFT) s.primary = down;
    if (button == SDL_BUTTON_RIGHT) s.secondary = down;
    if (button == SDL_BUTTON_MIDDLE) s.middle = down;
}

// Also removes spaces. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes of non-ASCII names can be where char is signed.
std::string lower(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

InputListenerId Input::addMouseListener(std::function<void(const MouseEvent&)> listener) {
    return addListener(state().mouse, std::move(listener));
}

InputListenerId Input::addTouchListener(std::function<void(const TouchEvent&)> listener) {
    return addListener(state().touch, std::move(listener));
}

InputListenerId Input::addKeyListener(std::function<void(const KeyEvent&)> listener) {
    return addListener(state().key, std::move(listener));
}

InputListenerId Input::addTextListener(std::function<void(const std::string& text)> listener) {
    return addListener(state().text, std::move(listener));
}

InputListenerId Input::addGamepadListener(std::function<void(const GamepadEvent&)> listener) {
    return addListener(state().gamepad, std::move(listener));
}

// The chain stops at the first list that held the id. An unknown id, or one already removed, does
// nothing.
void Input::removeListener(InputListenerId id) {
    auto& s = state();
    removeFrom(s.mouse, id) || removeFrom(s.touch, id) || removeFrom(s.key, id) || removeFrom(s.text, id) ||
        removeFrom(s.gamepad, id);
}

void Input::injectMouse(const MouseEvent& event) {
    state().queue.emplace_back(event);
}

void Input::injectTouch(const TouchEvent& event) {
    state().queue.emplace_back(event);
}

void Input::injectKey(const KeyEvent& event) {
    state().queue.emplace_back(event);
}

void Input::injectText(const std::string& text) {
    state().queue.emplace_back(TextEvent{text});
}

void Input::injectGamepad(const GamepadEvent& event) {
    state().queue.emplace_back(event);
}

void Input::pump() {
    // Events queued by listeners during this pump wait for the next one.
    std::deque<QueuedEvent> events;
    // Swapping empties the shared queue before any listener runs, so a listener that injects an
    // event at each call cannot keep this loop going forever.
    events.swap(state().queue);
    for (const auto& queued : events) {
        auto& s = state();
        // Each entry holds exactly one of the variant's types, so one branch runs and only that
        // kind's listeners are called.
        if (auto* mouse = std::get_if<MouseEvent>(&queued)) {
            deliver(s.mouse, *mouse);
        } else if (auto* touch = std::get_if<TouchEvent>(&queued)) {
            deliver(s.touch, *touch);
        } else if (auto* key = std::get_if<KeyEvent>(&queued)) {
            deliver(s.key, *key);
        } else if (auto* text = std::get_if<TextEvent>(&queued)) {
            deliver(s.text, text->text);
        } else if (auto* pad = std::get_if<GamepadEvent>(&queued)) {
            deliver(s.gamepad, *pad);
        }
    }
}

bool Input::mouseAsTouch() {
    const std::string platformName = Native::systemInfo().platform;
    return platformName == "android" || platformName == "ios";
}

// pointerApplied is cleared first, so if video is not up yet the change is applied by a later
// event.
void Input::setSystemPointerVisible(bool visible) {
    state().pointerVisible = visible;
    state().pointerApplied = false;
    applyPointerVisibility();
}

void Input::setBusyPointer(bool busy) {
    state().busy = busy;
    state().pointerApplied = false;
    applyPointerVisibility();
}

bool Input::isSystemPointerVisible() {
    return state().pointerVisible;
}

// The flag is set even without video, since handleSdlEvent uses it to decide whether typed text is
// queued.
void Input::startTextInput() {
    state().textInput = true;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StartTextInput();
}

void Input::stopTextInput() {
    state().textInput = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StopTextInput();
}

// Counts opened controllers. A virtual one is included only once its "added" event has been
// handled.
int Input::gamepadCount() {
    return static_cast<int>(state().gamepads.size());
}

bool Input::attachVirtualGamepad() {
    auto& s = state();
    // Automation may ask before the runtime has started the controllers. If they are expected,
    // they are started now with the remembered headless setting, and the later gamepadsInit call
    // returns at once.
    if (!s.gamepadsStarted && s.gamepadsExpected) detail::gamepadsInit(s.gamepadsHeadless);
    if (!s.gamepadsStarted) return false;
    if (s.virtualJoystick) return true;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // Every button and axis present, so SDL maps virtual button i to controller button i.
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    // (1u << n) - 1 sets the lowest n bits: for n = 6 that is 63, bits 0 to 5.
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Lidomere virtual controller";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return false;
    // This handle is used to set button states. Reading goes through the separate handle opened by
    // the "added" event. If opening fails, the device is detached again so none is left plugged
    // in.
    s.virtualJoystick = SDL_JoystickOpen(index);
    if (!s.virtualJoystick) {
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    s.virtualIndex = index;
    return true;
}

// Changes only the virtual device's state and queues nothing itself. The press comes back as an
// SDL controller event through handleSdlEvent and reaches listeners at a later pump.
bool Input::setVirtualGamepadButton(const std::string& button, bool down) {
    auto& s = state();
    if (!s.virtualJoystick) return false;
    const SDL_GameControllerButton which = SDL_GameControllerGetButtonFromString(button.c_str());
    if (which == SDL_CONTROLLER_BUTTON_INVALID) return false;
    return SDL_JoystickSetVirtualButton(s.virtualJoystick, which, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

void Input::detachVirtualGamepad() {
    auto& s = state();
    if (!s.virtualJoystick) return;
    // The device index is found again: indices move as other controllers come and go.
    const SDL_JoystickID id = SDL_JoystickInstanceID(s.virtualJoystick);
    // The instance id was read first because the handle cannot be used after closing. It is what
    // identifies the device in the loop below.
    SDL_JoystickClose(s.virtualJoystick);
    s.virtualJoystick = nullptr;
    s.virtualIndex = -1;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickIsVirtual(i) && SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            // Detaching changes the device list, so the loop must not go on with the old indices.
            break;
        }
}

// The table is tried first and matches exact spelling. Both "Return" and "Keypad Enter" give
// "enter", so listeners cannot tell them apart. An empty name stays empty, and handleSdlEvent
// drops it.
std::string Input::keyNameFor(const std::string& windowSystemName) {
    static const std::unordered_map<std::string, std::string> names = {
        {"Backspace", "deleteback"},
        {"Return", "enter"},
        {"Keypad Enter", "enter"},
        {"Escape", "escape"},
        {"Tab", "tab"},
        {"Space", "space"},
        {"Up", "up"},
        {"Down", "down"},
        {"Left", "left"},
        {"Right", "right"},
        {"Delete", "deleteforward"},
    };
    auto it = names.find(windowSystemName);
    if (it != names.end()) return it->second;
    // Everything else is the window system's name in lower case without spaces
    // ("Left Shift" -> "leftshift", "A" -> "a", "." stays ".").
    return lower(windowSystemName);
}

namespace detail {

namespace {

// Keeps held and the queue in step: an event is queued only when the button's state really
// changes. A stick that stays pushed sends many axis values but yields a single press. An empty
// name, used for buttons SDL cannot name, is ignored.
void gamepadButton(Gamepad& pad, const std::string& name, bool down) {
    if (name.empty()) return;
    const bool wasDown = pad.held.count(name) != 0;
    if (wasDown == down) return;
    if (down)
        pad.held.insert(name);
    else
        pad.held.erase(name);
    state().queue.emplace_back(GamepadEvent{name, down});
}

// Treats one axis as two opposite buttons, using the lower limit only for a direction already
// held. If the stick jumps from 20000 to -20000, the negative press is queued before the positive
// release, so listeners briefly see both down.
void gamepadStick(Gamepad& pad, Sint16 value, const char* negative, const char* positive) {
    const bool negativeHeld = pad.held.count(negative) != 0;
    const bool positiveHeld = pad.held.count(positive) != 0;
    gamepadButton(pad, negative, value <= -kStickPush || (negativeHeld && value <= -kStickRelease));
    gamepadButton(pad, positive, value >= kStickPush || (positiveHeld && value >= kStickRelease));
}

void closeGamepad(std::map<SDL_JoystickID, Gamepad>::iterator it) {
    auto& s = state();
    // Whatever was held is let go, so nothing stays pressed once the controller is gone.
    const auto held = it->second.held;
    for (const auto& name : held) gamepadButton(it->second, name, false);
    // The iterator is invalid after the erase, so closing the handle has to come first.
    SDL_GameControllerClose(it->second.controller);
    s.gamepads.erase(it);
}

}  // namespace

// Only records that controllers will be started later. This lets attachVirtualGamepad start them
// early with the same headless setting.
void gamepadsExpect(bool headless) {
    auto& s = state();
    s.gamepadsExpected = true;
    s.gamepadsHeadless = headless;
}

// Does nothing when already started. If SDL fails, gamepadsStarted stays false, so a later call
// tries again.
void gamepadsInit(bool headless) {
    auto& s = state();
    if (s.gamepadsStarted) return;
    // A headless window never has the focus, and SDL drops controller input without it.
    if (headless) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log(std::string("Input error: game controllers are not available (") + SDL_GetError() + ")");
        return;
    }
    s.gamepadsStarted = true;
    // Controllers already plugged in arrive as "added" events at the next poll.
}

// The virtual device and the open controllers are released while the subsystem still runs, and
// only then is it shut down. Clearing gamepadsExpected first keeps attachVirtualGamepad from
// starting it again.
void gamepadsShutdown() {
    auto& s = state();
    s.gamepadsExpected = false;
    if (!s.gamepadsStarted) return;
    Input::detachVirtualGamepad();
    for (auto& [id, pad] : s.gamepads) SDL_GameControllerClose(pad.controller);
    s.gamepads.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s.gamepadsStarted = false;
}

// Translates one SDL event into zero or more queue entries. No listener is called from here; that
// waits for pump, so callbacks run at one known point of the frame.
void handleSdlEvent(const SDL_Event& event) {
    auto& s = state();
    if (!s.pointerApplied) applyPointerVisibility();
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;  // the finger events carry it
            mouseToContent(event.motion.windowID, event.motion.x, event.motion.y, s.contentX, s.contentY);
            // A motion event carries the state of all buttons, so this also corrects a press or
            // release that never arrived as its own event.
            s.primary = (event.motion.state & SDL_BUTTON_LMASK) != 0;
            s.secondary = (event.motion.state & SDL_BUTTON_RMASK) != 0;
            s.middle = (event.motion.state & SDL_BUTTON_MMASK) != 0;
            queueMouse(currentMouse());
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return;
            mouseToContent(event.button.windowID, event.button.x, event.button.y, s.contentX, s.contentY);
            // Recorded before the check below, so a secondary or middle button that is not queued
            // still updates the remembered state.
            setButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
            // Only the primary button is a finger; the others would show up as still moves.
            if (Input::mouseAsTouch() && event.button.button != SDL_BUTTON_LEFT) return;
            queueMouse(currentMouse());
            return;
        }
        case SDL_MOUSEWHEEL: {
            // A finger has no wheel, so scrolling is dropped when the mouse stands in for touch.
            if (event.wheel.which == SDL_TOUCH_MOUSEID || Input::mouseAsTouch()) return;
            MouseEvent wheel = currentMouse();
            // SDL marks reversed scrolling instead of correcting it. A preciseY of 2 with the
            // flipped flag becomes -2, so the sign means the same on every system.
            float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            wheel.scrollX = event.wheel.preciseX * flip;
            wheel.scrollY = event.wheel.preciseY * flip;
            s.queue.emplace_back(wheel);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse events carry it
            TouchEvent touch;
            touch.phase = event.type == SDL_FINGERDOWN ? TouchPhase::Began
                          : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                       : TouchPhase::Moved;
            touch.id = static_cast<std::int64_t>(event.tfinger.fingerId);
            // SDL gives finger positions as fractions of the window: 0.5 across 1600 pixels is
            // pixel 800, which is then converted to content coordinates.
            Window::pixelToContent(event.tfinger.x * static_cast<float>(Window::pixelWidth()),
                                   event.tfinger.y * static_cast<float>(Window::pixelHeight()), touch.x,
                                   touch.y);
            s.queue.emplace_back(touch);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so holding a key gives listeners one down and, on release,
            // one up.
            if (event.key.repeat != 0) return;
            std::string name = Input::keyNameFor(SDL_GetKeyName(event.key.keysym.sym));
            if (name.empty()) return;
            s.queue.emplace_back(KeyEvent{std::move(name), event.type == SDL_KEYDOWN});
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // For "added" events which is a device index, while for the other controller events it
            // is the instance id. The id is therefore read from the opened controller and used as
            // the map key.
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (!controller) return;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            if (s.gamepads.count(id) != 0) {
                SDL_GameControllerClose(controller);  // already open: SDL counts opens
                return;
            }
            s.gamepads[id].controller = controller;
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // A device that was never opened here is not in the map and is ignored.
            if (auto it = s.gamepads.find(event.cdevice.which); it != s.gamepads.end()) closeGamepad(it);
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = s.gamepads.find(event.cbutton.which);
            if (it == s.gamepads.end()) return;
            // SDL returns null for a button without a name. It is passed on as an empty string,
            // which gamepadButton ignores.
            const char* name =
                SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(event.cbutton.button));
            gamepadButton(it->second, name ? name : "", event.type == SDL_CONTROLLERBUTTONDOWN);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = s.gamepads.find(event.caxis.which);
            if (it == s.gamepads.end()) return;
            // Only the left stick is read; the other axes queue nothing. SDL's vertical axis grows
            // downwards, so negative values mean "dpup".
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                gamepadStick(it->second, event.caxis.value, "dpleft", "dpright");
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                gamepadStick(it->second, event.caxis.value, "dpup", "dpdown");
            return;
        }
        case SDL_TEXTINPUT:
            // SDL starts text input on its own at start-up; only a text field that asked wants it.
            if (s.textInput) s.queue.emplace_back(TextEvent{event.text.text});
            return;
        default:
            return;
    }
}

}  // namespace detail

}  // namespace platform
