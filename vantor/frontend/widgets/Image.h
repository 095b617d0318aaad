#pragma once
// An image file at `width` by `height`, or at its own size. A file that cannot be loaded leaves
// the widget without a visual: never hit, and show and hide do nothing.

#include "vantor/frontend/Widget.h"

namespace vantor {

class Image : public Widget {
public:
    explicit Image(WidgetParams params);
};

}  // namespace vantor
