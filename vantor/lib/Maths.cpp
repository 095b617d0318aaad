/*
 * Answers questions about points, rectangles and directions, and computes linear mappings and
 * scales. The overloads for JSON records read their fields through number and vector, which give
 * nothing for a missing or non-numeric value, and then share distance and angle with the point
 * overloads.
 */
#include "vantor/lib/Maths.h"

#include <array>
#include <cmath>
#include <numbers>

namespace vantor {

namespace {

// Degrees per radian, about 57.3: multiply to get degrees, divide to get radians.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// Integers and fractions both count as numbers; a text such as "5" does not and gives nothing.
std::optional<double> number(const Json& record, const char* key) {
    if (!record.is_object()) return std::nullopt;
    auto it = record.find(key);
    if (it == record.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

struct Vector {
    double x, y;
};

std::optional<Vector> vector(const Json& record) {
    auto x = number(record, "x"), y = number(record, "y");
    if (!x || !y) return std::nullopt;
    return Vector{*x, *y};
}

double distance(Vector a, Vector b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

double angle(Vector a, Vector b) {
    // atan2 measures from the right, so 90 is added to put zero at the top. With y downwards, a
    // step of (0, -1) gives -90 + 90 = 0, and (-1, -1) gives -135 + 90 = -45, which becomes 315.
    // The sum lies between -90 and 270, so one added turn is enough. Two equal points give 90.
    double degrees = std::atan2(b.y - a.y, b.x - a.x) * kDegrees + 90;
    if (degrees < 0) degrees += 360;
    // A tiny negative angle plus 360 can round to 360 itself.
    if (degrees >= 360) degrees -= 360;
    return degrees;
}

}  // namespace

bool Maths::pointInRectangle(float x, float y, const platform::Bounds& bounds) {
    return bounds.xMin <= x && x <= bounds.xMax && bounds.yMin <= y && y <= bounds.yMax;
}

bool Maths::pointInRectangle(std::optional<double> x, std::optional<double> y, const Json& bounds) {
    if (!x || !y) return false;
    auto xMin = number(bounds, "xMin"), xMax = number(bounds, "xMax");
    auto yMin = number(bounds, "yMin"), yMax = number(bounds, "yMax");
    if (!xMin || !xMax || !yMin || !yMax) return false;
    return *xMin <= *x && *x <= *xMax && *yMin <= *y && *y <= *yMax;
}

bool Maths::pointInRotatedRectangle(double x, double y, platform::Point centre, double width, double height,
                                    double rotation) {
    double hw = width / 2, hh = height / 2;
    double c = std::cos(rotation / kDegrees), s = std::sin(rotation / kDegrees);
    // r1 and r2 are the half-diagonals (-hw, hh) and (hw, hh) after rotation; the other two
    // corners are their negatives. The corners must be listed going round, so that neighbours in
    // the array form sides and not diagonals.
    double r1x = -hw * c - hh * s, r1y = -hw * s + hh * c;
    double r2x = hw * c - hh * s, r2y = hw * s + hh * c;
    const std::array<std::array<double, 2>, 4> corners{{
        {centre.x - r2x, centre.y - r2y},
        {centre.x - r1x, centre.y - r1y},
        {centre.x + r2x, centre.y + r2y},
        {centre.x + r1x, centre.y + r1y},
    }};
    // Even-odd rule over the four edges.
    bool inside = false;
    // j trails i by one and starts at the last corner, so the closing side is tested too.
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        double xi = corners[i][0], yi = corners[i][1], xj = corners[j][0], yj = corners[j][1];
        // Counts the sides crossed to the left of the point. An edge includes its end with the
        // larger y but not the other, so a shared corner is not counted twice, and a horizontal
        // edge never matches, which keeps the divisor from being zero. For a 4 by 2 rectangle at
        // the origin, (0, 0) crosses only x = -2 and is inside, while (3, 0) crosses both sides
        // and is outside.
        if (((yi < y && y <= yj) || (yj < y && y <= yi)) && xi + (y - yi) / (yj - yi) * (xj - xi) < x)
            inside = !inside;
    }
    return inside;
}

double Maths::distanceBetweenVectors(platform::Point a, platform::Point b) {
    return distance({a.x, a.y}, {b.x, b.y});
}

std::optional<double> Maths::distanceBetweenVectors(const Json& a, const Json& b) {
    auto va = vector(a), vb = vector(b);
    if (!va || !vb) return std::nullopt;
    return distance(*va, *vb);
}

double Maths::angleBetweenVectors(platform::Point a, platform::Point b) {
    return angle({a.x, a.y}, {b.x, b.y});
}

std::optional<double> Maths::angleBetweenVectors(const Json& a, const Json& b) {
    auto va = vector(a), vb = vector(b);
    if (!va || !vb) return std::nullopt;
    return angle(*va, *vb);
}

double Maths::normaliseAcrossRanges(double value, double minA, double maxA, double minB, double maxB) {
    // 0.25 from [0, 1] onto [10, 20] gives 12.5, and 2 gives 30. The target range may run
    // backwards, but minA and maxA must differ because their difference is the divisor.
    return (value - minA) * (maxB - minB) / (maxA - minA) + minB;
}

std::pair<float, float> Maths::calculateScaleToFit(const platform::Node& node, std::optional<float> width,
                                                   std::optional<float> height) {
    float nodeWidth = node.width(), nodeHeight = node.height();
    // Each side falls back separately, so a node with a width but no height keeps its own width. A
    // group with content of 50 by 20, asked for a width of 100 only, gets the scales 2 and 1.
    if (nodeWidth == 0 || nodeHeight == 0) {
        platform::Bounds bounds = node.contentBounds();
        if (nodeWidth == 0) nodeWidth = bounds.width();
        if (nodeHeight == 0) nodeHeight = bounds.height();
    }
    return {width ? *width / nodeWidth : 1.0f, height ? *height / nodeHeight : 1.0f};
}

}  // namespace vantor
