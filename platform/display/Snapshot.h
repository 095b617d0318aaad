#pragma once

#include <memory>

#include "platform/display/Node.h"

namespace platform {

// Renders its children into a texture of the given size (content units, centred on the
// snapshot's origin) and shows that texture. The texture is redrawn only after invalidate()
// (or every frame while it uses a time-dependent effect). Children live in group().
class SnapshotNode : public Node {
public:
    static std::shared_ptr<SnapshotNode> create(float width, float height);
    [[nodiscard]] const std::shared_ptr<Group>& group() const { return _group; }
    void invalidate() { _invalid = true; }
    [[nodiscard]] bool isInvalid() const { return _invalid; }
    void markDrawn() { _invalid = false; }
    float w = 0, h = 0;
    [[nodiscard]] float width() const override { return w; }
    [[nodiscard]] float height() const override { return h; }
    // Background the children are drawn over (transparent by default).
    Colour clearColour{0, 0, 0, 0};

protected:
    SnapshotNode() = default;
    std::shared_ptr<Group> _group;
    bool _invalid = true;
};

}  // namespace platform
