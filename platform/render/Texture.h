#pragma once
// A GL texture holding premultiplied RGBA. Pixels loaded from files wait on the CPU until the
// first draw, so nodes can be made before (or without) a GL context.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct Texture {
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    unsigned id = 0;                    // GL name, 0 until uploaded
    int width = 0, height = 0;          // pixels
    float density = 1;                  // pixels per natural (1x) unit: 2 for an "@2x" file
    bool opaque = false;                // every pixel of a file's picture fully opaque
    std::string source;                 // file it came from, for messages
    std::vector<std::uint8_t> pending;  // premultiplied RGBA rows, top row first
    unsigned generation = 0;            // the GL context it lives in
    std::uint64_t countedBytes = 0;     // GPU memory it is counted with (textureBytesInUse)
    // Unique in the run: a texture made where a freed one lived is still told apart.
    const std::uint64_t serial = nextSerial();
    // A picture stored without its see-through margins: the whole picture's size in pixels and
    // where the stored pixels lie in it. Zero sizes: the stored pixels are the whole picture.
    int wholeWidth = 0, wholeHeight = 0;
    int left = 0, top = 0;

    [[nodiscard]] bool cropped() const { return wholeWidth > 0 && wholeHeight > 0; }
    // Uploads pending pixels into a GL texture; false when there is no GL context or no pixels.
    bool ensureUploaded();
    // Of the whole picture, margins included.
    [[nodiscard]] float naturalWidth() const { return static_cast<float>(cropped() ? wholeWidth : width) / density; }
    [[nodiscard]] float naturalHeight() const {
        return static_cast<float>(cropped() ? wholeHeight : height) / density;
    }

private:
    static std::uint64_t nextSerial() {
        static std::atomic<std::uint64_t> next{0};
        return ++next;
    }
};

namespace detail {

void premultiply(std::uint8_t* rgba, std::size_t pixelCount);
void unpremultiply(std::uint8_t* rgba, std::size_t pixelCount);

// Decodes an image file (absolute path) into pixels; nullptr and one console line on failure.
[[nodiscard]] std::shared_ptr<Texture> loadTextureFile(const std::string& absolutePath, float density);
// The same without a console line: `error` says why when it yields nothing. Safe on any thread.
[[nodiscard]] std::shared_ptr<Texture> decodeTextureFile(const std::string& absolutePath, float density,
                                                         std::string& error);
// What tells a file saved again under the same name (notes, masks) from the one read before.
struct FileStamp {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of a regular file (symbolic links followed) from one stat(); nullopt when there is
// no such file.
[[nodiscard]] std::optional<FileStamp> stampOf(const std::string& absolutePath);
// The same through the cache, keyed by path; `stamp` is the file's, when the caller has just
// taken it.
[[nodiscard]] std::shared_ptr<Texture> cachedTexture(const std::string& absolutePath, float density,
                                                     const std::optional<FileStamp>& stamp = std::nullopt);
void purgeTextureCache();
// Decodes these files (absolute path, density) on the prefetch worker and puts them into the
// cache when done, unless the cache has them already. Each call replaces the wishes of the one
// before: decodes it does not repeat are dropped. A file asked for while its decode runs waits
// for it instead of decoding it twice.
void prefetchTextures(const std::vector<std::pair<std::string, float>>& files);
// Decodes these files now on a few threads of their own (as many as the cores, up to four):
// for pictures about to be shown, whose decodes would otherwise run one after another on the
// main thread. Asking for one while it is decoded waits for it; one not yet started is decoded
// by the asker. Later prefetch wishes do not call these off; unclaimed ones go into the cache.
void decodeSoon(const std::vector<std::pair<std::string, float>>& files);
// Waits until the threads of decodeSoon have nothing left and takes what they made into the
// cache (tests, benchmarks).
void finishDecodesSoon();
// Stops the threads of decodeSoon (runtime shutdown); decodes not started are dropped.
void stopDecodePool();
// The pictures of the resource folder decoded before the first frame are recorded, so that the
// next start decodes them (decodeSoon) from the outset while the window and the driver start.
// begin reads the last start's list and starts its decodes; end stores this start's list.
// `file` names the list in the caches folder: starts that show different things first (with
// and without the splash) each keep their own.
void beginStartList(const std::string& file = "start-pictures.txt");
void endStartList();
// Uploads the oldest prefetched picture still cached and not yet on the GPU; false when none.
bool uploadPrefetchedTexture();
// Prefetched files not yet decoded or not yet taken into the cache.
[[nodiscard]] std::size_t prefetchesInFlight();
// Counts the texture's GPU memory (RGBA8) towards textureBytesInUse, once.
void countTextureBytes(Texture& texture);
// GPU memory held by the textures that exist.
[[nodiscard]] std::uint64_t textureBytesInUse();
void clearTextureCache();
// The cache keeps pictures no node uses for when they are wanted again, up to a budget in bytes
// of pixels; beyond it the least recently used go first. Pictures in use stay whatever the budget.
// The budget holds the scenes the player may go to next (read ahead) and a few just left, while
// the scene on screen alone may need 40 MiB: every MiB of it is also a MiB of the GL driver's.
constexpr std::size_t kDefaultTextureCacheBudget = std::size_t{32} << 20;
void setTextureCacheBudget(std::size_t bytes);
[[nodiscard]] std::size_t textureCacheBytes();

[[nodiscard]] std::shared_ptr<Texture> textureFromPixels(int width, int height,
                                                         std::vector<std::uint8_t> premultipliedRgba);
// Takes ownership of a GL texture the renderer made.
[[nodiscard]] std::shared_ptr<Texture> textureFromGl(unsigned id, int width, int height);
// Allocates an empty RGBA texture with the renderer's sampling settings; 0 on failure.
[[nodiscard]] unsigned createGlTexture(int width, int height, const void* pixels);

}  // namespace detail

}  // namespace platform
