// Image nodes whose files are decoded on the background worker.

#include <cstdint>

#include "platform/core/Background.h"
#include "platform/core/Runtime.h"
#include "platform/display/Image.h"
#include "platform/render/Texture.h"

namespace platform {

namespace {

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
                decoded->textures.push_back(resolved[i] ? detail::decodeTextureFile(files[i], 1, error) : nullptr);
                if (!error.empty()) decoded->errors.push_back("File error: " + error);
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
