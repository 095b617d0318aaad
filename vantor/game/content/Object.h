#pragma once
// One element of a scene, built from its entry in "scene.json": the background, a piece of
// scenery or a hotspot. The entry stays with the element as `params`; the kind of display
// node follows from its keys (see _createVisual).

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/display/Colour.h"
#include "platform/display/Node.h"

namespace vantor {

using Json = nlohmann::json;

class Scene;

class Object {
public:
    // `parent` is the group the display node goes into (the scene's, or a parent element's).
    Object(Json params, Scene* scene, const std::shared_ptr<platform::Group>& parent);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Json params;
    Scene* scene = nullptr;

    void hide() { setVisibility(false); }
    void show() { setVisibility(true); }
    // The display node and the hit-area node; nothing without a display node.
    void setVisibility(bool visible);
    // The display node's own flag (not its alpha, not its parents); nothing without one.
    [[nodiscard]] std::optional<bool> isVisible() const;
    void setAlpha(std::optional<float> alpha);

    [[nodiscard]] const std::optional<std::string>& getID() const { return _id; }
    [[nodiscard]] bool hasID(const std::string& id) const { return _id && *_id == id; }
    // The run-time name, else "name", else the id (empty text without any).
    [[nodiscard]] std::string getName() const;
    void setName(std::string name) { _name = std::move(name); }

    [[nodiscard]] const std::shared_ptr<platform::Node>& getVisual() const { return _visual; }
    // The separate hit area of a hotspot with "bounds", or null.
    [[nodiscard]] const std::shared_ptr<platform::Node>& getBounds() const { return _bounds; }
    // Where children of this element go: a snapshot's inner group or the group itself; null
    // for every other kind of node.
    [[nodiscard]] std::shared_ptr<platform::Group> childGroup() const;

    [[nodiscard]] platform::Point getPosition() const;
    // Inside the axis-aligned box of the hit area (or of the display node), edges included, in
    // centred coordinates. Rotated nodes, circles and polygons are hit over their whole box.
    [[nodiscard]] bool isPositionInBounds(float x, float y) const;
    // The box isPositionInBounds uses; nothing without a node.
    [[nodiscard]] std::optional<platform::Bounds> hitBox() const;
    // Replaces the text of a text element; nothing for other kinds.
    void setText(const std::string& text);

    // Per frame. A snapshot element redraws by itself when what it shows changes.
    virtual void update(int dt);
    // Removes the display node (and the hit area). Safe to call twice.
    virtual void destroy();
    [[nodiscard]] bool isDestroyed() const { return _destroyed; }

    // A colour entry: [r, g, b] or [r, g, b, a], components 0 to 1, a defaulting to 1.
    [[nodiscard]] static std::optional<platform::Colour> parseColour(const Json& value);
    // The entry's number at `key`, or nothing when it is absent or not a number.
    [[nodiscard]] static std::optional<float> number(const Json& entry, const char* key);
    // Flat [x1, y1, x2, y2, ...] into points; nothing for fewer than three points or a
    // non-number.
    [[nodiscard]] static std::optional<std::vector<platform::Point>> parseVertices(const Json& value);

protected:
    void _createVisual(const std::shared_ptr<platform::Group>& parent);
    void _applyCommonProperties();
    // The node's box in the scene's coordinates (centred), through parent elements and
    // snapshot groups alike.
    [[nodiscard]] platform::Bounds _boxInScene(const platform::Node& node) const;
    // Text with every "|" removed.
    [[nodiscard]] static std::string _stripMarks(const std::string& text);

    std::shared_ptr<platform::Node> _visual;
    std::shared_ptr<platform::Node> _bounds;
    std::optional<std::string> _id;
    std::optional<std::string> _name;
    bool _destroyed = false;
};

}  // namespace vantor
