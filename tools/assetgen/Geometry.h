#pragma once
// Plain geometry in art units. Boxes are centre-based, as scene files place elements, so a
// door drawn at box [-150, 10, 70, 140] is a hotspot at x -150, y 10, 70 by 140.

#include <vector>

namespace assetgen {

struct Point {
    double x = 0, y = 0;
};

struct Box {
    double cx = 0, cy = 0, w = 0, h = 0;
    [[nodiscard]] double left() const { return cx - w / 2; }
    [[nodiscard]] double right() const { return cx + w / 2; }
    [[nodiscard]] double top() const { return cy - h / 2; }
    [[nodiscard]] double bottom() const { return cy + h / 2; }
    [[nodiscard]] Box inset(double d) const { return {cx, cy, w - 2 * d, h - 2 * d}; }
    [[nodiscard]] Box inset(double dx, double dy) const { return {cx, cy, w - 2 * dx, h - 2 * dy}; }
    [[nodiscard]] Box grown(double d) const { return inset(-d); }
    static Box fromEdges(double l, double t, double r, double b) { return {(l + r) / 2, (t + b) / 2, r - l, b - t}; }
};

using Polygon = std::vector<Point>;

// Maps the unit square onto a quadrilateral (top-left, top-right, bottom-right, bottom-left)
// with a true projective mapping, so tiles shrink towards the vanishing point.
class Homography {
public:
    explicit Homography(const Point quad[4]);
    [[nodiscard]] Point map(double u, double v) const;

private:
    double _m[9];
};

Box boundsOf(const Polygon& points);

}  // namespace assetgen
