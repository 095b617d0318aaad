#pragma once
// A text button (shadow, text, yellow highlight copy) or an image button (shadow, image, grey
// highlight copy), or both with the image above the text. Its callbacks get only the id; every
// release plays the menus' click.

#include <memory>

#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "vantor/frontend/Widget.h"

namespace vantor {

class Button : public Widget {
public:
    static constexpr platform::Colour kHighlightColour{1, 1, 0, 1};
    static constexpr platform::Colour kImageHighlightTint{0.75f, 0.75f, 0.75f, 1};

    explicit Button(WidgetParams params);

    void setText(const std::string& text);
    [[nodiscard]] std::string getText() const;
    void highlight() override;
    void unhighlight() override;
    void onPress(WidgetAt at) override;
    void onRelease(WidgetAt at) override;

private:
    std::shared_ptr<platform::TextNode> _shadow, _text, _highlightText;
    std::shared_ptr<platform::ImageNode> _imageShadow, _image, _highlightImage;
};

}  // namespace vantor
