#pragma once

#include <memory>
#include <vector>

#include "platform/display/Node.h"

namespace platform {

class RectNode : public Node {
public:
    static std::shared_ptr<RectNode> create(float width, float height, float cornerRadius = 0);
    float w = 0, h = 0, cornerRadius = 0;
    [[nodiscard]] float width() const override { return w; }
    [[nodiscard]] float height() const override { return h; }

protected:
    RectNode() = default;
};

class CircleNode : public Node {
public:
    static std::shared_ptr<CircleNode> create(float radius);
    float radius = 0;
    [[nodiscard]] float width() const override { return radius * 2; }
    [[nodiscard]] float height() const override { return radius * 2; }

protected:
    CircleNode() = default;
};

// A closed polygon through the given vertices (local coordinates, centred on their bounding
// box as the anchors are). Concave outlines are filled correctly.
class PolygonNode : public Node {
public:
    static std::shared_ptr<PolygonNode> create(std::vector<Point> vertices);
    [[nodiscard]] const std::vector<Point>& vertices() const { return _vertices; }
    [[nodiscard]] float width() const override;
    [[nodiscard]] float height() const override;

protected:
    PolygonNode() = default;
    std::vector<Point> _vertices;
};

// An open polyline; drawn with strokeWidth and strokeColour. Points are in local coordinates
// (not re-centred).
class LineNode : public Node {
public:
    static std::shared_ptr<LineNode> create(std::vector<Point> points);
    void append(Point p);
    [[nodiscard]] const std::vector<Point>& points() const { return _points; }
    [[nodiscard]] float width() const override;
    [[nodiscard]] float height() const override;

protected:
    LineNode() = default;
    std::vector<Point> _points;
};

}  // namespace platform
