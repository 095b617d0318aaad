#pragma once
// A framebuffer object with one RGBA colour texture. Rows are stored top row first, like
// decoded images, so the colour texture samples the same way as any other.

#include <memory>

#include "platform/render/Texture.h"

namespace platform::detail {

class RenderTarget {
public:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    ~RenderTarget();

    // (Re)allocates when the size differs or the context changed; false on failure.
    bool ensureSize(int width, int height);
    [[nodiscard]] bool isValid() const;
    [[nodiscard]] unsigned framebuffer() const { return _fbo; }
    [[nodiscard]] int width() const { return _width; }
    [[nodiscard]] int height() const { return _height; }
    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return _texture; }
    // Hands the colour texture over and forgets it; the target must be re-allocated to be used.
    std::shared_ptr<Texture> releaseTexture();

private:
    void _destroy();
    unsigned _fbo = 0;
    unsigned _generation = 0;
    int _width = 0, _height = 0;
    std::shared_ptr<Texture> _texture;
};

// Deletes the framebuffers kept for reuse (renderer shutdown).
void dropSpareRenderTargets();

}  // namespace platform::detail
