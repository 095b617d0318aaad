#pragma once
// What the renderer keeps per node: its resolved kind, rasterised text, a shape's fill image,
// a polygon's triangles and a snapshot's framebuffer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Node.h"
#include "platform/render/Texture.h"

namespace platform {

namespace detail {
class RenderTarget;

enum class NodeKind { Unknown, Group, Rect, Circle, Polygon, Line, Image, Sprite, Text, Snapshot, Other };

// The node's kind, found once and remembered.
[[nodiscard]] NodeKind kindOf(const Node& node);
}  // namespace detail

struct Node::RenderState {
    RenderState();
    ~RenderState();

    detail::NodeKind kind = detail::NodeKind::Unknown;

    std::shared_ptr<Texture> text;  // TextNode raster (white, tinted when drawn)

    std::string fillImagePath;  // the Paint image the texture below was loaded for
    std::shared_ptr<Texture> fillImage;
    bool fillImageFailed = false;

    std::vector<Point> triangles;  // PolygonNode fill, centred local coordinates
    bool trianglesReady = false;

    std::unique_ptr<detail::RenderTarget> target;  // SnapshotNode contents
    std::uint64_t drawnSignature = 0;               // of the contents the target shows
    bool drawnValid = false;                        // whether the target shows anything yet
    bool rendering = false;                        // guards against a snapshot drawn inside itself

    // Change tracking: the signature of the node's looks in the pass it was computed in, and
    // whether a time-dependent effect makes it change every frame.
    std::uint64_t signaturePass = 0;
    std::uint64_t signature = 0;
    bool animated = false;

    // Set on a snapshot's inner group: the snapshot that shows it (the group may outlive it).
    std::weak_ptr<const Node> snapshotOwner;
};

}  // namespace platform
