/*
 * Creates a snapshot together with the inner group that holds its children.
 */
#include "platform/display/Snapshot.h"

#include <algorithm>

#include "platform/render/RenderState.h"

namespace platform {

std::shared_ptr<SnapshotNode> SnapshotNode::create(float width, float height) {
    auto node = std::shared_ptr<SnapshotNode>(new SnapshotNode());
    node->w = std::max(0.0f, width);
    node->h = std::max(0.0f, height);
    node->_group = Group::create();
    // Weak, because the snapshot owns the group and a shared link back would keep both alive.
    node->_group->renderState()->snapshotOwner = std::weak_ptr<const Node>(node);
    return node;
}

}  // namespace platform
