/*
 * Turns one JSON entry into a display node and answers questions about its place, name and hit
 * box. The constructor stores the entry, builds the node from the first matching key, then applies
 * position, colours and stroke; that order matters because the last step works on `_visual`. An
 * entry that yields no node leaves `_visual` null, and the methods that need a node then do
 * nothing or return an empty result. Hit tests climb from the node towards the scene's content
 * group, mapping a box one level at a time.
 */
#include "vantor/game/content/Object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Runtime.h"
#include "platform/display/Effect.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/display/Text.h"
#include "vantor/game/content/Scene.h"
#include "vantor/lib/Maths.h"
#include "vantor/lib/Utils.h"

namespace vantor {

namespace {

constexpr const char* kDefaultFont = "vantor/fonts/Comfortaa-Regular.otf";

// Only a JSON true counts; 1 or "true" reads as false.
bool flag(const Json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

platform::Bounds unite(const platform::Bounds& a, const platform::Bounds& b) {
    return {std::min(a.xMin, b.xMin), std::min(a.yMin, b.yMin), std::max(a.xMax, b.xMax),
            std::max(a.yMax, b.yMax)};
}

// The node's box mapped through its own scale, rotation and position into its parent's space.
platform::Bounds transformed(const platform::Node& node, const platform::Bounds& box) {
    // Scales, then rotates, then moves the four corners and returns the upright box around them. A
    // 100 by 20 box on a node at (100, 0) turned by 90 degrees becomes x 90 to 110 and y -50 to
    // 50.
    const double radians = node.rotation * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const float xs[2] = {box.xMin, box.xMax}, ys[2] = {box.yMin, box.yMax};
    // Starts inside out, so the first corner united with it replaces all four edges.
    platform::Bounds out{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (float lx : xs) {
        for (float ly : ys) {
            const double sx = lx * node.xScale, sy = ly * node.yScale;
            const auto px = static_cast<float>(sx * c - sy * s + node.x);
            const auto py = static_cast<float>(sx * s + sy * c + node.y);
            out = unite(out, {px, py, px, py});
        }
    }
    return out;
}

// The node's box in its own local space, before its own transform.
platform::Bounds localBox(const platform::Node& node) {
    if (auto group = dynamic_cast<const platform::Group*>(&node)) {
        // Returns before the infinite starting box is used; mapping that one would multiply
        // infinity by zero and give NaN.
        if (group->numChildren() == 0) return {};
        platform::Bounds box{INFINITY, INFINITY, -INFINITY, -INFINITY};
        // Recurses through nested groups. Hidden children count too, as nothing here reads their
        // visibility.
        for (const auto& child : group->children()) box = unite(box, transformed(*child, localBox(*child)));
        return box;
    }
    if (auto line = dynamic_cast<const platform::LineNode*>(&node)) {
        if (line->points().empty()) return {};
        platform::Bounds box{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const auto& p : line->points()) box = unite(box, {p.x, p.y, p.x, p.y});
        return box;
    }
    // Other nodes are taken as centred on their origin: 200 by 100 gives x -100 to 100 and y -50
    // to 50.
    const float w = node.width(), h = node.height();
    return {-w / 2, -h / 2, w / 2, h / 2};
}

platform::TextAlign alignFrom(const std::optional<std::string>& align) {
    // An absent or unknown value matches neither test and falls through to Left.
    if (align == "center" || align == "centre") return platform::TextAlign::Center;
    if (align == "right") return platform::TextAlign::Right;
    return platform::TextAlign::Left;
}

// A filter is named as the platform registered it ("filter.crt", "filter.blurGaussian") or by
// the game's own name for it ("crt").
std::string filterName(const std::string& name) {
    // The prefix is added only when the plain name is not defined and the prefixed one is. A name
    // unknown in both forms comes back unchanged.
    const std::string registered = "filter." + name;
    if (!platform::Effect::isDefined(name) && platform::Effect::isDefined(registered)) return registered;
    return name;
}

}  // namespace

// An entry that is not an object becomes an empty one, so later key lookups on `params` stay valid
// and simply find nothing.
Object::Object(Json entry, Scene* owner, const std::shared_ptr<platform::Group>& parent)
    : params(entry.is_object() ? std::move(entry) : Json::object()), scene(owner) {
    _id = Utils::textOf(params, "id");
    _createVisual(parent);
    _applyCommonProperties();
}

Object::~Object() {
    destroy();
}

std::optional<float> Object::number(const Json& entry, const char* key) {
    if (!entry.is_object()) return std::nullopt;
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number()) return std::nullopt;
    return it->get<float>();
}

std::optional<platform::Colour> Object::parseColour(const Json& value) {
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) return std::nullopt;
    // Types are checked before the conversions below, since get<float> throws on a non-number. The
    // range of the components is not checked.
    for (const auto& component : value)
        if (!component.is_number()) return std::nullopt;
    platform::Colour colour{value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                            value.size() == 4 ? value[3].get<float>() : 1.0f};
    return colour;
}

std::optional<std::vector<platform::Point>> Object::parseVertices(const Json& value) {
    // Six numbers make the three points a polygon needs, and the even length lets the loop read `i
    // + 1` without passing the end.
    if (!value.is_array() || value.size() < 6 || value.size() % 2 != 0) return std::nullopt;
    std::vector<platform::Point> points;
    for (std::size_t i = 0; i < value.size(); i += 2) {
        if (!value[i].is_number() || !value[i + 1].is_number()) return std::nullopt;
        points.push_back({value[i].get<float>(), value[i + 1].get<float>()});
    }
    return points;
}

std::string Object::_stripMarks(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '|') out.push_back(c);
    return out;
}

