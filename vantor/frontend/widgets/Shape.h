#pragma once
// A rectangle of `width` by `height` (rounded by `corner`), or else a circle of `radius`,
// filled with `fillColour` when given.

#include "vantor/frontend/Widget.h"

namespace vantor {

class Shape : public Widget {
public:
    explicit Shape(WidgetParams params);
};

}  // namespace vantor
