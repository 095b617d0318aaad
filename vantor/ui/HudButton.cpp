/*
 * Builds one button from two pictures in a group, places that group along an edge of the safe area
 * and swaps the pictures as the button is pressed and let go. The default picture's size, read
 * once in the constructor, drives both the placement and the hit test. A press ends in either a
 * release, which may sound, or a cancel, which is silent. Destroying takes the group off the
 * display for good, and later presses and hit tests then do nothing.
 */
#include "vantor/ui/HudButton.h"

#include <algorithm>
#include <utility>

#include "platform/core/Window.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"

namespace vantor {

// _id is declared before _imageName and so is filled first: the fallback has to read the member,
// because the parameter id has already been moved from.
HudButton::HudButton(std::string id, std::string imageName, Place place,
                     const std::shared_ptr<platform::Group>& parent, float scale, platform::Point offset,
                     bool startHidden)
    : _id(std::move(id)),
      _imageName(imageName.empty() ? _id : std::move(imageName)),
      _place(place),
      _scale(scale),
      _offset(offset) {
    _group = platform::Group::create();
    _group->name = "hudButton:" + _id;
    _group->xScale = _group->yScale = _scale;

    const std::string base = std::string(kImageFolder) + _imageName;
    // Measured once from the file, so the layout follows the art.
    if (!platform::ImageNode::naturalSize(base + "-default.png", platform::Directory::Resource, _width,
                                          _height))
        _width = _height = 0;
    _default = platform::ImageNode::create(base + "-default.png", _width, _height);
    // The "over" picture at its own size too; the button's place and area follow the default.
    float overWidth = _width, overHeight = _height;
    platform::ImageNode::naturalSize(base + "-over.png", platform::Directory::Resource, overWidth, overHeight);
    _over = platform::ImageNode::create(base + "-over.png", overWidth, overHeight);
    if (_default) _group->insert(_default);
    if (_over) {
        _over->isVisible = false;
        _group->insert(_over);
    }
    if (parent) parent->insert(_group);
    if (startHidden) hide();
    moveToPosition();
}

HudButton::~HudButton() {
    destroy();
}

bool HudButton::isTopPlace(Place place) {
    return place == Place::top_left || place == Place::top_right;
}
bool HudButton::isBottomPlace(Place place) {
    return place == Place::bottom_left || place == Place::bottom_right;
}
bool HudButton::isLeftPlace(Place place) {
    return place == Place::top_left || place == Place::bottom_left || place == Place::centre_left;
}
bool HudButton::isRightPlace(Place place) {
    return place == Place::top_right || place == Place::bottom_right || place == Place::centre_right;
}

void HudButton::hide() {
    if (_group) _group->isVisible = false;
}

void HudButton::show() {
    if (_group) _group->isVisible = true;
}

bool HudButton::isVisible() const {
    return _group && _group->isVisible && !_destroyed;
}

// With a content width of 1000, a left inset of 20, a button 100 wide and an offset of 10, a left
// place gives x = -480 + 50 + 10 = -420 and a right place gives 420. The centre places sit at y =
// 0 and ignore the vertical offset.
void HudButton::moveToPosition() {
    if (!_group) return;
    // The content area moved in by the safe area's top and left insets, the far edges by the
    // same amounts; in the centred coordinates of the HUD's group.
    const platform::Rect safe = platform::Window::safeArea();
    const float halfWidth = platform::Window::contentWidth() / 2;
    const float halfHeight = platform::Window::contentHeight() / 2;
    const float left = safe.x - halfWidth, right = halfWidth - safe.x;
    const float top = safe.y - halfHeight, bottom = halfHeight - safe.y;
    const float w = width(), h = height();

    if (isTopPlace(_place))
        _group->y = top + h / 2 + _offset.y;
    else if (isBottomPlace(_place))
        _group->y = bottom - h / 2 - _offset.y;
    else
        _group->y = 0;
    if (isLeftPlace(_place))
        _group->x = left + w / 2 + _offset.x;
    else if (isRightPlace(_place))
        _group->x = right - w / 2 - _offset.x;
    else
        _group->x = 0;
}

// Without an "over" picture the default one stays visible during a press, so the button does not
// vanish.
void HudButton::_showOver(bool over) {
    if (_over) _over->isVisible = over;
    if (_default) _default->isVisible = !over || !_over;
}

void HudButton::press() {
    if (_destroyed) return;
    _pressed = true;
    _showOver(true);
}

void HudButton::release() {
    if (_destroyed || !_pressed) return;
    _pressed = false;
    _showOver(false);
    // The pictures are already back by now, so this id differs from the others only in its sound.
    if (_id == "camera") return;
    AudioManager::play(kPressSound, kPressVolume);
}

// Needs no check for a destroyed button, since destroy() clears the flag tested here.
void HudButton::cancelPress() {
    if (!_pressed) return;
    _pressed = false;
    _showOver(false);
}

// Uses the unscaled size, because the group's transform applies the scale; width() and height()
// would count it twice. An image that could not be measured has size 0 and is never hit.
bool HudButton::isPositionInBounds(float x, float y) const {
    if (!_group || _destroyed || _width <= 0 || _height <= 0) return false;
    // Through the group's own transform, so it holds however the HUD is placed or scaled.
    const platform::Point a = _group->localToContent(-_width / 2, -_height / 2);
    const platform::Point b = _group->localToContent(_width / 2, _height / 2);
    return x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
           y <= std::max(a.y, b.y);
}

void HudButton::toFront() {
    if (_group) _group->toFront();
}

// The flag makes the destructor's call harmless after an explicit one.
void HudButton::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    _pressed = false;
    if (_group) _group->removeSelf();
}

}  // namespace vantor
