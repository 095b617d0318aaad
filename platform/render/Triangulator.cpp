/*
 * Cuts a polygon outline into triangles by ear clipping and returns them as a flat list, three
 * points per triangle. The outline is first rid of consecutive repeated points and turned to
 * positive area, because the corner test depends on that direction. Corners are then cut one at a
 * time from a ring of indices, the points themselves staying put. An outline with fewer than three
 * points left gives an empty list.
 */
#include "platform/render/Triangulator.h"

#include <cmath>

namespace platform::detail {

namespace {

// Twice the signed area of the triangle o, a, b: (0,0), (1,0), (0,1) gives 1, and swapping the
// last two gives -1.
float cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Mixed signs mean outside, whichever way the triangle winds. Zeros don't count against a point,
// so one lying on an edge is inside and blocks the ear.
bool inTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
    float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

}  // namespace

std::vector<Point> triangulate(const std::vector<Point>& polygon) {
    std::vector<Point> out;
    std::vector<Point> pts;
    for (const auto& p : polygon)
        if (pts.empty() || std::fabs(p.x - pts.back().x) > 1e-6f || std::fabs(p.y - pts.back().y) > 1e-6f)
            pts.push_back(p);
    // An outline closed by repeating its first point would otherwise keep a zero-length edge.
    while (pts.size() > 1 && std::fabs(pts.front().x - pts.back().x) <= 1e-6f &&
           std::fabs(pts.front().y - pts.back().y) <= 1e-6f)
        pts.pop_back();
    if (pts.size() < 3) return out;

    float area = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        area += a.x * b.y - b.x * a.y;
    }
    // Work counter-clockwise in the maths sense (positive area).
    if (area < 0) std::vector<Point>(pts.rbegin(), pts.rend()).swap(pts);

    std::vector<std::size_t> idx(pts.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::size_t guard = 0;
    while (idx.size() > 3 && guard < pts.size() * pts.size()) {
        ++guard;
        bool clipped = false;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            std::size_t ip = idx[(i + idx.size() - 1) % idx.size()], ic = idx[i],
                        in = idx[(i + 1) % idx.size()];
            const Point &a = pts[ip], &b = pts[ic], &c = pts[in];
            float turn = cross(a, b, c);
            if (turn < 0) continue;  // reflex corner
            if (turn == 0) {         // collinear: drop the middle point, it adds no area
                idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
                break;
            }
            bool empty = true;
            for (std::size_t k : idx) {
                if (k == ip || k == ic || k == in) continue;
                if (inTriangle(pts[k], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {a, b, c});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            // The erase shifted the positions after i, so the scan starts over on the smaller
            // ring.
            break;
        }
        if (!clipped) break;  // self-intersecting outline: keep what was clipped so far
    }
    if (idx.size() == 3) {
        const Point &a = pts[idx[0]], &b = pts[idx[1]], &c = pts[idx[2]];
        // The last three points may lie on one line and then add no triangle.
        if (cross(a, b, c) != 0) out.insert(out.end(), {a, b, c});
    }
    return out;
}

}  // namespace platform::detail
