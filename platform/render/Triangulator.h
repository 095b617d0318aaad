#pragma once

#include <vector>

#include "platform/display/Node.h"

namespace platform::detail {

// Splits a simple polygon (either winding, concave allowed) into triangles by ear clipping;
// three points per triangle. Collinear and repeated points are tolerated.
[[nodiscard]] std::vector<Point> triangulate(const std::vector<Point>& polygon);

}  // namespace platform::detail
