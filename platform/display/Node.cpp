/*
 * Keeps the display tree and answers where its nodes sit. A group owns its children through shared
 * pointers and a child points back with a raw one, so insertion and removal change both sides
 * together. Transforms and bounds are worked out at each call by walking the tree; none are stored
 * here. The parent chain ends at a snapshot's inner group: the visibility and cycle checks carry
 * on through the owner kept in the render state, while transforms stop there, leaving results in
 * the snapshot's space.
 */
#include "platform/display/Node.h"

#include <algorithm>
#include <optional>

#include "platform/core/Runtime.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/render/Affine.h"
#include "platform/render/EffectRegistry.h"
#include "platform/render/RenderState.h"

namespace platform {

namespace {

struct Box {
    float xMin, yMin, xMax, yMax;
};

// Grows the union in place; an unset one takes the first box whole, so a zero box never drags the
// result towards the origin.
void include(std::optional<Bounds>& out, const Bounds& b) {
    if (!out) {
        out = b;
        return;
    }
    out->xMin = std::min(out->xMin, b.xMin);
    out->yMin = std::min(out->yMin, b.yMin);
    out->xMax = std::max(out->xMax, b.xMax);
    out->yMax = std::max(out->yMax, b.yMax);
}

// All four corners are mapped because rotation can make any of them the extreme: a 2 by 2 square
// turned 45 degrees gives a box about 2.83 wide.
Bounds transformed(const detail::Affine& m, const Box& box) {
    Point p[4] = {m.apply(box.xMin, box.yMin), m.apply(box.xMax, box.yMin), m.apply(box.xMax, box.yMax),
                  m.apply(box.xMin, box.yMax)};
    Bounds b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const auto& q : p) {
        b.xMin = std::min(b.xMin, q.x);
        b.yMin = std::min(b.yMin, q.y);
        b.xMax = std::max(b.xMax, q.x);
        b.yMax = std::max(b.yMax, q.y);
    }
    return b;
}

// Needs at least one point; the caller turns away an empty line first.
Box pointsBox(const std::vector<Point>& points, float pad) {
    Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const auto& p : points) {
        box.xMin = std::min(box.xMin, p.x);
        box.yMin = std::min(box.yMin, p.y);
        box.xMax = std::max(box.xMax, p.x);
        box.yMax = std::max(box.yMax, p.y);
    }
    return Box{box.xMin - pad, box.yMin - pad, box.xMax + pad, box.yMax + pad};
}

// What the node draws, in the space `m` maps its local space to; nothing for an empty group.
std::optional<Bounds> drawnBounds(const Node& node, const detail::Affine& m) {
    using detail::NodeKind;
    // Recurses through visible children, extending the matrix at each level. The visibility of the
    // node first asked about is not looked at, so a hidden node still has bounds.
    switch (detail::kindOf(node)) {
        case NodeKind::Group: {
            std::optional<Bounds> out;
            for (const auto& child : static_cast<const Group&>(node).children()) {
                if (!child->isVisible) continue;
                auto b = drawnBounds(*child, m * detail::Affine::forNode(*child));
                if (b) include(out, *b);
            }
            return out;
        }
        case NodeKind::Line: {
            const auto& points = static_cast<const LineNode&>(node).points();
            if (points.empty()) return std::nullopt;
            return transformed(m, pointsBox(points, node.strokeWidth / 2));
        }
        case NodeKind::Rect:
        case NodeKind::Circle:
        case NodeKind::Polygon: {
            // Half the stroke lies outside the outline: width 100 with stroke 4 reaches 52 either
            // side of the centre.
            float hw = node.width() / 2 + node.strokeWidth / 2, hh = node.height() / 2 + node.strokeWidth / 2;
            return transformed(m, Box{-hw, -hh, hw, hh});
        }
        default: {
            float hw = node.width() / 2, hh = node.height() / 2;
            return transformed(m, Box{-hw, -hh, hw, hh});
        }
    }
}

}  // namespace

namespace detail {

Affine worldTransform(const Node& node) {
    return parentTransform(node) * Affine::forNode(node);
}

Affine parentTransform(const Node& node) {
    Affine m;
    // Each ancestor is multiplied on the left as the walk climbs, so the nearest parent applies
    // first and the outermost last.
    for (const Group* p = node.parent(); p; p = p->parent()) m = Affine::forNode(*p) * m;
    return m;
}

}  // namespace detail

Node::Node() : _render(std::make_unique<RenderState>()) {}

// Defined here because destroying the unique_ptr needs the full RenderState type, which the header
// only declares.
Node::~Node() = default;

void Node::removeSelf() {
    // The temporary shared pointer keeps this node alive while the group drops its own reference.
    if (_parent) _parent->remove(shared_from_this());
}

void Node::toFront() {
    if (!_parent) return;
    auto& c = _parent->_children;
    auto it = std::find_if(c.begin(), c.end(), [this](const auto& n) { return n.get() == this; });
    // Later children draw on top. Rotating keeps the others in order: B to the front of A B C D
    // gives A C D B.
    if (it != c.end()) std::rotate(it, it + 1, c.end());
}

