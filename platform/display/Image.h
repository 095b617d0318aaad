#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Node.h"
#include "platform/storage/Storage.h"

namespace platform {

struct Texture;

// An image file at its natural size or at a given size. Variants "@2x", "@3x", "@4x" beside
// the file are chosen from content scale 1.5, 3 and 4; the natural size is always the 1x size.
// Textures are cached by path and shared.
class ImageNode : public Node {
public:
    // nullptr (and one console line) when the file is missing or not an image.
    static std::shared_ptr<ImageNode> create(const std::string& path,
                                             Directory dir = Directory::Resource);
    static std::shared_ptr<ImageNode> create(const std::string& path, float width, float height,
                                             Directory dir = Directory::Resource);
    // Wraps a texture made by the platform (captures).
    static std::shared_ptr<ImageNode> fromTexture(std::shared_ptr<Texture> texture, float width,
                                                  float height);
    // Decodes the files on the background worker, so that no frame waits for them, and calls
    // `onReady` on the main thread from the frame loop with one node per file, in order, each of
    // the given size, or null for a file that is missing or no image (one console line each).
    // Not through the cache: each call reads the files as they are now. Once `wanted` has
    // expired the files left are not decoded and `onReady` is not called.
    static void createInBackground(std::vector<std::string> paths, Directory dir, float width, float height,
                                   std::function<void(std::vector<std::shared_ptr<ImageNode>>)> onReady,
                                   std::weak_ptr<const void> wanted);
    float w = 0, h = 0;
    [[nodiscard]] float width() const override { return w; }
    [[nodiscard]] float height() const override { return h; }
    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return _texture; }

    // Natural (1x) size of an image file without creating a node; false when it cannot load.
    static bool naturalSize(const std::string& path, Directory dir, float& width, float& height);
    // Has these image files decoded on a worker and uploaded before they are shown, so that
    // the frame that first shows them does not decode them. Each call replaces the wishes of
    // the one before (decodes not started for files it does not name are dropped); what is
    // decoded joins the cache under its budget.
    static void prefetch(const std::vector<std::string>& paths, Directory dir = Directory::Resource);
    // Has the best variant of each path decoded now on several threads, for pictures about to
    // be made into nodes one after another (a scene being built).
    static void decodeSoon(const std::vector<std::string>& paths, Directory dir = Directory::Resource);
    // Drops cached textures no node uses any more.
    static void purgeCache();
    // Cached textures no node uses are kept for reuse while the cache holds at most this many
    // bytes of pixels, those in use included (32 MiB unless told), least recently used dropped
    // first; textures in use are never dropped.
    static void setCacheBudget(std::size_t bytes);
    // Bytes of pixels the cache holds now, in use or not.
    [[nodiscard]] static std::size_t cacheBytes();

protected:
    ImageNode() = default;
    std::shared_ptr<Texture> _texture;
    friend void releasePictures(Node& root);
};

// One frame of a uniform sprite sheet: frames laid out left to right, top to bottom.
class SpriteNode : public Node {
public:
    static std::shared_ptr<SpriteNode> create(const std::string& sheetPath, int frameWidth,
                                              int frameHeight, int frameCount,
                                              Directory dir = Directory::Resource);
    void setFrame(int index);  // 0-based; out-of-range values are clamped
    [[nodiscard]] int frame() const { return _frame; }
    [[nodiscard]] int frameCount() const { return _frameCount; }
    float w = 0, h = 0;  // drawn size, the frame size unless changed
    [[nodiscard]] float width() const override { return w; }
    [[nodiscard]] float height() const override { return h; }
    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return _texture; }
    [[nodiscard]] int frameWidth() const { return _frameWidth; }
    [[nodiscard]] int frameHeight() const { return _frameHeight; }

protected:
    SpriteNode() = default;
    std::shared_ptr<Texture> _texture;
    friend void releasePictures(Node& root);
    int _frame = 0, _frameCount = 1, _frameWidth = 0, _frameHeight = 0;
};

// Lets go of every picture a subtree taken off the stage for good still holds (images, sprite
// sheets, rasterised text, shape fills, snapshot targets), so that their memory goes back now
// rather than when the last holder of the nodes lets them go (a scene that has left is kept a
// frame longer while its callbacks may still be running). The nodes stay usable, but draw no
// pictures any more.
void releasePictures(Node& root);

// A greyscale image used as a mask (luminance is coverage; outside the image is hidden).
class Mask {
public:
    static std::shared_ptr<Mask> create(const std::string& path, Directory dir = Directory::Resource);
    [[nodiscard]] float width() const { return _w; }
    [[nodiscard]] float height() const { return _h; }
    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return _texture; }

private:
    std::shared_ptr<Texture> _texture;
    float _w = 0, _h = 0;
};

}  // namespace platform
