/*
 * Needs both width and height for a rectangle, so one of them alone falls through to the radius;
 * without that either, the constructor returns early and the widget has no visual.
 */
#include "vantor/frontend/widgets/Shape.h"

#include "platform/display/Shapes.h"

namespace vantor {

Shape::Shape(WidgetParams params) : Widget(std::move(params)) {
    std::shared_ptr<platform::Node> node;
    if (auto w = optionalNumber("width"), h = optionalNumber("height"); w && h)
        node = platform::RectNode::create(*w, *h, number("corner", 0));
    else if (auto radius = optionalNumber("radius"))
        node = platform::CircleNode::create(*radius);
    if (!node) return;
    if (auto fill = colour("fillColour")) node->setFillColour(*fill);
    node->name = "shape-" + getID();
    _visual = node;
}

}  // namespace vantor
