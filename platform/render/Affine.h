#pragma once
// A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.

#include <cmath>

#include "platform/display/Node.h"

namespace platform::detail {

struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translate(float x, float y) { return Affine{1, 0, 0, 1, x, y}; }
    static Affine scale(float sx, float sy) { return Affine{sx, 0, 0, sy, 0, 0}; }
    // The node's own transform: translate, then rotate (degrees, clockwise with y down), then scale.
    static Affine forNode(const Node& n) {
        float r = n.rotation * 3.14159265358979f / 180.0f;
        float cs = n.rotation == 0 ? 1.0f : std::cos(r), sn = n.rotation == 0 ? 0.0f : std::sin(r);
        return Affine{cs * n.xScale, sn * n.xScale, -sn * n.yScale, cs * n.yScale, n.x, n.y};
    }

    [[nodiscard]] Affine operator*(const Affine& o) const {
        return Affine{a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                      b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    [[nodiscard]] Point apply(float x, float y) const {
        return Point{a * x + c * y + tx, b * x + d * y + ty};
    }
    [[nodiscard]] float determinant() const { return a * d - b * c; }
    [[nodiscard]] Affine inverse() const {
        float det = determinant();
        if (det == 0) return Affine{0, 0, 0, 0, 0, 0};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return Affine{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // How long one local unit along each axis is after the transform.
    [[nodiscard]] float scaleX() const { return std::sqrt(a * a + b * b); }
    [[nodiscard]] float scaleY() const { return std::sqrt(c * c + d * d); }
};

// The transform from the node's local space to the space of its topmost ancestor (content
// coordinates for nodes on the stage).
[[nodiscard]] Affine worldTransform(const Node& node);
// The same for the node's parent (identity for a node without a parent).
[[nodiscard]] Affine parentTransform(const Node& node);

}  // namespace platform::detail
