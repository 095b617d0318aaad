#include "platform/display/Capture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/render/Affine.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace {

struct Region {
    Bounds bounds;
    int pixelWidth = 0, pixelHeight = 0;
};

std::optional<Region> regionFor(const Bounds& bounds, float pixelsPerUnit) {
    if (!(bounds.width() > 0) || !(bounds.height() > 0) || !(pixelsPerUnit > 0)) return std::nullopt;
    Region r;
    r.bounds = bounds;
    r.pixelWidth = std::max(1, static_cast<int>(std::lround(bounds.width() * pixelsPerUnit)));
    r.pixelHeight = std::max(1, static_cast<int>(std::lround(bounds.height() * pixelsPerUnit)));
    // Anything bigger than a GL texture can hold is a mistake, not a photo.
    if (r.pixelWidth > 16384 || r.pixelHeight > 16384) return std::nullopt;
    return r;
}

// Draws the node, placed as on screen, into a new target covering `region`.
std::unique_ptr<detail::RenderTarget> renderRegion(Node& node, const Region& region, Colour clear) {
    auto target = std::make_unique<detail::RenderTarget>();
    if (!target->ensureSize(region.pixelWidth, region.pixelHeight)) return nullptr;
    float sx = static_cast<float>(region.pixelWidth) / region.bounds.width();
    float sy = static_cast<float>(region.pixelHeight) / region.bounds.height();
    auto toPixels = detail::Affine::scale(sx, sy) *
                    detail::Affine::translate(-region.bounds.xMin, -region.bounds.yMin) *
                    detail::parentTransform(node);
    float alpha = 1;
    for (const Group* p = node.parent(); p; p = p->parent()) alpha *= p->alpha;
    if (!detail::renderNodeInto(*target, node, toPixels, alpha, clear)) return nullptr;
    return target;
}

}  // namespace

std::shared_ptr<ImageNode> Capture::node(const std::shared_ptr<Node>& node) {
    if (!node || !detail::rendererReady()) {
        log("Capture error: nothing to capture (no node or no renderer)");
        return nullptr;
    }
    Bounds bounds = node->contentBounds();
    auto region = regionFor(bounds, Window::contentScale());
    if (!region) {
        log("Capture error: the node shows nothing to capture");
        return nullptr;
    }
    auto target = renderRegion(*node, *region, Colour{0, 0, 0, 0});
    if (!target) {
        log("Capture error: cannot render the node");
        return nullptr;
    }
    auto image = ImageNode::fromTexture(target->releaseTexture(), bounds.width(), bounds.height());
    image->x = (bounds.xMin + bounds.xMax) / 2;
    image->y = (bounds.yMin + bounds.yMax) / 2;
    return image;
}

bool Capture::save(const std::shared_ptr<Node>& node, const std::string& path, Directory dir,
                   const SaveOptions& options) {
    if (!node || !detail::rendererReady()) {
        log("Capture error: nothing to save (no node or no renderer)");
        return false;
    }
    auto absolute = Storage::pathFor(path, dir);
    if (!absolute) return false;  // storage has said why
    // What shows on screen: the node's box, cut to the visible area.
    Bounds b = node->contentBounds();
    Bounds visible{Window::visibleOriginX(), Window::visibleOriginY(),
                   Window::visibleOriginX() + Window::visibleContentWidth(),
                   Window::visibleOriginY() + Window::visibleContentHeight()};
    b.xMin = std::max(b.xMin, visible.xMin);
    b.yMin = std::max(b.yMin, visible.yMin);
    b.xMax = std::min(b.xMax, visible.xMax);
    b.yMax = std::min(b.yMax, visible.yMax);
    auto region = regionFor(b, Window::contentScale() * options.scale);
    if (!region) {
        log("Capture error: the node shows nothing on screen to save to " + path);
        return false;
    }
    Colour clear{0, 0, 0, 0};
    if (!options.transparentBackground) {
        // The stage's own background, opaque.
        clear = detail::stageClearColour();
        clear.a = 1;
    }
    auto target = renderRegion(*node, *region, clear);
    std::vector<unsigned char> pixels;
    if (!target || !detail::readPixels(*target, pixels)) {
        log("Capture error: cannot render the node for " + path);
        return false;
    }
    // PNG keeps transparency and wants straight alpha; JPEG has none, so premultiplied colour is
    // the picture over black.
    if (options.format == Format::Png)
        detail::unpremultiply(pixels.data(), pixels.size() / 4);
    else
        for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), region->pixelWidth, region->pixelHeight, 32,
                                           region->pixelWidth * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log(std::string("Capture error: ") + SDL_GetError());
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(*absolute).parent_path(), ec);
    int rc = options.format == Format::Png
                 ? IMG_SavePNG(surface, absolute->c_str())
                 : IMG_SaveJPG(surface, absolute->c_str(), std::clamp(options.jpegQuality, 1, 100));
    SDL_FreeSurface(surface);
    if (rc != 0) {
        log("File error: cannot write " + *absolute + ": " + IMG_GetError());
        return false;
    }
    return true;
}

bool Capture::saveScreen(const std::string& path, Directory dir, Format format) {
    auto absolute = Storage::pathFor(path, dir);
    if (!absolute) return false;
    auto* screen = detail::screenTarget();
    std::vector<unsigned char> pixels;
    if (!screen || !detail::readPixels(*screen, pixels)) {
        log("Capture error: no frame has been rendered yet");
        return false;
    }
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), screen->width(), screen->height(), 32, screen->width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(*absolute).parent_path(), ec);
    int rc = format == Format::Png ? IMG_SavePNG(surface, absolute->c_str())
                                   : IMG_SaveJPG(surface, absolute->c_str(), 90);
    SDL_FreeSurface(surface);
    if (rc != 0) {
        log("File error: cannot write " + *absolute + ": " + IMG_GetError());
        return false;
    }
    return true;
}

bool Capture::screenPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    auto* screen = detail::screenTarget();
    if (!screen || !detail::readPixels(*screen, rgba)) return false;
    detail::unpremultiply(rgba.data(), rgba.size() / 4);
    width = screen->width();
    height = screen->height();
    return true;
}

}  // namespace platform
