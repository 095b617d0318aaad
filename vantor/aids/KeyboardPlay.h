#pragma once
// Playing without a mouse, an opt-in aid (setting "access-keyboardPlay", off unless stored
// true). Focus moves over what a click could reach: the hotspots of the scene, the icons and
// arrows of the open inventory bar and the HUD's buttons in the game, the controls of the
// screen or popup in front while the menu is open. The arrow keys and the d-pad move to the
// nearest target in that direction, Page Down / Page Up and the shoulder buttons cycle in
// reading order (rows top to bottom, left to right). Enter or the controller's A clicks the
// focused target; B (and Backspace in the menu) goes back; Start opens or closes the menu.
//
// Focus is the pointer: it rests on the focused target's point, so the scene highlights the
// hotspot (the highlight cursor at its centre) and the menu its control exactly as under the
// mouse, and a press takes the road of a click, with every rule of the game. Escape and Tab
// keep their meaning, and a real mouse movement simply takes the pointer back.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Node.h"
#include "platform/input/Input.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Manager.h"
#include "vantor/game/Access.h"

namespace vantor {

class KeyboardPlay : public Manager {
public:
    static constexpr const char* kSetting = Access::kKeyboardPlay;
    // Rows for the reading order: targets whose points lie closer than this vertically.
    static constexpr float kRowTolerance = 12;
    // A slider moves by this much per left or right press.
    static constexpr double kSliderStep = 0.05;

    enum class Kind { Hotspot, InventoryIcon, InventoryArrow, HudButton, Photo, PhotoButton, Widget };
    // Something a click could reach, with the point the pointer rests on (centred coordinates).
    struct Target {
        Kind kind = Kind::Hotspot;
        const void* object = nullptr;
        std::string id;
        platform::Point at;
    };
    enum class Direction { Up, Down, Left, Right };

    // Listens for "input", "scene" and "frontend" and for controller buttons from the start.
    KeyboardPlay();
    ~KeyboardPlay() override;
    KeyboardPlay(const KeyboardPlay&) = delete;
    KeyboardPlay& operator=(const KeyboardPlay&) = delete;

    void update(int dt) override;
    void destroy() override;

    [[nodiscard]] static bool enabled();
    // What focus can move over now, in reading order.
    [[nodiscard]] std::vector<Target> targets() const;
    // The focused target, if it is still there (none while the setting is off).
    [[nodiscard]] std::optional<Target> focused() const;

    // The moves themselves (public for tests; the keys and buttons call them).
    void move(Direction direction);
    void cycle(bool forward);
    // Holds and lets go the pointer's button on the focused target: a click in two halves.
    void pressFocused(bool down);
    void back();
    void toggleMenu();
    // A controller's X, Y and Back stand for the camera, inventory and album buttons of the HUD
    // while those show; the HUD event they send is the button's own.
    [[nodiscard]] static const char* hudShortcutOf(const std::string& padButton);
    void hudShortcut(const std::string& id);

    // Reading order of a set of points: rows (kRowTolerance) from the top, each left to right.
    [[nodiscard]] static std::vector<std::size_t> readingOrder(const std::vector<platform::Point>& points);
    // The index of the point nearest `from` in that direction (ahead of it within about 70
    // degrees, the sideways offset counting three times), or none.
    [[nodiscard]] static std::optional<std::size_t> nearestIn(Direction direction, platform::Point from,
                                                              const std::vector<platform::Point>& points);

private:
    bool _input(const Event& event);
    void _gamepad(const platform::GamepadEvent& event);
    void _mouse(const platform::MouseEvent& event);
    void _focus(const Target& target);
    void _clearFocus();
    // A click on a target of the menu: the pointer rests there, then presses and lets go.
    void _tapLater(const Target& target);
    void _pointer(platform::Point at, bool down);
    [[nodiscard]] const void* _context() const;
    [[nodiscard]] bool _adjustFocused(Direction direction);
    [[nodiscard]] bool _typing() const;

    std::optional<Target> _focusTarget;
    const void* _focusContext = nullptr;
    // The last point the pointer was sent to (content coordinates), to tell our own pointer
    // events from the mouse's.
    std::optional<platform::Point> _sent;
    bool _pressing = false;
    // A pending click: frames left before pressing, then before letting go.
    std::optional<Target> _tap;
    int _tapFrames = 0;

    std::uint64_t _inputListener = 0, _sceneListener = 0, _frontendListener = 0;
    platform::InputListenerId _padListener = 0, _mouseListener = 0;
    bool _destroyed = false;
};

}  // namespace vantor
