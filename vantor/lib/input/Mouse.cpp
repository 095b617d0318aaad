#include "vantor/lib/input/Mouse.h"

#include <algorithm>

#include "platform/core/Window.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/lib/Device.h"

namespace vantor {

Mouse::~Mouse() {
    destroy();
}

void Mouse::postInit() {
    if (_mouseListener == 0) {
        // The application's Device when there is one; the answers are the same either way.
        const vantor::Device* device = Vantor::instance().Device.get();
        vantor::Device local;
        if (!device) device = &local;
        if (device->isDesktop() || device->isWeb())
            _mouseListener =
                platform::Input::addMouseListener([this](const platform::MouseEvent& e) { onMouseEvent(e); });
    }
    if (_touchListener == 0)
        _touchListener =
            platform::Input::addTouchListener([this](const platform::TouchEvent& e) { onTouchEvent(e); });
}

void Mouse::destroy() {
    if (_mouseListener != 0) platform::Input::removeListener(_mouseListener);
    if (_touchListener != 0) platform::Input::removeListener(_touchListener);
    _mouseListener = _touchListener = 0;
}

void Mouse::onMouseEvent(const platform::MouseEvent& event) {
    _active = true;
    _usingStick = false;
    _x = event.x;
    _y = event.y;
    _scrollDirectionX = event.scrollX > 0   ? ScrollDirection::Right
                        : event.scrollX < 0 ? ScrollDirection::Left
                                            : 0;
    _scrollDirectionY = event.scrollY > 0   ? ScrollDirection::Up
                        : event.scrollY < 0 ? ScrollDirection::Down
                                            : 0;
    _scroll = platform::Point{event.scrollX, event.scrollY};
    setButtonPhase(Button::Primary, event.primary ? ButtonPhase::Down : ButtonPhase::Up);
    setButtonPhase(Button::Secondary, event.secondary ? ButtonPhase::Down : ButtonPhase::Up);
    setButtonPhase(Button::Middle, event.middle ? ButtonPhase::Down : ButtonPhase::Up);
    // States change at once, so a click's "justPressed" goes out with the event itself.
    _advance(false);
}

void Mouse::onTouchEvent(const platform::TouchEvent& event) {
    _x = event.x;
    _y = event.y;
    // A cancelled touch is over as much as an ended one; leaving the button down would keep
    // it held with no finger on the screen.
    if (event.phase == platform::TouchPhase::Began)
        setButtonPhase(Button::Primary, ButtonPhase::Down);
    else if (event.phase == platform::TouchPhase::Ended || event.phase == platform::TouchPhase::Cancelled)
        setButtonPhase(Button::Primary, ButtonPhase::Up);
}

void Mouse::update(int) {
    _advance(true);
    _clamp();
    _justMoved = !_previous || _previous->x != _x || _previous->y != _y;
    _previous = platform::Point{_x, _y};
}

void Mouse::_advance(bool frameUpdate) {
    for (auto& button : _buttons) {
        const std::string_view state = button.state;
        std::string_view next = state;
        const bool down = button.phase == ButtonPhase::Down;
        if (state == ButtonState::Released) {
            // Also a press that is already over: it still shows, one step at a time.
            if (down || button.wentDown) next = ButtonState::JustPressed;
        } else if (state == ButtonState::JustPressed) {
            // A release that came with its press is held over to the frame update, which
            // gives it its "justReleased": hotspots and widgets act on that state, so a
            // quick click or a tap must not skip it.
            if (down)
                next = ButtonState::Pressed;
            else if (frameUpdate)
                next = ButtonState::JustReleased;
        } else if (state == ButtonState::Pressed) {
            if (!down) next = ButtonState::JustReleased;
        } else if (!down) {
            next = ButtonState::Released;
        }
        // A press is remembered until it shows, or while it is held together with the one
        // showing; one that came and went meanwhile shows after the current release.
        if (next == ButtonState::JustPressed || (down && state != ButtonState::JustReleased))
            button.wentDown = false;
        // Listeners may change states while we dispatch; setButtonState compares afresh.
        if (next != state) setButtonState(button.name, next);
    }
}

void Mouse::_clamp() {
    const platform::Rect safe = platform::Window::safeArea();
    // The far bounds are the visible area's edges, not the safe area's.
    const float right = platform::Window::visibleOriginX() + platform::Window::visibleContentWidth();
    const float bottom = platform::Window::visibleOriginY() + platform::Window::visibleContentHeight();
    if (_x < safe.x + ClampMargin)
        _x = safe.x + ClampMargin;
    else if (_x > right - ClampMargin)
        _x = right - ClampMargin;
    if (_y < safe.y + ClampMargin)
        _y = safe.y + ClampMargin;
    else if (_y > bottom - ClampMargin)
        _y = bottom - ClampMargin;
}

platform::Point Mouse::getPosition() const {
    return {_x - platform::Window::contentCentreX(), _y - platform::Window::contentCentreY()};
}

platform::Point Mouse::getWorldPosition() const {
    return {_x, _y};
}

Mouse::ButtonRecord* Mouse::_find(std::string_view name) {
    for (auto& button : _buttons)
        if (button.name == name) return &button;
    return nullptr;
}

const Mouse::ButtonRecord* Mouse::_find(std::string_view name) const {
    for (auto& button : _buttons)
        if (button.name == name) return &button;
    return nullptr;
}

std::string_view Mouse::getButtonState(std::string_view name) const {
    auto* button = _find(name);
    return button ? button->state : ButtonState::Released;
}

std::string_view Mouse::getButtonPhase(std::string_view name) const {
    auto* button = _find(name);
    return button ? button->phase : ButtonPhase::Up;
}

bool Mouse::isButtonDown(std::string_view name) const {
    return getButtonPhase(name) == ButtonPhase::Down;
}
bool Mouse::isButtonUp(std::string_view name) const {
    return getButtonPhase(name) == ButtonPhase::Up;
}

bool Mouse::isButtonInState(std::string_view name, std::string_view state) const {
    return getButtonState(name) == state;
}

bool Mouse::isButtonPressed(std::string_view name) const {
    auto state = getButtonState(name);
    return state == ButtonState::Pressed || state == ButtonState::JustPressed;
}

bool Mouse::isButtonReleased(std::string_view name) const {
    auto state = getButtonState(name);
    return state == ButtonState::Released || state == ButtonState::JustReleased;
}

bool Mouse::wasButtonJustPressed(std::string_view name) const {
    return getButtonState(name) == ButtonState::JustPressed;
}

bool Mouse::wasButtonJustReleased(std::string_view name) const {
    return getButtonState(name) == ButtonState::JustReleased;
}

void Mouse::setButtonPhase(std::string_view name, std::string_view phase) {
    auto* button = _find(name);
    if (!button) return;
    const std::string_view next = phase == ButtonPhase::Down ? ButtonPhase::Down : ButtonPhase::Up;
    if (next == ButtonPhase::Down && button->phase == ButtonPhase::Up) button->wentDown = true;
    button->phase = next;
}

void Mouse::setButtonState(std::string_view name, std::string_view state) {
    auto* button = _find(name);
    if (!button) return;
    std::string_view canonical;
    for (auto known :
         {ButtonState::JustPressed, ButtonState::Pressed, ButtonState::JustReleased, ButtonState::Released})
        if (state == known) canonical = known;
    if (canonical.empty() || button->state == canonical) return;
    button->state = canonical;
    EventBus::dispatch(Event("input", "buttonStateChange",
                             {{"type", "mouse"},
                              {"button", std::string(button->name)},
                              {"state", std::string(canonical)},
                              {"x", _x},
                              {"y", _y}}));
}

}  // namespace vantor
