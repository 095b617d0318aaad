#pragma once

#include <cstdint>
#include <memory>

#include "platform/display/Node.h"

namespace platform {

// Renders its children into a texture of the given size (content units, centred on the
// snapshot's origin) and shows that texture. Children live in group().
//
// When it redraws: the texture is kept from frame to frame and drawn again only when what it
// shows has changed. Any change to a property that alters a child's pixels (position, scale,
// rotation, opacity, visibility, fill, stroke, effect or its parameters, mask, size, text,
// texture, sprite frame, the children and their order) marks the snapshot for redrawing, and so
// does a change inside a snapshot nested in it; a snapshot whose contents use a time-dependent
// effect redraws every frame. Nothing needs to be called for that. The snapshot's own opacity,
// position and effect are applied when its texture is shown, so fading or blurring a snapshot
// never redraws its contents: a cross-fade of two snapshots costs two textured quads a frame,
// and the contents of a blurred snapshot of a frozen scene are drawn once (the blur is applied
// to that texture as it is shown).
//
// invalidate() forces a redraw at the next frame, for changes the tracking cannot see (pixels
// of a texture rewritten in place). isInvalid() tells whether a redraw is due: after
// invalidate(), and until the first draw.
class SnapshotNode : public Node {
public:
    static std::shared_ptr<SnapshotNode> create(float width, float height);
    [[nodiscard]] const std::shared_ptr<Group>& group() const { return _group; }
    void invalidate() {
        _invalid = true;
        ++_revision;
    }
    [[nodiscard]] bool isInvalid() const { return _invalid; }
    void markDrawn() { _invalid = false; }
    // Grows with every invalidate(); part of what the snapshot shows.
    [[nodiscard]] std::uint64_t revision() const { return _revision; }
    float w = 0, h = 0;
    [[nodiscard]] float width() const override { return w; }
    [[nodiscard]] float height() const override { return h; }
    // Background the children are drawn over (transparent by default).
    Colour clearColour{0, 0, 0, 0};

    // A layer that only gathers its children: while it has no effect and no mask, is shown at
    // full opacity with a transparent background and covers the whole target it is drawn into,
    // its children are drawn straight into that target instead of through the texture (the
    // same picture, one full-screen pass fewer). An effect, a mask or a fade makes it draw
    // through its texture again.
    bool drawsThroughWhenPlain = false;

protected:
    SnapshotNode() = default;
    std::shared_ptr<Group> _group;
    bool _invalid = true;
    std::uint64_t _revision = 0;
};

}  // namespace platform
