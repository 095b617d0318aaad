/*
 * Builds image, sprite and mask objects around textures from the image loader, and passes cache
 * requests straight on to it. Each factory gets its texture first and returns null without one, so
 * a node it hands out starts with a picture. Nodes hold their textures by shared pointer, and
 * releasePictures later empties a whole subtree of them.
 */
#include "platform/display/Image.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/display/Snapshot.h"
#include "platform/render/ImageLoader.h"
#include "platform/render/RenderState.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Texture.h"

namespace platform {

// The texture is needed here just for its natural size; the sized overload asks the loader for it
// again.
std::shared_ptr<ImageNode> ImageNode::create(const std::string& path, Directory dir) {
    auto texture = detail::loadImage(path, dir);
    if (!texture) return nullptr;
    return create(path, texture->naturalWidth(), texture->naturalHeight(), dir);
}

std::shared_ptr<ImageNode> ImageNode::create(const std::string& path, float width, float height,
                                             Directory dir) {
    auto texture = detail::loadImage(path, dir);
    if (!texture) return nullptr;
    // The constructor is protected, so std::make_shared cannot be used here.
    auto node = std::shared_ptr<ImageNode>(new ImageNode());
    node->_texture = std::move(texture);
    node->w = width;
    node->h = height;
    node->name = path;
    return node;
}

std::shared_ptr<ImageNode> ImageNode::fromTexture(std::shared_ptr<Texture> texture, float width,
                                                  float height) {
    if (!texture) return nullptr;
    auto node = std::shared_ptr<ImageNode>(new ImageNode());
    node->_texture = std::move(texture);
    node->w = width;
    node->h = height;
    return node;
}

bool ImageNode::naturalSize(const std::string& path, Directory dir, float& width, float& height) {
    auto texture = detail::loadImage(path, dir);
    // On failure width and height keep the values the caller gave them.
    if (!texture) return false;
    width = texture->naturalWidth();
    height = texture->naturalHeight();
    return true;
}

void ImageNode::prefetch(const std::vector<std::string>& paths, Directory dir) {
    detail::prefetchImages(paths, dir);
}

void ImageNode::decodeSoon(const std::vector<std::string>& paths, Directory dir) {
    detail::decodeImagesSoon(paths, dir);
}

void ImageNode::purgeCache() {
    detail::purgeTextureCache();
}

void ImageNode::setCacheBudget(std::size_t bytes) {
    detail::setTextureCacheBudget(bytes);
}

std::size_t ImageNode::cacheBytes() {
    return detail::textureCacheBytes();
}

std::shared_ptr<SpriteNode> SpriteNode::create(const std::string& sheetPath, int frameWidth, int frameHeight,
                                               int frameCount, Directory dir) {
    if (frameWidth <= 0 || frameHeight <= 0 || frameCount <= 0) {
        log("Display error: sprite sheet " + sheetPath + " needs a positive frame size and count");
        return nullptr;
    }
    auto texture = detail::loadImage(sheetPath, dir);
    if (!texture) return nullptr;
    // The small addition keeps a quotient just under a whole number, such as 3.9999, from losing a
    // column. Partial frames still drop out: a width of 250 with frames of 100 gives 2.
    int columns = static_cast<int>(texture->naturalWidth() / static_cast<float>(frameWidth) + 1e-3f);
    int rows = static_cast<int>(texture->naturalHeight() / static_cast<float>(frameHeight) + 1e-3f);
    if (columns < 1 || rows < 1) {
        log("Display error: sprite sheet " + sheetPath + " is smaller than one frame");
        return nullptr;
    }
    auto node = std::shared_ptr<SpriteNode>(new SpriteNode());
    node->_texture = std::move(texture);
    node->_frameWidth = frameWidth;
    node->_frameHeight = frameHeight;
    // Caps the count at what the sheet holds: 4 columns by 2 rows asked for 10 frames gives 8.
    node->_frameCount = std::min(frameCount, columns * rows);
    node->w = static_cast<float>(frameWidth);
    node->h = static_cast<float>(frameHeight);
    node->name = sheetPath;
    return node;
}

void SpriteNode::setFrame(int index) {
    // create() leaves at least one frame, so the upper bound is never below 0. With 8 frames, 12
    // becomes 7 and -3 becomes 0.
    _frame = std::clamp(index, 0, _frameCount - 1);
}

// Clears the node itself, then walks down depth first. Each reset drops one reference, so a
// texture shared with another holder stays in memory.
void releasePictures(Node& root) {
    if (auto* state = root.renderState()) {
        state->text.reset();
        state->fillImage.reset();
        state->fillImagePath.clear();
        state->target.reset();
        state->drawnValid = false;
    }
    if (auto* image = dynamic_cast<ImageNode*>(&root)) image->_texture.reset();
    if (auto* sprite = dynamic_cast<SpriteNode*>(&root)) sprite->_texture.reset();
    // A snapshot's group is emptied too, so its nodes lose their pictures even if something else
    // still holds them.
    if (auto* snapshot = dynamic_cast<SnapshotNode*>(&root); snapshot && snapshot->group())
        releasePictures(*snapshot->group());
    if (auto* group = dynamic_cast<Group*>(&root))
        for (const auto& child : group->children()) releasePictures(*child);
}

std::shared_ptr<Mask> Mask::create(const std::string& path, Directory dir) {
    // A mask is measured in its file's pixels (mask scales convert them to content units).
    auto texture = detail::loadImage(path, dir, false);
    if (!texture) return nullptr;
    auto mask = std::make_shared<Mask>();
    // The local pointer is empty after this move, so the size is read through the mask's own.
    mask->_texture = std::move(texture);
    mask->_w = static_cast<float>(mask->_texture->width);
    mask->_h = static_cast<float>(mask->_texture->height);
    return mask;
}

}  // namespace platform
