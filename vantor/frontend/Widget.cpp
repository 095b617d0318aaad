/*
 * The base that menu widgets build on: it reads their settings from a JSON object, places their
 * visual and tracks whether they are highlighted, pressed or held. The owning screen calls
 * postInit once after creation, then highlight, onPress, onHold and onRelease as the pointer
 * moves, and the last three pass the event on to the callbacks in the params. Changes of look are
 * reported through Frontend::changed, without which the layer would not be redrawn. Settings that
 * are missing or of the wrong type fall back to a default instead of failing.
 */
#include "vantor/frontend/Widget.h"

#include "platform/core/Window.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/Screen.h"
#include "vantor/lib/Maths.h"

namespace vantor {

Widget::Widget(WidgetParams params) : _params(std::move(params)) {
    // Anything but an object, null included, becomes an empty one, so every lookup by key simply
    // finds nothing and takes its default.
    if (!_params.values.is_object()) _params.values = Json::object();
}

Widget::~Widget() = default;

void Widget::postInit() {
    // The visual has to exist by now to be inserted and placed. A widget without one stays valid
    // but counts as invisible and is never hit.
    if (!_visual) return;
    if (_params.screen && _params.screen->getVisual()) _params.screen->getVisual()->insert(_visual);
    _visual->x = number("x", 0);
    _visual->y = number("y", 0);
    _visual->xScale = number("xScale", 1);
    _visual->yScale = number("yScale", 1);
}

void Widget::_changed() {
    Frontend::changed();
}

void Widget::highlight() {
    // Screen::update calls this on every update while the pointer rests on the widget. Reporting
    // just the real change keeps a still menu from being redrawn each time.
    if (!_highlighted) _changed();
    _highlighted = true;
}

void Widget::unhighlight() {
    if (_highlighted) _changed();
    _highlighted = false;
}

void Widget::show() {
    if (_visual) _visual->isVisible = true;
    _changed();
}

void Widget::hide() {
    if (_visual) _visual->isVisible = false;
    _changed();
}

void Widget::setVisibility(bool visible) {
    visible ? show() : hide();
}

bool Widget::isVisible() const {
    return _visual && _visual->isVisible;
}

void Widget::setAlpha(std::optional<float> alpha) {
    // No value leaves the current alpha as it is.
    if (alpha && _visual) _visual->alpha = *alpha;
    _changed();
}

void Widget::toFront() {
    _changed();
    if (_visual) _visual->toFront();
}

void Widget::toBack() {
    _changed();
    if (_visual) _visual->toBack();
}

void Widget::onPress(WidgetAt at) {
    _pressed = true;
    if (_params.onPress) _params.onPress(getID(), at);
}

void Widget::onHold(WidgetAt at) {
    _held = true;
    if (_params.onHold) _params.onHold(getID(), at);
}

void Widget::onRelease(WidgetAt at) {
    _pressed = false;
    _held = false;
    // The callback may destroy the screen this widget belongs to (a popup closing itself): keep
    // a copy of what is needed, and touch nothing of ours after a destroy.
    auto callback = _params.onRelease;
    if (callback) callback(getID(), at);
    // A callback that destroyed the widget has already detached its visual, so the highlight is
    // left alone then.
    if (!_destroyed) unhighlight();
}

std::string Widget::getID() const {
    return text("id");
}

std::string Widget::getName() const {
    // A name set on the widget wins over the "name" value, and the id stands in when neither
    // exists.
    if (_name) return *_name;
    if (auto it = _params.values.find("name"); it != _params.values.end() && it->is_string())
        return it->get<std::string>();
    return getID();
}

platform::Point Widget::getPosition() const {
    if (!_visual) return {};
    return {_visual->x, _visual->y};
}

float Widget::getHeight() const {
    return _visual ? _visual->contentBounds().height() : 0;
}

// The middle of what is drawn, in the parent's coordinates. It differs from getPosition when the
// drawing is not centred on the visual's origin: bounds from x 100 to 180 give 140 in content
// coordinates, which is then converted back.
platform::Point Widget::getCentre() const {
    if (!_visual || !_visual->parent()) return getPosition();
    const platform::Bounds box = _visual->contentBounds();
    return _visual->parent()->contentToLocal((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2);
}

bool Widget::isPositionInBounds(float x, float y) const {
    if (!_visual || !_visual->parent()) return false;
    // The point comes in the parent's coordinates while the bounds are in content coordinates, so
    // it is converted before the two are compared.
    const platform::Point at = _visual->parent()->localToContent(x, y);
    const platform::Bounds box = _visual->contentBounds();
    return Maths::pointInRectangle(at.x, at.y, box);
}

void Widget::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    if (_visual) _visual->removeSelf();
}

float Widget::number(const char* key, float fallback) const {
    return optionalNumber(key).value_or(fallback);
}

std::optional<float> Widget::optionalNumber(const char* key) const {
    auto it = _params.values.find(key);
    // A number written as a string, such as "12", counts as missing.
    if (it == _params.values.end() || !it->is_number()) return std::nullopt;
    return it->get<float>();
}

std::string Widget::text(const char* key, const std::string& fallback) const {
    auto it = _params.values.find(key);
    if (it == _params.values.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

bool Widget::flag(const char* key, bool fallback) const {
    auto it = _params.values.find(key);
    if (it == _params.values.end() || !it->is_boolean()) return fallback;
    return it->get<bool>();
}

std::optional<platform::Colour> Widget::colour(const char* key) const {
    auto it = _params.values.find(key);
    // Needs at least three numbers. [1, 0.5, 0] gets alpha 1, a fourth entry replaces that alpha,
    // and later entries are ignored. A non-number among the first four gives no colour at all.
    if (it == _params.values.end() || !it->is_array() || it->size() < 3) return std::nullopt;
    float c[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < 4 && i < it->size(); ++i) {
        if (!(*it)[i].is_number()) return std::nullopt;
        c[i] = (*it)[i].get<float>();
    }
    return platform::Colour{c[0], c[1], c[2], c[3]};
}

platform::TextNode::Params Widget::textParams() const {
    platform::TextNode::Params p;
    p.text = text("text");
    p.font = Frontend::fontFile(text("font"));
    p.fontSize = number("fontSize", 12);
    p.width = number("width", 0);
    const std::string align = text("align", "left");
    // Any text other than "center" or "right" ends up as left.
    p.align = align == "center" ? platform::TextAlign::Center
              : align == "right" ? platform::TextAlign::Right
                                 : platform::TextAlign::Left;
    return p;
}

// The x shift that puts the aligned edge of an unwrapped, centred node on the widget's origin: a
// text 80 wide moves by 40 for "left" and by -40 for "right". Wrapped text needs no shift, as its
// alignment works inside the given width. The default here is "center", unlike in textParams.
float Widget::textOffset(const platform::TextNode* node) const {
    if (!node || number("width", 0) > 0) return 0;
    const std::string align = text("align", "center");
    if (align == "left") return node->width() / 2;
    if (align == "right") return -node->width() / 2;
    return 0;
}

void Widget::playPressSound() {
    AudioManager::play("hud-pressButton", 0.25);
}

}  // namespace vantor
