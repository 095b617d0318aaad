/*
 * Picks the image file whose density suits the window's content scale and hands it to the texture
 * cache or the decoders. Each path goes through variantOrder and variantPath, and the first
 * variant found wins. loadImage does this for one picture at once and logs a miss, while the two
 * ahead-of-need calls share bestVariants, which passes over misses silently.
 */
#include "platform/render/ImageLoader.h"

#include <filesystem>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"

namespace platform::detail {

// A content scale of 2 gives 2, 3, 4, 1; a scale of 1.4 stays below 1.5 and gives 1, 2, 3, 4.
std::vector<int> variantOrder(float contentScale) {
    int wanted = contentScale >= 4 ? 4 : contentScale >= 3 ? 3 : contentScale >= 1.5f ? 2 : 1;
    // Sharper variants first (they only get scaled down), then coarser ones.
    std::vector<int> order{wanted};
    for (int f = wanted + 1; f <= 4; ++f) order.push_back(f);
    for (int f = wanted - 1; f >= 1; --f) order.push_back(f);
    return order;
}

std::string variantPath(const std::string& path, int factor) {
    if (factor <= 1) return path;
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    std::string suffix = "@" + std::to_string(factor) + "x";
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

std::shared_ptr<Texture> loadImage(const std::string& path, Directory dir, bool useVariants) {
    if (path.empty()) {
        log("File error: empty image path");
        return nullptr;
    }
    std::vector<int> order = useVariants ? variantOrder(Window::contentScale()) : std::vector<int>{1};
    for (int factor : order) {
        auto absolute = Storage::pathFor(variantPath(path, factor), dir);
        if (!absolute) return nullptr;  // storage has said why
        // One stat() says both that the file is there and which version of it the cache holds.
        auto stamp = stampOf(*absolute);
        if (!stamp) continue;
        return cachedTexture(*absolute, static_cast<float>(factor), stamp);
    }
    log("File error: image not found: " + path);
    return nullptr;
}

namespace {

std::vector<std::pair<std::string, float>> bestVariants(const std::vector<std::string>& paths, Directory dir) {
    const auto order = variantOrder(Window::contentScale());
    std::vector<std::pair<std::string, float>> files;
    std::error_code ec;
    for (const auto& path : paths) {
        if (path.empty()) continue;
        for (int factor : order) {
            auto absolute = Storage::pathFor(variantPath(path, factor), dir);
            if (!absolute) break;
            // The error code overload keeps a failed query from throwing; such a file counts as
            // not there.
            if (!std::filesystem::is_regular_file(*absolute, ec)) continue;
            files.emplace_back(std::move(*absolute), static_cast<float>(factor));
            break;
        }
    }
    return files;
}

}  // namespace

void prefetchImages(const std::vector<std::string>& paths, Directory dir) {
    prefetchTextures(bestVariants(paths, dir));
}

void decodeImagesSoon(const std::vector<std::string>& paths, Directory dir) {
    decodeSoon(bestVariants(paths, dir));
}

}  // namespace platform::detail