void Object::_createVisual(const std::shared_ptr<platform::Group>& parent) {
    auto width = number(params, "width");
    auto height = number(params, "height");
    const std::string where = scene ? " in scene \"" + scene->getName() + "\"" : std::string();

    // The first rule that applies decides the kind of node.
    if (flag(params, "isSnapshot")) {
        auto snapshot = platform::SnapshotNode::create(width.value_or(0), height.value_or(0));
        // Records which snapshot owns the inner group, so that _boxInScene can climb out of it
        // later.
        if (scene) scene->registerSnapshotGroup(snapshot->group().get(), snapshot.get());
        auto filter = params.find("filter");
        if (filter != params.end()) {
            if (filter->is_string()) {
                snapshot->setEffect(filterName(filter->get<std::string>()));
            } else if (filter->is_object() && filter->contains("name") && (*filter)["name"].is_string()) {
                // Besides "name", each numeric key of the filter object is passed on as an effect
                // parameter under its own key; other values are skipped.
                snapshot->setEffect(filterName((*filter)["name"].get<std::string>()));
                for (auto it = filter->begin(); it != filter->end(); ++it)
                    if (it.key() != "name" && it->is_number())
                        snapshot->setEffectParam(it.key(), it->get<float>());
            }
        }
        _visual = snapshot;
    } else if (flag(params, "isGroup")) {
        _visual = platform::Group::create();
    } else if (auto path = Utils::textOf(params, "path")) {
        // Only the missing side is filled in, without keeping proportions: "width" 50 on a 200 by
        // 100 picture gives 50 by 100.
        if (!width || !height) {
            float w = 0, h = 0;
            if (platform::ImageNode::naturalSize(*path, platform::Directory::Resource, w, h)) {
                // Measured once and kept, so later readers of the entry see the size.
                if (!width) params["width"] = w, width = w;
                if (!height) params["height"] = h, height = h;
            }
        }
        if (width && height)
            _visual = platform::ImageNode::create(*path, *width, *height, platform::Directory::Resource);
        // Also reached when the picture could not be measured, since creation is then skipped. The
        // element stays without a node and does not fall back to a rectangle.
        if (!_visual) platform::log("File error: image \"" + *path + "\" cannot be loaded" + where);
    } else if (width && height) {
        // Comes before the radius, vertices and text rules, so a text entry with both sizes
        // becomes a rectangle. With "width" alone it reaches the text rule, which passes the width
        // to the text node.
        _visual = platform::RectNode::create(*width, *height);
    } else if (auto radius = number(params, "radius")) {
        _visual = platform::CircleNode::create(*radius);
    } else if (params.contains("vertices")) {
        if (auto points = parseVertices(params["vertices"]))
            _visual = platform::PolygonNode::create(std::move(*points));
        else
            platform::log("Scene error: \"vertices\" of an element" + where + " is not a list of points");
    } else if (auto shown = Utils::textOf(params, "text")) {
        platform::TextNode::Params options;
        options.text = _stripMarks(*shown);
        options.font = Utils::textOf(params, "font").value_or(kDefaultFont);
        options.fontSize = number(params, "fontSize").value_or(options.fontSize);
        options.width = width.value_or(0);
        options.align = alignFrom(Utils::textOf(params, "align"));
        _visual = platform::TextNode::create(options);
    }

    // Without a parent the node exists but is in no group.
    if (_visual && parent) parent->insert(_visual);
}

