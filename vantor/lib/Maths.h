#pragma once
// Geometry and number helpers. Angles in degrees; coordinates in content units with y
// downwards, in whichever origin the caller uses. Stateless, so static like Utils.

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/display/Node.h"

namespace vantor {

using Json = nlohmann::json;

class Maths {
public:
    // Edges included.
    [[nodiscard]] static bool pointInRectangle(float x, float y, const platform::Bounds& bounds);
    // False unless x and y are given and `bounds` has numeric xMin, xMax, yMin and yMax.
    [[nodiscard]] static bool pointInRectangle(std::optional<double> x, std::optional<double> y,
                                               const Json& bounds);
    // Inside a width by height rectangle centred at `centre` and rotated by `rotation`.
    [[nodiscard]] static bool pointInRotatedRectangle(double x, double y, platform::Point centre,
                                                      double width, double height, double rotation = 0);

    [[nodiscard]] static double distanceBetweenVectors(platform::Point a, platform::Point b);
    // Records with `x` and `y`; nothing when a coordinate is missing.
    [[nodiscard]] static std::optional<double> distanceBetweenVectors(const Json& a, const Json& b);
    // Direction from a to b: 0 straight up on the screen, 90 right, 180 down, 270 left; [0, 360).
    [[nodiscard]] static double angleBetweenVectors(platform::Point a, platform::Point b);
    [[nodiscard]] static std::optional<double> angleBetweenVectors(const Json& a, const Json& b);

    // Maps value from [minA, maxA] onto [minB, maxB], without clamping.
    [[nodiscard]] static double normaliseAcrossRanges(double value, double minA, double maxA, double minB,
                                                      double maxB);
    // x and y scales that stretch the node to width by height (each 1 when not given). A node
    // without a size of its own (a group) is measured by its content bounds.
    [[nodiscard]] static std::pair<float, float> calculateScaleToFit(const platform::Node& node,
                                                                     std::optional<float> width,
                                                                     std::optional<float> height);
};

}  // namespace vantor
