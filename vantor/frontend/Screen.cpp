/*
 * Owns a page's widgets and decides which one the pointer acts on. update picks the widget under
 * the pointer, highlights it and passes on holds, while _input turns the primary button's events
 * into presses and releases. Both share _focus (highlighted), _primary (gets the button) and _kept
 * (holds the pointer during a drag), which point into _widgets without owning. Input arrives only
 * between show and hide, which add and remove the listener. Callbacks may destroy the screen, so
 * _destroyed is checked again after they run.
 */
#include "vantor/frontend/Screen.h"

#include "platform/core/Runtime.h"
#include "platform/display/Shapes.h"
#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/WidgetRegistry.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/ui/Cursor.h"

namespace vantor {

namespace {

bool onPhoneOrTablet() {
    auto& app = Vantor::instance();
    return app.Device && app.Device->isMobile();
}

}  // namespace

// The backdrop is inserted first, and widgets join the same group later through postInit. The
// group starts hidden, and without a frontend it is left with no parent.
Screen::Screen(std::string name, bool isPopup) : _name(std::move(name)), _isPopup(isPopup) {
    _visual = platform::Group::create();
    _visual->name = "screen-" + _name;
    auto black = platform::RectNode::create(Vantor::snapshotWidth, Vantor::snapshotHeight);
    black->setFillColour({0, 0, 0, 1});
    black->alpha = kBackdropOpacity;
    if (!_isPopup) {
        black->setEffect("filter.vignetteMask");
        black->setEffectParam("innerRadius", 0.2f);
        black->setEffectParam("outerRadius", 0.5f);
    }
    _black = black;
    _visual->insert(_black);
    auto& app = Vantor::instance();
    if (app.Frontend) app.Frontend->insertionGroup()->insert(_visual);
    _visual->isVisible = false;
}

// Repeats nothing if destroy() already ran. A virtual call from a destructor stops at this class,
// so an override in a derived screen is not reached from here.
Screen::~Screen() {
    destroy();
}

float Screen::contentWidth() {
    return Vantor::snapshotWidth;
}

std::string Screen::font(const std::string& role) {
    auto& app = Vantor::instance();
    if (!app.Frontend) return {};
    return app.Frontend->getFont(role).value_or("");
}

void Screen::createWidget(const std::string& type, WidgetParams params) {
    if (_destroyed) return;
    // Set before the widget is made, since postInit inserts the widget's visual into this screen's
    // group.
    params.screen = this;
    auto widget = WidgetRegistry::create(type, std::move(params));
    if (!widget) {
        platform::log("Frontend: unknown widget type \"" + type + "\" on screen \"" + _name + "\"");
        return;
    }
    // The raw pointer stays good when the vector grows, because only the owning pointers move. The
    // widget is already listed when postInit runs, so lookups by id can find it there.
    Widget* raw = widget.get();
    _widgets.push_back(std::move(widget));
    raw->postInit();
}

Widget* Screen::getWidget(const std::string& id) const {
    for (const auto& w : _widgets)
        if (w->getID() == id) return w.get();
    return nullptr;
}

std::vector<Widget*> Screen::getWidgets(const std::string& id) const {
    std::vector<Widget*> found;
    for (const auto& w : _widgets)
        if (w->getID() == id) found.push_back(w.get());
    return found;
}

Widget* Screen::getWidgetAt(float x, float y) const {
    // Walks backwards, so of two overlapping widgets the one created later wins. Hidden ones are
    // passed over and let the pointer through.
    for (auto it = _widgets.rbegin(); it != _widgets.rend(); ++it)
        if ((*it)->isVisible() && (*it)->isPositionInBounds(x, y)) return it->get();
    return nullptr;
}

float Screen::below(const std::string& id, float gap) const {
    Widget* w = getWidget(id);
    if (!w || !w->getVisual()) return gap;
    // Positions are centres here: a widget at y 100 with height 40 and a gap of 20 gives 100 + 20
    // + 20 = 140. When the widget or its visual is missing, the gap alone is returned.
    return w->getPosition().y + w->getHeight() / 2 + gap;
}

void Screen::show() {
    if (_destroyed) return;
    // Shows every widget, including one that was hidden singly with setVisibility before.
    for (const auto& w : _widgets) w->show();
    _visual->isVisible = true;
    _shown = true;
    Frontend::changed();
    EventBus::addListener("input", this, [this](Event& e) { return _input(e); });
}

void Screen::hide() {
    if (_destroyed) return;
    // Ends a drag in progress, so it does not resume when the screen is shown again.
    _kept = nullptr;
    for (const auto& w : _widgets) w->hide();
    _visual->isVisible = false;
    _shown = false;
    Frontend::changed();
    EventBus::removeListener("input", this);
}

void Screen::update(int dt) {
    if (_destroyed) return;
    // By index: an update may add widgets.
    for (std::size_t i = 0; i < _widgets.size(); ++i) _widgets[i]->update(dt);

    auto& app = Vantor::instance();
    Cursor* cursor = app.Frontend ? app.Frontend->getCursor() : nullptr;
    std::optional<platform::Point> at = cursor ? cursor->getPosition() : std::nullopt;
    // The mouse's own position serves when there is no menu cursor or it has no position yet.
    if (!at && app.Mouse) at = app.Mouse->getPosition();
    Widget* widget = at ? getWidgetAt(at->x, at->y) : nullptr;
    const bool mobile = onPhoneOrTablet();
    const bool held = app.Mouse && app.Mouse->isButtonPressed(Mouse::Button::Primary);
    if (!held) _kept = nullptr;
    if (widget) {
        if (!mobile) {
            // The old highlight is cleared before the new one is set, so moving from one widget to
            // its neighbour leaves just one lit.
            if (_focus && _focus != widget) _focus->unhighlight();
            widget->highlight();
        }
        if (held) {
            // A slider being dragged keeps the holds when the pointer strays onto something else.
            if (!_kept || _kept == widget)
                widget->onHold(*at);
            else
                _kept->onHoldOutside(*at);
        }
        // A hold callback may have destroyed the screen, and the pointers must not be set again
        // after that.
        if (_destroyed) return;
        // On phones and tablets hovering picks nothing: _primary is left for _input to choose when
        // a touch arrives.
        if (!mobile) {
            _focus = widget;
            _primary = widget;
        }
    } else {
        // held is true only with a mouse present, so the position was filled in above and can be
        // dereferenced.
        if (_kept && held) _kept->onHoldOutside(*at);
        if (_destroyed) return;
        if (_focus) {
            if (!mobile) _focus->unhighlight();
            _focus = nullptr;
        }
        // With the pointer over no widget, a release reaches nobody unless a widget keeps the
        // pointer.
        _primary = nullptr;
    }
}

// Returns false on every path, whether or not a widget took the event. A plain screen stands aside
// while a popup is open, although it is still shown and listening.
bool Screen::_input(const Event& event) {
    if (_destroyed || !_shown) return false;
    auto& app = Vantor::instance();
    Frontend* frontend = app.Frontend.get();
    if (!frontend || !frontend->isOpen()) return false;
    if (frontend->isPopupOpen() && !_isPopup) return false;
    if (event.phase != "buttonStateChange" || event.text("button") != Mouse::Button::Primary) return false;
    const std::string state = event.text("state");
    const platform::Point at = app.Mouse ? app.Mouse->getPosition() : platform::Point{};
    // A press belongs to the widget under the pointer now: the pointer may have jumped there in
    // this very frame (a tap, a touchpad click), after the last update picked what it hovered.
    if (state == Mouse::ButtonState::JustPressed ||
        (onPhoneOrTablet() && !_primary && state == Mouse::ButtonState::Pressed)) {
        _primary = getWidgetAt(at.x, at.y);
        _kept = _primary && _primary->keepsThePointer() ? _primary : nullptr;
        if (!onPhoneOrTablet()) {
            if (_focus && _focus != _primary) _focus->unhighlight();
            _focus = _primary;
        }
    }
    // A widget that keeps the pointer takes the release wherever the pointer is let go: a slider
    // dragged past its end onto a mute box leaves the box alone.
    Widget* widget = _kept ? _kept : _primary;
    if (!widget) return false;
    // A Pressed event counts as a press just for a widget not yet marked pressed. Widget::onPress
    // sets that mark, so repeated events do not press it again.
    if (state == Mouse::ButtonState::JustPressed ||
        (state == Mouse::ButtonState::Pressed && !widget->isPressed())) {
        widget->onPress(at);
        widget->highlight();
    } else if (state == Mouse::ButtonState::JustReleased) {
        // The release may close this popup or switch screens: nothing of ours is touched after
        // it unless we are still alive.
        // (the frontend keeps a closed popup alive until its next update).
        _primary = nullptr;
        _focus = nullptr;
        _kept = nullptr;
        widget->onRelease(at);
        if (_destroyed) return false;
        widget->unhighlight();
    }
    return false;
}

void Screen::destroy() {
    if (_destroyed) return;
    // Set first, so a call that comes back here during the teardown returns at once. The widgets
    // are destroyed but stay in _widgets, which keeps the pointer that _input holds across
    // onRelease valid until the screen itself is deleted.
    _destroyed = true;
    EventBus::removeAll(this);
    for (auto it = _widgets.rbegin(); it != _widgets.rend(); ++it) (*it)->destroy();
    if (_visual) _visual->removeSelf();
}

}  // namespace vantor
