/*
 * Draws the pointer as one group holding an image per state, of which setState shows one. Mouse
 * events only record that the pointer moved; the per-frame update reads the position, places the
 * group and turns that record into a show. Two switches decide what is seen: the group's
 * isVisible, rewritten by each update from the device rules, and its alpha, changed by hide and
 * show. After destroy, update does nothing.
 */
#include "vantor/ui/Cursor.h"

#include "vantor/core/Vantor.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Mouse.h"

namespace vantor {

namespace {

std::function<bool()>& _splashQuery() {
    static std::function<bool()> query;
    return query;
}

bool _splashActive() {
    auto& query = _splashQuery();
    // Calling an empty std::function throws, so it is tested first.
    return query && query();
}

}  // namespace

void Cursor::setSplashActiveQuery(std::function<bool()> query) {
    _splashQuery() = std::move(query);
}

const Device& Cursor::_device() {
    if (auto& device = Vantor::instance().Device) return *device;
    // Device holds no state of its own, so an instance of our own answers the same.
    static const Device fallback;
    return fallback;
}

Cursor::Cursor(const std::shared_ptr<platform::Group>& parent) : _group(platform::Group::create()) {
    _group->name = "cursor";
    if (parent) parent->insert(_group);

    _states = {
        {"default", "vantor/images/cursor/default.png", false, {-2.5f, -2.0f}, nullptr},
        {"highlight", "vantor/images/cursor/highlight.png", false, {-2.5f, -2.0f}, nullptr},
        {"pencil", "vantor/images/cursor/pencil.png", true, {-2.0f, -2.0f}, nullptr},
    };
    for (auto& state : _states) {
        state.image = platform::ImageNode::create(state.file, kSize, kSize);
        // A state without an image stays in the list, so its name is still accepted and just shows
        // nothing.
        if (!state.image) continue;
        state.image->name = "cursor-" + state.name;
        // Images are anchored at their centre; put the chosen corner on the group's origin.
        state.image->x = kSize / 2;
        // With a size of 20, y = 10 puts the image's top edge on the origin and y = -10 its bottom
        // edge.
        state.image->y = state.tipAtBottom ? -kSize / 2 : kSize / 2;
        _group->insert(state.image);
    }
    setState("default");

    const Device& device = _device();
    if (!device.isWindows()) platform::Input::setSystemPointerVisible(false);
    if (device.isDesktop())
        _mouseListener =
            platform::Input::addMouseListener([this](const platform::MouseEvent& e) { _onMouse(e); });
    // The first mouse event lifts this at the next update, since with no earlier position it
    // counts as movement.
    hide();
}

Cursor::~Cursor() {
    destroy();
}

const Cursor::State* Cursor::_find(const std::string& name) const {
    for (const auto& state : _states)
        if (state.name == name) return &state;
    return nullptr;
}

bool Cursor::setState(const std::string& name) {
    if (!_find(name)) return false;
    for (const auto& state : _states)
        if (state.image) state.image->isVisible = state.name == name;
    _state = name;
    return true;
}

std::shared_ptr<platform::ImageNode> Cursor::image(const std::string& state) const {
    const State* found = _find(state);
    return found ? found->image : nullptr;
}

void Cursor::_onMouse(const platform::MouseEvent& event) {
    // Only movement counts: a click alone does not bring a hidden cursor back.
    if (!_lastMouse || _lastMouse->x != event.x || _lastMouse->y != event.y) _moved = true;
    _lastMouse = platform::Point{event.x, event.y};
}

void Cursor::update(int /*dt*/) {
    if (_destroyed) return;
    const Device& device = _device();
    const auto& mouse = Vantor::instance().Mouse;
    const platform::Point pointer = mouse ? mouse->getPosition() : platform::Point{};

    const bool desktopOrWeb = device.isDesktop() || device.isWeb();
    if (desktopOrWeb) {
        if (!device.isWindows() && !_splashActive()) platform::Input::setSystemPointerVisible(false);
    } else if (!device.isWindows()) {
        platform::Input::setSystemPointerVisible(true);
    }

    // Never null here: the constructor selects "default", and setState stores only names it has
    // found. With the pointer at (100, 50), "default" puts the group at (97.5, 48).
    const platform::Point offset = _find(_state)->offset;
    _group->isVisible = true;
    _group->x = pointer.x + offset.x;
    _group->y = pointer.y + offset.y;

    // Without a mouse the cursor marks a finger that is down.
    if (!desktopOrWeb) _group->isVisible = mouse && mouse->isButtonPressed(Mouse::Button::Primary);

    // Acted on after the group is placed, so the cursor reappears at the new position.
    if (_moved) {
        show();
        _moved = false;
    }
    // Comes after the finger rule so that it overrides it.
    if (device.isMobile()) _group->isVisible = false;
    toFront();
}

std::optional<platform::Point> Cursor::getPosition() const {
    if (_destroyed) return std::nullopt;
    return platform::Point{_group->x, _group->y};
}

void Cursor::hide() {
    _group->alpha = kHiddenAlpha;
}

void Cursor::show() {
    _group->alpha = 1;
}

void Cursor::toFront() {
    if (_group->parent()) _group->toFront();
}

// The destructor calls this too, hence the guard. The listener captures this object, so it must be
// removed before the object goes.
void Cursor::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    if (_mouseListener) platform::Input::removeListener(_mouseListener);
    _mouseListener = 0;
    _group->removeSelf();
}

}  // namespace vantor