void Object::_applyCommonProperties() {
    if (!_visual) return;
    _visual->x = number(params, "x").value_or(0);
    _visual->y = number(params, "y").value_or(0);
    _visual->alpha = number(params, "alpha").value_or(1);
    _visual->rotation = number(params, "rotation").value_or(0);
    if (params.contains("fillColour")) {
        // An invalid colour is logged and the node keeps the fill it was created with.
        if (auto colour = parseColour(params["fillColour"]))
            _visual->setFillColour(*colour);
        else
            platform::log("Scene error: \"fillColour\" " + params["fillColour"].dump() + " is not a colour");
    }
    _visual->strokeWidth = number(params, "strokeWidth").value_or(0);
    if (params.contains("strokeColour")) {
        if (auto colour = parseColour(params["strokeColour"]))
            _visual->strokeColour = *colour;
        else
            platform::log("Scene error: \"strokeColour\" " + params["strokeColour"].dump() +
                          " is not a colour");
    }
}

void Object::setVisibility(bool visible) {
    if (!_visual) return;
    _visual->isVisible = visible;
    if (_bounds) _bounds->isVisible = visible;
}

std::optional<bool> Object::isVisible() const {
    if (!_visual) return std::nullopt;
    return _visual->isVisible;
}

void Object::setAlpha(std::optional<float> alpha) {
    if (_visual && alpha) _visual->alpha = *alpha;
}

std::string Object::getName() const {
    // A run-time name wins even when it is empty text.
    if (_name) return *_name;
    if (auto name = Utils::textOf(params, "name")) return *name;
    return _id.value_or(std::string());
}

std::shared_ptr<platform::Group> Object::childGroup() const {
    if (auto snapshot = std::dynamic_pointer_cast<platform::SnapshotNode>(_visual)) return snapshot->group();
    return std::dynamic_pointer_cast<platform::Group>(_visual);
}

platform::Point Object::getPosition() const {
    if (!_visual) return {};
    return {_visual->x, _visual->y};
}

platform::Bounds Object::_boxInScene(const platform::Node& node) const {
    // The climb stops below this group, so its own position and scale are not part of the result.
    // Without a scene it runs to the topmost node and includes that node's transform.
    const platform::Node* root = scene ? scene->contentGroup().get() : nullptr;
    platform::Bounds box = localBox(node);
    const platform::Node* n = &node;
    for (;;) {
        // Each pass takes the box from a node's own space to its parent's: -5 to 5 on a node at x
        // 10 becomes 5 to 15, and a group at x 100 makes that 105 to 115.
        box = transformed(*n, box);
        const platform::Node* up = n->parent();
        // A snapshot's inner group has no parent of its own; carry on from the snapshot.
        if (!up && scene) up = scene->snapshotOwnerOf(n);
        if (!up || up == root) break;
        n = up;
    }
    return box;
}

std::optional<platform::Bounds> Object::hitBox() const {
    // A separate hit area replaces the display node here; the two boxes are not combined.
    const auto& node = _bounds ? _bounds : _visual;
    if (!node) return std::nullopt;
    return _boxInScene(*node);
}

bool Object::isPositionInBounds(float x, float y) const {
    auto box = hitBox();
    // Visibility is not considered, so a hidden element can still be hit.
    return box && Maths::pointInRectangle(x, y, *box);
}

void Object::setText(const std::string& value) {
    // The cast gives null for other kinds of node. `params` keeps the old text, so an element
    // rebuilt from the entry shows that again.
    if (auto node = std::dynamic_pointer_cast<platform::TextNode>(_visual)) node->setText(_stripMarks(value));
}

void Object::update(int) {
    // A snapshot element needs nothing here: it redraws by itself when what it shows changes.
}

void Object::destroy() {
    if (_destroyed) return;
    // Set first, so the destructor's call after an explicit destroy does nothing. The node
    // pointers stay set, and getVisual still returns the detached node.
    _destroyed = true;
    if (_bounds) _bounds->removeSelf();
    if (_visual) {
        _visual->removeSelf();
        // Kept a frame longer with its scene, but without its pictures (see Scene::destroy).
        platform::releasePictures(*_visual);
    }
}

}  // namespace vantor
