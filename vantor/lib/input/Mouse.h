#pragma once
// Pointer input. Platform mouse events (desktop and web) and touches (everywhere) become
// per-frame button states; every state change is dispatched as an "input" event. Touch
// always drives the primary button.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/Node.h"
#include "platform/input/Input.h"
#include "vantor/core/Manager.h"

namespace vantor {

class Mouse : public Manager {
public:
    // The four states shared with Keyboard.
    struct ButtonState {
        static constexpr std::string_view JustPressed = "justPressed";
        static constexpr std::string_view Pressed = "pressed";
        static constexpr std::string_view JustReleased = "justReleased";
        static constexpr std::string_view Released = "released";
    };
    // The physical state last reported, before the per-frame state machine.
    struct ButtonPhase {
        static constexpr std::string_view Up = "up";
        static constexpr std::string_view Down = "down";
    };
    struct Button {
        static constexpr std::string_view Primary = "mousePrimary";
        static constexpr std::string_view Secondary = "mouseSecondary";
        static constexpr std::string_view Middle = "mouseMiddle";
    };
    struct Scroll {
        static constexpr std::string_view Left = "scrollLeft";
        static constexpr std::string_view Right = "scrollRight";
        static constexpr std::string_view Up = "scrollUp";
        static constexpr std::string_view Down = "scrollDown";
    };
    struct ScrollDirection {
        static constexpr int Left = -1;
        static constexpr int Right = 1;
        static constexpr int Up = 1;
        static constexpr int Down = -1;
    };
    // Closest the pointer may come to the visible area's edges after a frame update.
    static constexpr float ClampMargin = 10;

    Mouse() = default;
    ~Mouse() override;
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    // Listens for platform mouse events on desktop and web, and for touches everywhere.
    void postInit() override;
    void update(int dt) override;
    void destroy() override;

    // Centred coordinates (origin at the content centre): what hit tests use.
    [[nodiscard]] platform::Point getPosition() const;
    // Content coordinates (origin at the content area's top-left corner).
    [[nodiscard]] platform::Point getWorldPosition() const;

    [[nodiscard]] std::string_view getButtonState(std::string_view name) const;
    [[nodiscard]] std::string_view getButtonPhase(std::string_view name) const;
    [[nodiscard]] bool isButtonDown(std::string_view name) const;
    [[nodiscard]] bool isButtonUp(std::string_view name) const;
    [[nodiscard]] bool isButtonInState(std::string_view name, std::string_view state) const;
    // "pressed" or "justPressed".
    [[nodiscard]] bool isButtonPressed(std::string_view name) const;
    // "released" or "justReleased".
    [[nodiscard]] bool isButtonReleased(std::string_view name) const;
    [[nodiscard]] bool wasButtonJustPressed(std::string_view name) const;
    [[nodiscard]] bool wasButtonJustReleased(std::string_view name) const;

    // Stores a raw phase; no event. Unknown button names are ignored. A press is remembered
    // until the next advance step has seen it.
    void setButtonPhase(std::string_view name, std::string_view phase);
    // Stores a state and dispatches "input" when it differs from the stored one.
    void setButtonState(std::string_view name, std::string_view state);

    [[nodiscard]] bool wasJustMoved() const { return _justMoved; }
    // The last scroll deltas as reported, {0, 0} before any mouse event.
    [[nodiscard]] platform::Point getScroll() const { return _scroll.value_or(platform::Point{}); }
    [[nodiscard]] float getScrollX() const { return getScroll().x; }
    [[nodiscard]] float getScrollY() const { return getScroll().y; }
    // Each -1, 0 or 1 (see ScrollDirection).
    [[nodiscard]] int getScrollDirectionX() const { return _scrollDirectionX; }
    [[nodiscard]] int getScrollDirectionY() const { return _scrollDirectionY; }
    [[nodiscard]] bool isActive() const { return _active; }
    [[nodiscard]] bool isUsingStick() const { return _usingStick; }

    // The platform event handlers (public so tests can drive them without the event pump).
    void onMouseEvent(const platform::MouseEvent& event);
    void onTouchEvent(const platform::TouchEvent& event);

private:
    struct ButtonRecord {
        std::string_view name;
        std::string_view phase = ButtonPhase::Up;
        std::string_view state = ButtonState::Released;
        // Went down since the last advance step: the step treats the button as down even if
        // it is already up again, so a press never goes unseen.
        bool wentDown = false;
    };

    ButtonRecord* _find(std::string_view name);
    [[nodiscard]] const ButtonRecord* _find(std::string_view name) const;
    // One advance step over every button; `frameUpdate` adds the last row of the table.
    void _advance(bool frameUpdate);
    void _clamp();

    std::array<ButtonRecord, 3> _buttons{{{Button::Primary}, {Button::Secondary}, {Button::Middle}}};
    float _x = 0, _y = 0;
    std::optional<platform::Point> _previous;
    bool _justMoved = false;
    std::optional<platform::Point> _scroll;
    int _scrollDirectionX = 0, _scrollDirectionY = 0;
    bool _active = false;
    bool _usingStick = false;
    platform::InputListenerId _mouseListener = 0;
    platform::InputListenerId _touchListener = 0;
};

}  // namespace vantor
