/*
 * Draws a picture button at a corner or edge of a photo and turns primary mouse button events into
 * calls to the functions it was given. The insets become offsets once, at construction, and
 * moveToPosition combines them with the photo's size and the screen's safe area. Events arrive
 * from the bus in _input, which filters them and calls press or release; the pressed and
 * highlighted flags together decide the tint.
 */
#include "vantor/ui/PhotoButton.h"

#include <algorithm>

#include "platform/core/Window.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/lib/input/Mouse.h"

namespace vantor {

PhotoButton::PhotoButton(const std::shared_ptr<platform::Group>& parent, std::string id, const std::string& image,
                         std::string place, float insetX, float insetY, Callback onPress, Callback onRelease,
                         std::function<bool()> acceptsInput)
    : _id(std::move(id)),
      _place(std::move(place)),
      _onPress(std::move(onPress)),
      _onRelease(std::move(onRelease)),
      _acceptsInput(std::move(acceptsInput)) {
    _group = platform::Group::create();
    _group->name = "photoButton-" + _id;
    _group->xScale = _group->yScale = kScale;
    _image = platform::ImageNode::create("vantor/images/photoAlbum/ui/" + image + ".png");
    float naturalWidth = 0, naturalHeight = 0;
    if (_image) {
        naturalWidth = _image->w;
        naturalHeight = _image->h;
        _group->insert(_image);
    }
    // Kept at drawn size, while the insets below are fractions of the unscaled picture. Without a
    // picture both sizes are 0, and isPositionInBounds then refuses every point.
    _width = naturalWidth * kScale;
    _height = naturalHeight * kScale;
    _offsetX = kEdgeX + insetX * naturalWidth;
    _offsetY = kEdgeY + insetY * naturalHeight;
    if (parent) parent->insert(_group);
    EventBus::addListener("input", this, [this](Event& e) { return _input(e); });
}

PhotoButton::~PhotoButton() {
    destroy();
}

void PhotoButton::hide() {
    if (_group) _group->isVisible = false;
}

void PhotoButton::show() {
    if (_group) _group->isVisible = true;
}

bool PhotoButton::isVisible() const {
    return !_destroyed && _group && _group->isVisible;
}

void PhotoButton::moveToPosition(float photoWidth, float photoHeight) {
    // The photo image covers the content area at scale 1; buttons keep clear of its notches.
    const auto safe = platform::Window::safeArea();
    // Margins outside the safe area: with a visible width of 1000 and a safe area 900 wide
    // starting 40 in, left is 40 and right is 1000 - 900 - 40 = 60.
    const float left = safe.x - platform::Window::visibleOriginX();
    const float top = safe.y - platform::Window::visibleOriginY();
    const float right = platform::Window::visibleContentWidth() - safe.width - left;
    const float bottom = platform::Window::visibleContentHeight() - safe.height - top;
    // Measured from the photo's centre; an axis the place does not name stays at 0. On the left of
    // a photo 1000 wide, a margin of 40, a button 60 wide and an offset of 10 give x = -500 + 40 +
    // 30 + 10 = -420.
    float x = 0, y = 0;
    if (_place.find("top") != std::string::npos) y = -photoHeight / 2 + top + _height / 2 + _offsetY;
    if (_place.find("bottom") != std::string::npos) y = photoHeight / 2 - bottom - _height / 2 - _offsetY;
    if (_place.find("left") != std::string::npos) x = -photoWidth / 2 + left + _width / 2 + _offsetX;
    if (_place.find("right") != std::string::npos) x = photoWidth / 2 - right - _width / 2 - _offsetX;
    _group->x = x;
    _group->y = y;
}

void PhotoButton::_tint() {
    if (!_image) return;
    _image->setFillColour(_pressed || _highlighted ? platform::Colour{1, 1, 0, 1} : platform::Colour{1, 1, 1, 1});
}

void PhotoButton::press() {
    if (_destroyed) return;
    _pressed = true;
    _tint();
    if (_onPress) _onPress(_id);
}

// Calls a local copy of the function, since destroying the button would otherwise destroy the
// function while it runs. No member may be touched after that call.
void PhotoButton::release() {
    if (_destroyed) return;
    _pressed = false;
    _tint();
    // The function may destroy the photo and this button with it.
    if (auto onRelease = _onRelease) onRelease(_id);
}

void PhotoButton::highlight() {
    _highlighted = true;
    _tint();
}

void PhotoButton::unhighlight() {
    _highlighted = false;
    _tint();
}

bool PhotoButton::isPositionInBounds(float x, float y) const {
    if (_destroyed || !_group || _width <= 0 || _height <= 0) return false;
    const platform::Point local = _group->contentToLocal(x, y);
    // The local point has the scale undone, so the half size must be unscaled too: at a scale of
    // 0.5, a drawn width of 32 gives 32 / 0.5 / 2 = 32 to each side.
    const float hw = _width / kScale / 2, hh = _height / kScale / 2;
    return std::abs(local.x) <= hw && std::abs(local.y) <= hh;
}

void PhotoButton::toFront() {
    if (_group) _group->toFront();
}

bool PhotoButton::_input(const Event& event) {
    if (_destroyed || event.phase != "buttonStateChange" || event.text("button") != Mouse::Button::Primary)
        return false;
    if (SceneManager::inputBlocked() || !isVisible() || !_group->isOnStage()) return false;
    if (_acceptsInput && !_acceptsInput()) return false;
    const std::string state = event.text("state");
    // A highlighted button takes the event without a position check; otherwise the event's own
    // coordinates must fall on it.
    bool on = _highlighted;
    if (!on && event.fields.contains("x") && event.fields["x"].is_number() && event.fields["y"].is_number())
        on = isPositionInBounds(event.fields["x"].get<float>(), event.fields["y"].get<float>());
    if (!on) return false;
    if (state == Mouse::ButtonState::JustPressed)
        press();
    else if (state == Mouse::ButtonState::JustReleased)
        release();
    return false;
}

void PhotoButton::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    // The bus listener captures this button, so it has to be removed before the object goes.
    EventBus::removeAll(this);
    if (_group) _group->removeSelf();
}

}  // namespace vantor
