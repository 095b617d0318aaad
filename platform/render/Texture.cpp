#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "platform/core/Runtime.h"
#include "platform/render/Gl.h"
#include "platform/render/RenderCounters.h"

namespace platform {

namespace {
std::atomic<std::uint64_t> g_textureBytes{0};
}  // namespace

Texture::~Texture() {
    g_textureBytes -= countedBytes;
    if (id != 0 && detail::glAlive() && generation == detail::glGeneration()) {
        GLuint name = id;
        glDeleteTextures(1, &name);
    }
}

bool Texture::ensureUploaded() {
    if (id != 0 && generation == detail::glGeneration()) return true;
    if (!detail::glAlive() || pending.empty() || width <= 0 || height <= 0) return false;
    id = detail::createGlTexture(width, height, pending.data());
    if (id == 0) return false;
    generation = detail::glGeneration();
    detail::renderCounters().textureUploads++;
    detail::countTextureBytes(*this);
    // The GPU copy is the only one needed from now on.
    std::vector<std::uint8_t>().swap(pending);
    return true;
}

namespace detail {

namespace {

struct CacheEntry {
    std::shared_ptr<Texture> texture;
    // Files saved again under the same name (notes, masks) must not show their old pixels.
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    std::size_t bytes = 0;     // its pixels, on the CPU until uploaded and in the driver after
    std::uint64_t lastUse = 0;  // when it was last asked for, by the cache's own clock
};

struct Cache {
    std::unordered_map<std::string, CacheEntry> entries;
    std::size_t bytes = 0;
    std::size_t budget = kDefaultTextureCacheBudget;
    std::uint64_t clock = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

void forget(Cache& c, std::unordered_map<std::string, CacheEntry>::iterator it) {
    c.bytes -= it->second.bytes;
    c.entries.erase(it);
}

// Least recently used first, never a texture a node still holds (and so none on screen), until
// the cache fits its budget again.
void trim(Cache& c) {
    while (c.bytes > c.budget) {
        auto victim = c.entries.end();
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
            if (it->second.texture.use_count() > 1) continue;
            if (victim == c.entries.end() || it->second.lastUse < victim->second.lastUse) victim = it;
        }
        if (victim == c.entries.end()) return;  // everything left is in use
        forget(c, victim);
    }
}

void ensureImageInit() {
    static bool done = false;
    if (done) return;
    done = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

}  // namespace

void premultiply(std::uint8_t* rgba, std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        unsigned a = rgba[3];
        if (a == 255) continue;
        rgba[0] = static_cast<std::uint8_t>((rgba[0] * a + 127) / 255);
        rgba[1] = static_cast<std::uint8_t>((rgba[1] * a + 127) / 255);
        rgba[2] = static_cast<std::uint8_t>((rgba[2] * a + 127) / 255);
    }
}

void unpremultiply(std::uint8_t* rgba, std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        unsigned a = rgba[3];
        if (a == 255) continue;
        if (a == 0) {
            rgba[0] = rgba[1] = rgba[2] = 0;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            unsigned v = (rgba[k] * 255u + a / 2) / a;
            rgba[k] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
        }
    }
}

std::shared_ptr<Texture> loadTextureFile(const std::string& absolutePath, float density) {
    ensureImageInit();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(absolutePath, ec)) {
        log("File error: image not found: " + absolutePath);
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(absolutePath.c_str());
    if (!loaded) {
        log("File error: cannot read image " + absolutePath + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba || rgba->w <= 0 || rgba->h <= 0) {
        log("File error: cannot convert image " + absolutePath + ": " + SDL_GetError());
        if (rgba) SDL_FreeSurface(rgba);
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->width = rgba->w;
    texture->height = rgba->h;
    texture->density = density > 0 ? density : 1;
    texture->source = absolutePath;
    texture->pending.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row)
        std::memcpy(
            texture->pending.data() + static_cast<std::size_t>(row) * rgba->w * 4,
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(row) * rgba->pitch,
            static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    premultiply(texture->pending.data(), static_cast<std::size_t>(texture->width) * texture->height);
    return texture;
}

std::shared_ptr<Texture> cachedTexture(const std::string& absolutePath, float density) {
    auto& c = cache();
    std::error_code ec;
    auto modified = std::filesystem::last_write_time(absolutePath, ec);
    auto size = ec ? 0 : std::filesystem::file_size(absolutePath, ec);
    auto it = c.entries.find(absolutePath);
    if (it != c.entries.end() && !ec && it->second.modified == modified && it->second.size == size) {
        it->second.lastUse = ++c.clock;
        return it->second.texture;
    }
    if (it != c.entries.end()) forget(c, it);
    auto texture = loadTextureFile(absolutePath, density);
    if (!texture) return nullptr;
    std::size_t bytes = static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height) * 4;
    c.entries[absolutePath] = CacheEntry{texture, modified, size, bytes, ++c.clock};
    c.bytes += bytes;
    trim(c);
    return texture;
}

void purgeTextureCache() {
    auto& c = cache();
    for (auto it = c.entries.begin(); it != c.entries.end();) {
        auto next = std::next(it);
        if (it->second.texture.use_count() <= 1) forget(c, it);
        it = next;
    }
}

void clearTextureCache() {
    cache().entries.clear();
    cache().bytes = 0;
}

void setTextureCacheBudget(std::size_t bytes) {
    cache().budget = bytes;
    trim(cache());
}

std::size_t textureCacheBytes() {
    return cache().bytes;
}

std::shared_ptr<Texture> textureFromPixels(int width, int height,
                                           std::vector<std::uint8_t> premultipliedRgba) {
    auto texture = std::make_shared<Texture>();
    texture->width = width;
    texture->height = height;
    texture->pending = std::move(premultipliedRgba);
    return texture;
}

std::shared_ptr<Texture> textureFromGl(unsigned id, int width, int height) {
    auto texture = std::make_shared<Texture>();
    texture->id = id;
    texture->width = width;
    texture->height = height;
    texture->generation = glGeneration();
    countTextureBytes(*texture);
    return texture;
}

void countTextureBytes(Texture& texture) {
    const auto bytes = static_cast<std::uint64_t>(texture.width) * static_cast<std::uint64_t>(texture.height) * 4u;
    g_textureBytes += bytes - texture.countedBytes;
    texture.countedBytes = bytes;
}

std::uint64_t textureBytesInUse() {
    return g_textureBytes.load();
}

unsigned createGlTexture(int width, int height, const void* pixels) {
    if (!glAlive()) return 0;
    GLuint name = 0;
    glCheck(glGenTextures(1, &name));
    glCheck(glBindTexture(GL_TEXTURE_2D, name));
    glCheck(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    glCheck(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    glCheck(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    glCheck(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    glCheck(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    glCheck(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels));
    return name;
}

}  // namespace detail

}  // namespace platform
