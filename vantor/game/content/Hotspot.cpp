/*
 * Adds press state, action lists, event announcements and an optional separate hit area to a scene
 * element. The base constructor builds and styles the display node first; this one then restyles
 * it and may place a second node for the hit area. onPress, onHold and onRelease share `_pressed`,
 * and they check `_destroyed` because the actions they run can tear the hotspot down. An "input"
 * listener switches the simulator outline and lasts until destroy.
 */
#include "vantor/game/content/Hotspot.h"

#include "platform/display/Shapes.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/content/Scene.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Keyboard.h"

namespace vantor {

namespace {

constexpr platform::Colour kTransparent{0, 0, 0, 0};
constexpr platform::Colour kOutline{0, 1, 0, 1};

}  // namespace

Hotspot::Hotspot(Json entry, Scene* owner, const std::shared_ptr<platform::Group>& parent)
    : Object(std::move(entry), owner, parent) {
    const float outline = _simulatorOutlineWidth();
    if (_visual && !params.contains("path")) {
        // An area without a picture: invisible, but outlined in the simulator's "z" view.
        _visual->setFillColour(kTransparent);
        // Replaces the stroke the base constructor took from the entry. The fill was replaced too,
        // so a valid "fillColour" is put back below.
        _visual->strokeColour = kOutline;
        _visual->strokeWidth = outline;
        if (params.contains("fillColour"))
            if (auto colour = parseColour(params["fillColour"])) _visual->setFillColour(*colour);
    }

    // The first complete shape wins: width with height, then radius, then vertices.
    auto bounds = params.find("bounds");
    if (bounds != params.end() && bounds->is_object()) {
        auto width = number(*bounds, "width"), height = number(*bounds, "height");
        auto radius = number(*bounds, "radius");
        if (width && height)
            _bounds = platform::RectNode::create(*width, *height);
        else if (radius)
            _bounds = platform::CircleNode::create(*radius);
        else if (bounds->contains("vertices"))
            if (auto points = parseVertices((*bounds)["vertices"]))
                _bounds = platform::PolygonNode::create(*points);
        if (_bounds) {
            // The "bounds" position is an offset from the hotspot's own: x 100 with a bounds x of
            // -20 puts the hit area at 80.
            const float x = number(params, "x").value_or(0), y = number(params, "y").value_or(0);
            _bounds->x = x + number(*bounds, "x").value_or(0);
            _bounds->y = y + number(*bounds, "y").value_or(0);
            _bounds->setFillColour(kTransparent);
            _bounds->strokeColour = kOutline;
            _bounds->strokeWidth = outline;
            // The hit area carries the outline from here on, as it does in _input.
            if (_visual) _visual->strokeWidth = 0;
            // The hit area sits beside the hotspot, in the same parent group.
            auto group = _visual && _visual->parent() ? _visual->parent() : nullptr;
            if (group) {
                group->insert(_bounds);
            } else if (parent) {
                parent->insert(_bounds);
            }
            if (_visual && !_visual->isVisible) _bounds->isVisible = false;
        }
    }

    EventBus::addListener("input", this, [this](Event& event) { return _input(event); });
}

Hotspot::~Hotspot() {
    // Must happen in this destructor: the call in ~Object reaches only Object::destroy, which
    // would leave the listener registered with a dangling `this`.
    Hotspot::destroy();
}

float Hotspot::_simulatorOutlineWidth() {
    auto& app = Vantor::instance();
    if (!app.Device || !app.Device->isSimulator() || !app.Keyboard) return 0;
    return app.Keyboard->isKeyDown("z") ? 1.0f : 0.0f;
}

void Hotspot::_performActions(const char* key) {
    auto it = params.find(key);
    if (it == params.end() || !it->is_array()) return;
    auto& app = Vantor::instance();
    if (!app.SceneManager) return;
    // A copy: an action may rebuild the scene that owns this entry.
    const Json actions = *it;
    // The loop uses only the copy and `app`, so the remaining actions still run after one of them
    // destroys this hotspot.
    for (const auto& action : actions) app.performAction(action);
}

void Hotspot::_announce(const char* phase) {
    Event event("hotspot", phase, {{"id", getID() ? Json(*getID()) : Json()}});
    // Without an id, listeners find no "id" field instead of a null one.
    if (!getID()) event.fields.erase("id");
    event.withRef<Hotspot>("hotspot", this);
    EventBus::dispatch(event);
}

void Hotspot::onPress() {
    if (_destroyed) return;
    // A repeated call before the release skips the actions but still announces "pressed".
    if (!_pressed) _performActions("onPress");
    if (_destroyed) return;
    _pressed = true;
    _announce("pressed");
}

void Hotspot::onHold() {
    if (_destroyed) return;
    if (_pressed) _performActions("onHold");
    if (_destroyed) return;
    _announce("held");
}

void Hotspot::onRelease() {
    // A hotspot destroyed while pressed sends no release.
    if (_destroyed || !_pressed) return;
    // Cleared before the announcement, so listeners already see isPressed() as false.
    _pressed = false;
    _announce("released");
}

bool Hotspot::_input(const Event& event) {
    if (_destroyed || Vantor::instance().inputBlocked()) return false;
    if (event.phase != "buttonStateChange" || event.text("type") != "keyboard" || event.text("button") != "z")
        return false;
    auto& app = Vantor::instance();
    if (!app.Device || !app.Device->isSimulator()) return false;
    // Any state other than "pressed" removes the outline.
    const float width = event.text("state") == "pressed" ? 1.0f : 0.0f;
    if (_bounds)
        _bounds->strokeWidth = width;
    else if (_visual)
        _visual->strokeWidth = width;
    return false;
}

void Hotspot::destroy() {
    // Object::destroy sets the flag, so a second call stops here.
    if (_destroyed) return;
    EventBus::removeAll(this);
    Object::destroy();
}

}  // namespace vantor
