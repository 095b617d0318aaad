/*
 * Builds the basic shapes and measures those made of points. Polygon and line sizes are scanned
 * from the points at each call, so an appended point counts at once; strokes are left out of these
 * sizes.
 */
#include "platform/display/Shapes.h"

#include <algorithm>

#include "platform/render/RenderState.h"

namespace platform {

namespace {

// Spread along one axis, wherever the points lie: x values -10, 5 and 30 give 40. No points or a
// single one give 0.
float extent(const std::vector<Point>& points, bool horizontal) {
    if (points.empty()) return 0;
    float lo = horizontal ? points[0].x : points[0].y, hi = lo;
    for (const auto& p : points) {
        float v = horizontal ? p.x : p.y;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return hi - lo;
}

}  // namespace

std::shared_ptr<RectNode> RectNode::create(float width, float height, float cornerRadius) {
    auto node = std::shared_ptr<RectNode>(new RectNode());
    node->w = width;
    node->h = height;
    // Negative radii become 0 here only; the field is public and later writes are not checked.
    node->cornerRadius = std::max(0.0f, cornerRadius);
    return node;
}

std::shared_ptr<CircleNode> CircleNode::create(float radius) {
    auto node = std::shared_ptr<CircleNode>(new CircleNode());
    node->radius = std::max(0.0f, radius);
    return node;
}

std::shared_ptr<PolygonNode> PolygonNode::create(std::vector<Point> vertices) {
    auto node = std::shared_ptr<PolygonNode>(new PolygonNode());
    node->_vertices = std::move(vertices);
    return node;
}

float PolygonNode::width() const {
    return extent(_vertices, true);
}
float PolygonNode::height() const {
    return extent(_vertices, false);
}

std::shared_ptr<LineNode> LineNode::create(std::vector<Point> points) {
    auto node = std::shared_ptr<LineNode>(new LineNode());
    node->_points = std::move(points);
    // Nodes start with stroke width 0, which would leave a line no thickness.
    node->strokeWidth = 1;
    return node;
}

void LineNode::append(Point p) {
    _points.push_back(p);
}

float LineNode::width() const {
    return extent(_points, true);
}
float LineNode::height() const {
    return extent(_points, false);
}

}  // namespace platform
