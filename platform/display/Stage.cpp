#include "platform/display/Node.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/core/Window.h"
#include "platform/display/Image.h"
#include "platform/display/Snapshot.h"
#include "platform/render/Affine.h"
#include "platform/render/RenderState.h"
#include "platform/render/Renderer.h"

namespace platform {

const std::shared_ptr<Group>& Stage::root() {
    static const std::shared_ptr<Group> root = Group::create();
    return root;
}

void Stage::setClearColour(Colour c) {
    detail::setStageClearColour(c);
}

Stage::FrameStats Stage::lastFrameStats() {
    const auto& c = detail::lastFrameCounters();
    return FrameStats{c.drawCalls, c.textRasterisations, c.textureUploads, c.nodesDrawn, c.snapshotsRedrawn, c.drawn, c.imageDecodes,
                      c.screenPasses};
}

void Stage::render() {
    detail::renderStage();
}

void Stage::setCaching(bool on) {
    detail::setRenderCaching(on);
}

bool Stage::caching() {
    return detail::renderCaching();
}

namespace {

// The window in content coordinates, a hair smaller so rounding does not decide.
Bounds windowArea() {
    constexpr float kSlack = 0.01f;
    const float x = Window::visibleOriginX(), y = Window::visibleOriginY();
    return Bounds{x + kSlack, y + kSlack, x + Window::visibleContentWidth() - kSlack,
                  y + Window::visibleContentHeight() - kSlack};
}

bool boxCovers(const Node& node, const Bounds& area) {
    const Bounds b = node.contentBounds();
    return b.xMin <= area.xMin && b.yMin <= area.yMin && b.xMax >= area.xMax && b.yMax >= area.yMax;
}

// Drawn as it is, without anything that could let what is below show through.
bool plainlyDrawn(const Node& node) {
    return node.isVisible && node.alpha >= 1.0f && node.effect().empty() && !node.mask();
}

// `area` seen from inside a snapshot: the snapshot's children are placed in its local space.
std::optional<Bounds> intoSnapshot(const Node& snapshot, const Bounds& area) {
    const auto m = detail::worldTransform(snapshot);
    if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f || m.determinant() == 0) return std::nullopt;
    const auto inverse = m.inverse();
    const Point a = inverse.apply(area.xMin, area.yMin), b = inverse.apply(area.xMax, area.yMax);
    return Bounds{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// `area` is in the space of the node's topmost ancestor (content coordinates on the stage, a
// snapshot's local space inside it).
bool opaquePictureCovering(const Node& node, const Bounds& area) {
    if (!plainlyDrawn(node)) return false;
    switch (detail::kindOf(node)) {
        case detail::NodeKind::Image: {
            const auto& texture = static_cast<const ImageNode&>(node).texture();
            if (!texture || !texture->opaque || texture->cropped()) return false;
            if (node.fill.kind == Paint::Kind::Colour && node.fill.colour.a < 1.0f) return false;
            const auto m = detail::worldTransform(node);
            if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f) return false;
            return boxCovers(node, area);
        }
        case detail::NodeKind::Group:
            for (const auto& child : static_cast<const Group&>(node).children())
                if (opaquePictureCovering(*child, area)) return true;
            return false;
        case detail::NodeKind::Snapshot: {
            // Its picture is its children's, cut to its box.
            if (!boxCovers(node, area)) return false;
            const auto inside = intoSnapshot(node, area);
            return inside && opaquePictureCovering(*static_cast<const SnapshotNode&>(node).group(), *inside);
        }
        default:
            return false;
    }
}

}  // namespace

bool Stage::coversWindow(const Node& node) {
    // Everything between the node and the stage must show it as it is; the snapshots on the
    // way each have a space of their own.
    std::vector<std::shared_ptr<const Node>> owners;
    for (const Node* n = &node; n != root().get();) {
        const Node* up = nullptr;
        if (n->parent()) {
            up = n->parent();
        } else if (const auto* state = n->renderState()) {
            owners.push_back(state->snapshotOwner.lock());
            up = owners.back().get();
        }
        if (!up) return false;  // not on the stage
        if (up != root().get() && !plainlyDrawn(*up)) return false;
        n = up;
    }
    std::optional<Bounds> area = windowArea();
    for (auto it = owners.rbegin(); it != owners.rend() && area; ++it) area = intoSnapshot(**it, *area);
    return area && opaquePictureCovering(node, *area);
}

}  // namespace platform
