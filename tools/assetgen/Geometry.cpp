/*
 * Fits a projective map from the unit square to four corners, and finds the box around a polygon.
 * The constructor solves the coefficients once and map only evaluates them, so one Homography
 * serves many points.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace assetgen {

Homography::Homography(const Point q[4]) {
    // Square-to-quad mapping (Heckbert): u runs along the top edge, v down the left edge.
    double x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[1].y;
    double x2 = q[2].x, y2 = q[2].y, x3 = q[3].x, y3 = q[3].y;
    double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double g = 0, h = 0;
    // Both sums are zero for a parallelogram, and the map is then affine: corners (0,0), (2,0),
    // (3,1), (1,1) give sx = 0 - 2 + 3 - 1 = 0.
    if (std::abs(sx) > 1e-12 || std::abs(sy) > 1e-12) {
        double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        double den = dx1 * dy2 - dx2 * dy1;
        if (std::abs(den) > 1e-12) {
            g = (sx * dy2 - dx2 * sy) / den;
            h = (dx1 * sy - sx * dy1) / den;
        }
    }
    _m[0] = x1 - x0 + g * x1;
    _m[1] = x3 - x0 + h * x3;
    _m[2] = x0;
    _m[3] = y1 - y0 + g * y1;
    _m[4] = y3 - y0 + h * y3;
    _m[5] = y0;
    _m[6] = g;
    _m[7] = h;
    _m[8] = 1;
}

Point Homography::map(double u, double v) const {
    double w = _m[6] * u + _m[7] * v + _m[8];
    return {(_m[0] * u + _m[1] * v + _m[2]) / w, (_m[3] * u + _m[4] * v + _m[5]) / w};
}

Box boundsOf(const Polygon& points) {
    double l = std::numeric_limits<double>::max(), t = l, r = -l, b = -l;
    for (const auto& p : points) {
        l = std::min(l, p.x); r = std::max(r, p.x);
        t = std::min(t, p.y); b = std::max(b, p.y);
    }
    // With no points the edges still hold their huge starting values.
    if (points.empty()) return {};
    return Box::fromEdges(l, t, r, b);
}

}  // namespace assetgen
