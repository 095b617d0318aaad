#include "platform/render/RenderTarget.h"

#include <vector>

#include "platform/core/Runtime.h"
#include "platform/render/Gl.h"

namespace platform::detail {

namespace {

// Framebuffers of targets that went (a scene that has faded out), kept for the next target of
// the same size (the scene that comes next): making one allocates and touches its memory in
// the driver, in the very frame that starts a cross-fade.
struct Spare {
    unsigned fbo = 0;
    std::shared_ptr<Texture> texture;
    unsigned generation = 0;
    int width = 0, height = 0;
};
constexpr std::size_t kMostSpares = 2;

std::vector<Spare>& spares() {
    // Never destroyed: targets held by other statics give theirs back at exit.
    static auto* s = new std::vector<Spare>;
    return *s;
}

void deleteFramebuffer(unsigned fbo, unsigned generation) {
    if (fbo != 0 && glAlive() && generation == glGeneration()) {
        GLuint name = fbo;
        glDeleteFramebuffers(1, &name);
    }
}

}  // namespace

RenderTarget::~RenderTarget() {
    _destroy();
}

void RenderTarget::_destroy() {
    if (isValid() && _texture.use_count() == 1) {
        auto& s = spares();
        if (s.size() >= kMostSpares) {
            deleteFramebuffer(s.front().fbo, s.front().generation);
            s.erase(s.begin());
        }
        s.push_back(Spare{_fbo, std::move(_texture), _generation, _width, _height});
    } else {
        deleteFramebuffer(_fbo, _generation);
    }
    _fbo = 0;
    _texture.reset();
    _width = _height = 0;
}

void dropSpareRenderTargets() {
    for (auto& spare : spares()) deleteFramebuffer(spare.fbo, spare.generation);
    spares().clear();
}

bool RenderTarget::isValid() const {
    return _fbo != 0 && _texture && _generation == glGeneration() && glAlive();
}

bool RenderTarget::ensureSize(int width, int height) {
    if (width <= 0 || height <= 0 || !glAlive()) return false;
    if (isValid() && width == _width && height == _height) return true;
    _destroy();
    auto& s = spares();
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (it->width != width || it->height != height || it->generation != glGeneration()) continue;
        _fbo = it->fbo;
        _texture = std::move(it->texture);
        _generation = it->generation;
        _width = width;
        _height = height;
        s.erase(it);
        _texture->opaque = false;  // whatever its last user drew
        return true;
    }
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