void Node::toBack() {
    if (!_parent) return;
    auto& c = _parent->_children;
    auto it = std::find_if(c.begin(), c.end(), [this](const auto& n) { return n.get() == this; });
    // The mirror move: C to the back of A B C D gives C A B D.
    if (it != c.end()) std::rotate(c.begin(), it, it + 1);
}

Bounds Node::contentBounds() const {
    auto m = detail::worldTransform(*this);
    auto b = drawnBounds(*this, m);
    if (b) return *b;
    // Reached when nothing is drawn, as for a group with only hidden children.
    Point origin = m.apply(0, 0);
    return Bounds{origin.x, origin.y, origin.x, origin.y};
}

Point Node::localToContent(float lx, float ly) const {
    return detail::worldTransform(*this).apply(lx, ly);
}

Point Node::contentToLocal(float cx, float cy) const {
    return detail::worldTransform(*this).inverse().apply(cx, cy);
}

bool Node::isOnStage() const {
    const Node* n = this;
    std::shared_ptr<const Node> owner;  // keeps a snapshot alive while we look through it
    while (n) {
        if (!n->isVisible) return false;
        if (n == Stage::root().get()) return true;
        const Node* up = n->_parent;
        // A snapshot's inner group is shown by the snapshot, not by a parent group.
        if (!up && n->_render) {
            owner = n->_render->snapshotOwner.lock();
            // An expired owner yields null, which ends the loop as not on stage.
            up = owner.get();
        }
        n = up;
    }
    return false;
}

void Node::setEffect(const std::string& effectName) {
    if (effectName.empty()) {
        clearEffect();
        return;
    }
    if (!detail::findEffect(effectName)) {
        log("Unknown effect \"" + effectName + "\": ignored");
        return;
    }
    // Naming the current effect again keeps its parameters; another effect starts from its
    // defaults.
    if (effectName != _effect) _effectParams.clear();
    _effect = effectName;
}

void Node::clearEffect() {
    _effect.clear();
    _effectParams.clear();
}

void Node::setEffectParam(const std::string& param, float value) {
    auto* effect = _effect.empty() ? nullptr : detail::findEffect(_effect);
    if (!effect) return;
    for (const auto& p : effect->params) {
        if (p.name != param) continue;
        // std::clamp needs its low bound first, and an effect may declare its range reversed: with
        // 10 to 0, a value of 12 is stored as 10.
        float lo = std::min(p.minimum, p.maximum), hi = std::max(p.minimum, p.maximum);
        _effectParams[param] = std::clamp(value, lo, hi);
        return;
    }
}

float Node::effectParam(const std::string& param) const {
    // A value set earlier wins, then the effect's declared default, then 0 for an unknown name or
    // no effect.
    auto it = _effectParams.find(param);
    if (it != _effectParams.end()) return it->second;
    auto* effect = _effect.empty() ? nullptr : detail::findEffect(_effect);
    if (!effect) return 0;
    for (const auto& p : effect->params)
        if (p.name == param) return p.defaultValue;
    return 0;
}

void Node::setMask(std::shared_ptr<Mask> mask) {
    _mask = std::move(mask);
}

std::shared_ptr<Group> Group::create() {
    return std::shared_ptr<Group>(new Group());
}

Group::~Group() {
    // Children held elsewhere outlive the group and would otherwise keep a dangling parent
    // pointer.
    for (auto& child : _children) child->_parent = nullptr;
}

void Group::insert(const std::shared_ptr<Node>& child) {
    insert(_children.size(), child);
}

void Group::insert(std::size_t index, const std::shared_ptr<Node>& child) {
    if (!child) return;
    // Walking up through snapshots too: a snapshot shown inside itself would never finish drawing.
    std::shared_ptr<const Node> owner;
    // Starts at this group itself, so inserting a group into itself is caught on the first step.
    for (const Node* n = this; n;) {
        if (n == child.get()) {
            log("Display error: a node cannot be inserted into itself or its own children");
            return;
        }
        if (n->_parent) {
            n = n->_parent;
        } else {
            owner = n->_render->snapshotOwner.lock();
            n = owner.get();
        }
    }
    auto keep = child;  // the old parent may hold the last reference
    if (child->_parent) child->_parent->remove(child);
    // The index counts after the child has left its old place. In A B C, moving A to index 1 gives
    // B A C, and index 3 is cut to 2, giving B C A.
    index = std::min(index, _children.size());
    _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->_parent = this;
}

void Group::remove(const std::shared_ptr<Node>& child) {
    if (!child || child->_parent != this) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    // Cleared before the erase, which may destroy the child.
    child->_parent = nullptr;
    _children.erase(it);
}

void Group::removeAll() {
    for (auto& child : _children) child->_parent = nullptr;
    _children.clear();
}

}  // namespace platform
