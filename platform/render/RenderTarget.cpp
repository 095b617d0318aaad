#include "platform/render/RenderTarget.h"

#include "platform/core/Runtime.h"
#include "platform/render/Gl.h"

namespace platform::detail {

RenderTarget::~RenderTarget() {
    _destroy();
}

void RenderTarget::_destroy() {
    if (_fbo != 0 && glAlive() && _generation == glGeneration()) {
        GLuint name = _fbo;
        glDeleteFramebuffers(1, &name);
    }
    _fbo = 0;
    _texture.reset();
    _width = _height = 0;
}

bool RenderTarget::isValid() const {
    return _fbo != 0 && _texture && _generation == glGeneration() && glAlive();
}

bool RenderTarget::ensureSize(int width, int height) {
    if (width <= 0 || height <= 0 || !glAlive()) return false;
    if (isValid() && width == _width && height == _height) return true;
    _destroy();
    unsigned tex = createGlTexture(width, height, nullptr);
    if (tex == 0) return false;
    _texture = textureFromGl(tex, width, height);
    GLuint fbo = 0;
    glCheck(glGenFramebuffers(1, &fbo));
    glCheck(glBindFramebuffer(GL_FRAMEBUFFER, fbo));
    glCheck(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0));
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("GL error: framebuffer " + std::to_string(width) + "x" + std::to_string(height) +
            " is incomplete (status " + std::to_string(status) + ") while " + glActivity());
        glDeleteFramebuffers(1, &fbo);
        _texture.reset();
        return false;
    }
    _fbo = fbo;
    _generation = glGeneration();
    _width = width;
    _height = height;
    return true;
}

std::shared_ptr<Texture> RenderTarget::releaseTexture() {
    auto texture = std::move(_texture);
    _destroy();
    return texture;
}

}  // namespace platform::detail
