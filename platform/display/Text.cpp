/*
 * Turns a string and a font file into a white RGBA texture plus a size in content units. The
 * setters store a changed value and mark both the raster and the measured size stale. width() and
 * height() measure on demand without building a texture, while ensureRasterised builds it for
 * drawing. Both paths use the same font, wrap and alignment helpers, write their result to _w and
 * _h, and run again when the window's content scale changes.
 */
#include "platform/display/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/render/FontCache.h"
#include "platform/render/Gl.h"
#include "platform/render/RenderCounters.h"
#include "platform/render/RenderState.h"
#include "platform/storage/Storage.h"

namespace platform {

namespace {

int pixelSizeFor(float fontSize, float scale) {
    return std::max(1, static_cast<int>(std::lround(fontSize * scale)));
}

// The font is opened at the scaled pixel size, so lengths measured with it must be divided by the
// scale to get content units. Callers must handle nullptr.
TTF_Font* fontFor(const TextNode::Params& params, float scale) {
    auto path = Storage::pathFor(params.font, Directory::Resource);
    if (!path) return nullptr;  // storage has said why
    return detail::openFont(*path, pixelSizeFor(params.fontSize, scale));
}

int wrappedAlign(TextAlign align) {
    switch (align) {
        case TextAlign::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case TextAlign::Left:
            break;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

}  // namespace

std::shared_ptr<TextNode> TextNode::create(const Params& params) {
    if (params.font.empty()) {
        log("File error: a text needs a font file");
        return nullptr;
    }
    // Opened only to find out whether the font loads. The handle is not kept, because the
    // measuring and raster steps ask again at the scale of that moment.
    if (!fontFor(params, std::max(Window::contentScale(), 0.01f))) return nullptr;
    auto node = std::shared_ptr<TextNode>(new TextNode());
    node->_params = params;
    // The same lower limits as in the setters, so their "unchanged" tests compare against a value
    // already limited.
    node->_params.fontSize = std::max(params.fontSize, 0.01f);
    node->_params.width = std::max(params.width, 0.0f);
    node->fill = Paint::solid(params.colour);
    return node;
}

// Setting the same text again returns early, so a label refreshed every frame costs one
// comparison.
void TextNode::setText(const std::string& text) {
    if (text == _params.text) return;
    _params.text = text;
    _dirty = true;
    _measuredValid = false;
}

// The limit is applied before the comparison, so passing -5 twice stores 0.01 once and the second
// call changes nothing.
void TextNode::setFontSize(float size) {
    size = std::max(size, 0.01f);
    if (size == _params.fontSize) return;
    _params.fontSize = size;
    _dirty = true;
    _measuredValid = false;
}

void TextNode::setWrapWidth(float width) {
    width = std::max(width, 0.0f);
    if (width == _params.width) return;
    _params.width = width;
    _dirty = true;
    _measuredValid = false;
}

void TextNode::setAlign(TextAlign align) {
    if (align == _params.align) return;
    _params.align = align;
    _dirty = true;
    _measuredValid = false;
}

// The glyphs are rasterised white and tinted when drawn, so a colour change costs nothing.
void TextNode::setColour(Colour c) {
    _params.colour = c;
    fill = Paint::solid(c);
}

float TextNode::width() const {
    ensureMeasured();
    return _w;
}

float TextNode::height() const {
    ensureMeasured();
    return _h;
}

namespace {

// The scale in whole thousandths, so cached scales compare exactly: 1.5 and 1.5004 both give 1500.
// Callers pass at least 0.01, which gives 10, so the initial 0 in the node matches no real scale.
int scaleKeyFor(float scale) {
    return static_cast<int>(std::lround(scale * 1000));
}

// 0 means no wrapping, so a positive width that rounds to nothing is raised to 1: width 0.3 at
// scale 1 gives 1, not 0.
int wrapPixelsFor(const TextNode::Params& params, float scale) {
    return params.width > 0 ? std::max(1, static_cast<int>(std::lround(params.width * scale))) : 0;
}

}  // namespace

// Many texts are only asked their size (layout, hit areas, texts kept off screen), so the size
// comes from an 8-bit render that is dropped at once; the full RGBA raster waits for a draw.
// Both renders lay the block out the same way, so the sizes agree to the pixel.
void TextNode::ensureMeasured() const {
    float scale = std::max(Window::contentScale(), 0.01f);
    int scaleKey = scaleKeyFor(scale);
    if (!_dirty && _rasterScale == scaleKey) return;  // the raster has the size
    if (_measuredValid && _measuredScale == scaleKey) return;
    // Set before the work, so a font or render that fails is not tried again at every size query.
    _measuredValid = true;
    _measuredScale = scaleKey;
    // The early returns below leave a usable size: without a font, the wrapping width by 0; with
    // empty text, the wrapping width by one line.
    _w = _params.width;
    _h = 0;
    TTF_Font* font = fontFor(_params, scale);
    if (!font) return;
    _h = static_cast<float>(TTF_FontLineSkip(font)) / scale;
    if (_params.text.empty()) return;
    int wrapPixels = wrapPixelsFor(_params, scale);
    TTF_SetFontWrappedAlign(font, wrappedAlign(_params.align));
    SDL_Surface* shape = TTF_RenderUTF8_Solid_Wrapped(
        font, _params.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapPixels));
    if (!shape) {
        // The full render will say why when the text is drawn.
        return;
    }
    int width = wrapPixels > 0 ? std::max(wrapPixels, shape->w) : shape->w;
    int height = shape->h;
    SDL_FreeSurface(shape);
    _w = static_cast<float>(width) / scale;
    _h = static_cast<float>(height) / scale;
}

void TextNode::ensureRasterised() const {
    float scale = std::max(Window::contentScale(), 0.01f);
    int scaleKey = scaleKeyFor(scale);
    const auto& raster = renderState()->text;
    // A raster whose GL context has gone (the runtime was restarted) is made again.
    bool rasterAlive = !raster || raster->id == 0 || raster->generation == detail::glGeneration();
    // A missing raster counts as alive, so empty text or a failed render is not repeated at every
    // draw until something changes.
    if (!_dirty && _rasterScale == scaleKey && rasterAlive) return;
    _dirty = false;
    _measuredValid = false;
    _rasterScale = scaleKey;
    auto* state = renderState();
    // Dropped before anything can fail, so an early return leaves no raster instead of the
    // previous text.
    state->text.reset();
    _w = _params.width;
    _h = 0;
    TTF_Font* font = fontFor(_params, scale);
    if (!font) return;
    detail::renderCounters().textRasterisations++;
    _h = static_cast<float>(TTF_FontLineSkip(font)) / scale;
    if (_params.text.empty()) return;

    int wrapPixels = wrapPixelsFor(_params, scale);
    TTF_SetFontWrappedAlign(font, wrappedAlign(_params.align));
    SDL_Surface* raw = TTF_RenderUTF8_Blended_Wrapped(
        font, _params.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapPixels));
    if (!raw) {
        log(std::string("Font error: cannot render text: ") + TTF_GetError());
        return;
    }
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!surface) return;
    // A wrapped block is as wide as its wrapping width, so alignment shows inside it.
    int width = wrapPixels > 0 ? std::max(wrapPixels, surface->w) : surface->w;
    int height = surface->h;
    // With a wrapping width of 200 pixels and a surface 150 wide, centred text starts at 25 and
    // right-aligned text at 50.
    int offset = 0;
    if (width > surface->w) {
        if (_params.align == TextAlign::Center) offset = (width - surface->w) / 2;
        if (_params.align == TextAlign::Right) offset = width - surface->w;
    }
    // Zero-filled, so the margin beside a narrower surface is transparent.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    SDL_LockSurface(surface);
    // Copied row by row because the surface's pitch can be larger than its width times 4.
    for (int row = 0; row < height; ++row)
        std::memcpy(pixels.data() + (static_cast<std::size_t>(row) * width + offset) * 4,
                    static_cast<const std::uint8_t*>(surface->pixels) +
                        static_cast<std::size_t>(row) * surface->pitch,
                    static_cast<std::size_t>(surface->w) * 4);
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    detail::premultiply(pixels.data(), static_cast<std::size_t>(width) * height);
    state->text = detail::textureFromPixels(width, height, std::move(pixels));
    _w = static_cast<float>(width) / scale;
    _h = static_cast<float>(height) / scale;
}

}  // namespace platform
