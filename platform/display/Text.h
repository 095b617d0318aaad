#pragma once

#include <memory>
#include <string>

#include "platform/display/Node.h"

namespace platform {

enum class TextAlign { Left, Center, Right };

// A text rendered with a TrueType/OpenType font. Rasterised once per change of its text,
// font, size, width or alignment (and of the content scale), never per frame.
class TextNode : public Node {
public:
    struct Params {
        std::string text;
        std::string font;       // font file path in the resource directory
        float fontSize = 12;    // content units
        float width = 0;        // wrapping width in content units; 0: one line per "\n"
        TextAlign align = TextAlign::Left;
        Colour colour{1, 1, 1, 1};
    };
    // nullptr (and one console line) when the font cannot be loaded.
    static std::shared_ptr<TextNode> create(const Params& params);

    void setText(const std::string& text);
    [[nodiscard]] const std::string& text() const { return _params.text; }
    void setFontSize(float size);
    void setWrapWidth(float width);
    void setAlign(TextAlign align);
    void setColour(Colour c);
    [[nodiscard]] const Params& params() const { return _params; }

    // Size of the rendered text block in content units.
    [[nodiscard]] float width() const override;
    [[nodiscard]] float height() const override;

    // Internal: rasterises when dirty (at draw time). The pixels go to the GPU at the first
    // draw and are not kept on the CPU after that.
    void ensureRasterised() const;

protected:
    TextNode() = default;
    Params _params;
    mutable bool _dirty = true;
    mutable float _w = 0, _h = 0;
    mutable int _rasterScale = 0;
    // The size, known without a raster: set by measuring, dropped by any change.
    mutable bool _measuredValid = false;
    mutable int _measuredScale = 0;

private:
    void ensureMeasured() const;
};

}  // namespace platform
