#pragma once
// A fixed text in `fillColour` (else white) over a shadow copy offset by `shadowHeight` in
// `shadowColour` (else black).

#include <memory>

#include "platform/display/Text.h"
#include "vantor/frontend/Widget.h"

namespace vantor {

class Label : public Widget {
public:
    explicit Label(WidgetParams params);
    [[nodiscard]] std::string getText() const { return _text ? _text->text() : std::string(); }
    // The text node itself (null when the font could not be loaded).
    [[nodiscard]] const std::shared_ptr<platform::TextNode>& textNode() const { return _text; }

private:
    std::shared_ptr<platform::TextNode> _shadow, _text;
};

}  // namespace vantor
