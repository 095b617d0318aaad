/*
 * Works out a node's kind by trying the display classes in turn, and keeps the answer in its
 * render state so that later calls skip the casts.
 */
#include "platform/render/RenderState.h"

#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/display/Text.h"
#include "platform/render/RenderTarget.h"

namespace platform {

// Defined here, where RenderTarget is a complete type, because destroying the unique_ptr to it
// needs the full class.
Node::RenderState::RenderState() = default;
Node::RenderState::~RenderState() = default;

namespace detail {

// Without a render state the kind is worked out afresh on each call. Other is stored too, so an
// unlisted class is also cast only once.
NodeKind kindOf(const Node& node) {
    auto* state = node.renderState();
    if (state && state->kind != NodeKind::Unknown) return state->kind;
    NodeKind kind = NodeKind::Other;
    if (dynamic_cast<const Group*>(&node))
        kind = NodeKind::Group;
    else if (dynamic_cast<const RectNode*>(&node))
        kind = NodeKind::Rect;
    else if (dynamic_cast<const ImageNode*>(&node))
        kind = NodeKind::Image;
    else if (dynamic_cast<const TextNode*>(&node))
        kind = NodeKind::Text;
    else if (dynamic_cast<const SpriteNode*>(&node))
        kind = NodeKind::Sprite;
    else if (dynamic_cast<const CircleNode*>(&node))
        kind = NodeKind::Circle;
    else if (dynamic_cast<const PolygonNode*>(&node))
        kind = NodeKind::Polygon;
    else if (dynamic_cast<const LineNode*>(&node))
        kind = NodeKind::Line;
    else if (dynamic_cast<const SnapshotNode*>(&node))
        kind = NodeKind::Snapshot;
    if (state) state->kind = kind;
    return kind;
}

}  // namespace detail

}  // namespace platform
