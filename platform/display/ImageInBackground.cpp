// Image nodes whose files are decoded on the background worker.

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>

#include "platform/core/Background.h"
#include "platform/core/Runtime.h"
#include "platform/display/Image.h"
#include "platform/render/Texture.h"

namespace platform {

namespace {

// Decodes an image file into premultiplied pixels waiting for their upload. Off the main thread:
// it logs nothing and leaves the console line in `error`.
std::shared_ptr<Texture> decodeQuietly(const std::string& absolute, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(absolute, ec)) {
        error = "File error: image not found: " + absolute;
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(absolute.c_str());
    if (!loaded) {
        error = "File error: cannot read image " + absolute + ": " + IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba || rgba->w <= 0 || rgba->h <= 0) {
        error = "File error: cannot convert image " + absolute + ": " + SDL_GetError();
        if (rgba) SDL_FreeSurface(rgba);
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->width = rgba->w;
    texture->height = rgba->h;
    texture->source = absolute;
    texture->pending.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row)
        std::memcpy(texture->pending.data() + static_cast<std::size_t>(row) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(row) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    detail::premultiply(texture->pending.data(), static_cast<std::size_t>(texture->width) * texture->height);
    return texture;
}

struct Decoded {
    std::vector<std::shared_ptr<Texture>> textures;
    std::vector<std::string> errors;
};

}  // namespace

void ImageNode::createInBackground(std::vector<std::string> paths, Directory dir, float width, float height,
                                   std::function<void(std::vector<std::shared_ptr<ImageNode>>)> onReady,
                                   std::weak_ptr<const void> wanted) {
    // Paths are resolved here: storage is the main thread's.
    std::vector<std::string> files;
    std::vector<bool> resolved;
    for (const auto& path : paths) {
        auto absolute = Storage::pathFor(path, dir);  // says why when it cannot
        files.push_back(absolute.value_or(std::string()));
        resolved.push_back(absolute.has_value());
    }
    auto decoded = std::make_shared<Decoded>();
    Background::run(
        [files, resolved, wanted, decoded] {
            for (std::size_t i = 0; i < files.size(); ++i) {
                if (wanted.expired()) return;  // nobody waits for these any more
                std::string error;
                decoded->textures.push_back(resolved[i] ? decodeQuietly(files[i], error) : nullptr);
                if (!error.empty()) decoded->errors.push_back(std::move(error));
            }
        },
        [decoded, wanted, width, height, count = files.size(), onReady = std::move(onReady)]() mutable {
            if (wanted.expired() || decoded->textures.size() != count) return;
            for (const auto& line : decoded->errors) log(line);
            // A full-screen picture costs the driver a few milliseconds to take in: one call's
            // pictures go up a frame, the first draw finds them there.
            Background::whenReady([decoded, wanted, width, height, onReady = std::move(onReady)](bool finish) {
                static std::uint64_t lastFrame = ~std::uint64_t{0};
                if (wanted.expired()) return true;
                if (!finish && lastFrame == Runtime::frameCount()) return false;
                lastFrame = Runtime::frameCount();
                std::vector<std::shared_ptr<ImageNode>> nodes;
                for (auto& texture : decoded->textures) {
                    if (texture) (void)texture->ensureUploaded();
                    nodes.push_back(fromTexture(texture, width, height));
                }
                if (onReady) onReady(std::move(nodes));
                return true;
            });
        });
}

}  // namespace platform
