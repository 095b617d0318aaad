/*
 * Builds the text twice from the same parameters, changing only the colour in between, and puts
 * the shadow into the group first so that the filled copy lies over it.
 */
#include "vantor/frontend/widgets/Label.h"

namespace vantor {

Label::Label(WidgetParams params) : Widget(std::move(params)) {
    auto group = platform::Group::create();
    group->name = "label-" + getID();
    auto p = textParams();
    p.colour = colour("shadowColour").value_or(platform::Colour{0, 0, 0, 1});
    _shadow = platform::TextNode::create(p);
    p.colour = colour("fillColour").value_or(platform::Colour{1, 1, 1, 1});
    _text = platform::TextNode::create(p);
    const float shadow = number("shadowHeight", 1);
    // One offset serves both copies, so they stay exactly `shadowHeight` apart whatever the
    // alignment.
    const float offset = textOffset(_text.get());
    if (_shadow) {
        _shadow->x = offset + shadow;
        _shadow->y = shadow;
        group->insert(_shadow);
    }
    if (_text) {
        _text->x = offset;
        group->insert(_text);
    }
    _visual = group;
}

}  // namespace vantor
