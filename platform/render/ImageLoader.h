#pragma once
// Image files by content scale: "name@2x.png" from scale 1.5, "@3x" from 3, "@4x" from 4, each
// falling back to the nearest variant that exists.

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/storage/Storage.h"

namespace platform::detail {

// The variant factors to try for a content scale, best first (1 means the plain file).
[[nodiscard]] std::vector<int> variantOrder(float contentScale);
// "dir/name.png" with factor 2 gives "dir/name@2x.png".
[[nodiscard]] std::string variantPath(const std::string& path, int factor);
// Loads (through the cache) the best variant of `path`; nullptr and one console line when
// none can be read. The texture's density is its variant factor.
[[nodiscard]] std::shared_ptr<Texture> loadImage(const std::string& path, Directory dir,
                                                 bool useVariants = true);
// Has the best variant of each path decoded ahead of need (prefetchTextures); paths that name
// no file are skipped without a word (they are reported when they are loaded).
void prefetchImages(const std::vector<std::string>& paths, Directory dir);
// The same on the threads of decodeSoon.
void decodeImagesSoon(const std::vector<std::string>& paths, Directory dir);

}  // namespace platform::detail
