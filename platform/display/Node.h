#pragma once
// Retained display nodes. A node is drawn every frame while it is in the stage's tree and
// visible. Positions are in the parent's local space; anchors are centred, so (x, y) is where
// the node's centre sits (a group's local origin sits at (x, y)).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Colour.h"

namespace platform {

class Group;
class Mask;

struct Bounds {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    [[nodiscard]] float width() const { return xMax - xMin; }
    [[nodiscard]] float height() const { return yMax - yMin; }
};

struct Point {
    float x = 0, y = 0;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    float x = 0, y = 0;
    float rotation = 0;  // degrees, clockwise
    float xScale = 1, yScale = 1;
    float alpha = 1;
    bool isVisible = true;
    std::string name;  // for debugging and dumps

    [[nodiscard]] Group* parent() const { return _parent; }
    void removeSelf();
    void toFront();
    void toBack();

    // The node's own size in its local units before scaling (0 for groups).
    [[nodiscard]] virtual float width() const { return 0; }
    [[nodiscard]] virtual float height() const { return 0; }

    // Axis-aligned box of what the node draws, in content coordinates, after every ancestor's
    // transform. An empty group gives a zero box at its origin.
    [[nodiscard]] Bounds contentBounds() const;
    [[nodiscard]] Point localToContent(float lx, float ly) const;
    [[nodiscard]] Point contentToLocal(float cx, float cy) const;
    // Whether this node and every ancestor are visible and it is attached to the stage.
    [[nodiscard]] bool isOnStage() const;

    // Fill and stroke: used by shapes; the fill's colour tints images, sprites, texts and
    // snapshots.
    Paint fill;
    float strokeWidth = 0;
    Colour strokeColour{0, 0, 0, 1};
    void setFillColour(Colour c) { fill.kind = Paint::Kind::Colour; fill.colour = c; }

    // Fill effect by name ("filter.blurGaussian", "filter.vignetteMask", "filter.grayscale" or a
    // name given to Effect::define). Applies to nodes that draw a texture: images, sprites,
    // snapshots, image-filled shapes and texts. An unknown name is ignored with a console line.
    void setEffect(const std::string& effectName);
    void clearEffect();
    [[nodiscard]] const std::string& effect() const { return _effect; }
    // Parameters by name; unknown names are ignored. Values are clamped to the effect's range.
    void setEffectParam(const std::string& param, float value);
    [[nodiscard]] float effectParam(const std::string& param) const;

    // Image mask: white shows the node, black hides it. Scale per axis; negative mirrors.
    void setMask(std::shared_ptr<Mask> mask);
    [[nodiscard]] const std::shared_ptr<Mask>& mask() const { return _mask; }
    float maskX = 0, maskY = 0, maskScaleX = 1, maskScaleY = 1;

    // Renderer bookkeeping (internal).
    struct RenderState;
    [[nodiscard]] RenderState* renderState() const { return _render.get(); }

protected:
    Node();
    friend class Group;
    Group* _parent = nullptr;
    std::string _effect;
    std::map<std::string, float> _effectParams;
    std::shared_ptr<Mask> _mask;
    std::unique_ptr<RenderState> _render;
};

class Group : public Node {
public:
    static std::shared_ptr<Group> create();
    ~Group() override;

    // Appends (drawn last, on top). Inserting a node that has a parent moves it.
    void insert(const std::shared_ptr<Node>& child);
    void insert(std::size_t index, const std::shared_ptr<Node>& child);
    void remove(const std::shared_ptr<Node>& child);
    void removeAll();
    [[nodiscard]] const std::vector<std::shared_ptr<Node>>& children() const { return _children; }
    [[nodiscard]] std::size_t numChildren() const { return _children.size(); }

protected:
    Group() = default;
    friend class Node;
    std::vector<std::shared_ptr<Node>> _children;
};

// The root of everything drawn; its local space is content coordinates.
class Stage {
public:
    [[nodiscard]] static const std::shared_ptr<Group>& root();
    // Background colour shown behind the content and in the letterbox bars.
    static void setClearColour(Colour c);
    // Counters of the last rendered frame, for benchmarks and tests.
    struct FrameStats {
        int drawCalls = 0;
        int textRasterisations = 0;
        int textureUploads = 0;
        int nodesDrawn = 0;
        int snapshotsRedrawn = 0;  // snapshots whose texture was drawn again
        // False when nothing on the stage had changed and the last frame was shown again.
        bool drawn = false;
        int imageDecodes = 0;  // image files decoded for the frame (on its thread or by decodeSoon)
        // Times drawing into the screen was begun or taken up again after drawing elsewhere.
        int screenPasses = 0;
    };
    [[nodiscard]] static FrameStats lastFrameStats();
    // Renders the stage now, without presenting (the frame loop renders on its own). A stage
    // that has not changed since it was last rendered keeps its last picture and draws nothing.
    static void render();
    // With caching off every frame is drawn in full, every snapshot redrawn and none drawn
    // straight through: the reference that cached frames are checked against. On by default.
    static void setCaching(bool on);
    [[nodiscard]] static bool caching();
    // Whether `node`, as it stands on the stage, paints every pixel of the window opaquely: it
    // or one of its children is an opaque picture shown whole, at full opacity, unrotated,
    // unmasked and without an effect (nor any of these on the way up to the stage), whose box
    // covers the window. Whatever is drawn before it then cannot be seen.
    [[nodiscard]] static bool coversWindow(const Node& node);
};

}  // namespace platform
