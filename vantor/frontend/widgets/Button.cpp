/*
 * Stacks the copies of a text, an image or both in one group and highlights by showing the topmost
 * copies, so nothing is recoloured or rebuilt when the highlight changes. The two parts are
 * independent: either may be missing because its parameter was not given or its node could not be
 * created, which is why the methods test each node before use.
 */
#include "vantor/frontend/widgets/Button.h"

#include "platform/display/Node.h"

namespace vantor {

Button::Button(WidgetParams params) : Widget(std::move(params)) {
    auto group = platform::Group::create();
    group->name = "button-" + getID();
    if (_params.values.contains("text")) {
        const float shadow = number("shadowHeight", 1);
        auto p = textParams();
        p.colour = {0, 0, 0, 1};
        _shadow = platform::TextNode::create(p);
        p.colour = {1, 1, 1, 1};
        _text = platform::TextNode::create(p);
        p.colour = kHighlightColour;
        _highlightText = platform::TextNode::create(p);
        // Measured once on the white copy and used for all three, so the highlight covers the text
        // exactly and the shadow differs by its own height alone.
        const float offset = textOffset(_text.get());
        if (_shadow) {
            _shadow->x = offset + shadow;
            _shadow->y = shadow;
            group->insert(_shadow);
        }
        for (const auto& node : {_text, _highlightText}) {
            if (!node) continue;
            node->x = offset;
            group->insert(node);
        }
    }
    const std::string image = text("image");
    if (!image.empty()) {
        float w = number("width", 0), h = number("height", 0);
        // The file is measured only when a dimension is missing, and each missing one is filled in
        // by itself, so the proportions are not kept: a 200 by 100 image with only width 50 given
        // becomes 50 by 100. If the size cannot be read, the missing dimension stays 0.
        if (!optionalNumber("width") || !optionalNumber("height")) {
            float naturalW = 0, naturalH = 0;
            if (platform::ImageNode::naturalSize(image, platform::Directory::Resource, naturalW, naturalH)) {
                if (!optionalNumber("width")) w = naturalW;
                if (!optionalNumber("height")) h = naturalH;
            }
        }
        _imageShadow = platform::ImageNode::create(image, w, h);
        _image = platform::ImageNode::create(image, w, h);
        _highlightImage = platform::ImageNode::create(image, w, h);
        if (_imageShadow) {
            _imageShadow->setFillColour({0, 0, 0, 1});
            _imageShadow->x = 1;
            _imageShadow->y = 1;
            group->insert(_imageShadow);
        }
        if (_image) group->insert(_image);
        if (_highlightImage) {
            _highlightImage->setFillColour(kImageHighlightTint);
            group->insert(_highlightImage);
        }
    }
    _visual = group;
    // The highlight copies have been inserted by now and must start hidden, or they would cover
    // the normal ones.
    unhighlight();
}

void Button::setText(const std::string& text) {
    // An unchanged text returns early, so setting the same text repeatedly does not mark the
    // widget as changed.
    if (text == getText()) return;
    _changed();
    // The parameter is kept in step with the nodes because getText() falls back to it when there
    // is no text node.
    _params.values["text"] = text;
    for (const auto& node : {_shadow, _text, _highlightText})
        if (node) node->setText(text);
}

std::string Button::getText() const {
    return _text ? _text->text() : text("text");
}

void Button::highlight() {
    Widget::highlight();
    if (_highlightText) _highlightText->isVisible = true;
    if (_highlightImage) _highlightImage->isVisible = true;
}

void Button::unhighlight() {
    Widget::unhighlight();
    if (_highlightText) _highlightText->isVisible = false;
    if (_highlightImage) _highlightImage->isVisible = false;
}

void Button::onPress(WidgetAt) {
    Widget::onPress(std::nullopt);
}

void Button::onRelease(WidgetAt) {
    playPressSound();
    Widget::onRelease(std::nullopt);
}

}  // namespace vantor
