#include "platform/render/Texture.h"

#include <SDL.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Prefetch.h"
#include "platform/core/Runtime.h"
#include "platform/render/Gl.h"
#include "platform/render/ImageLibrary.h"
#include "platform/render/PictureDecoder.h"
#include "platform/render/RenderCounters.h"
#include "platform/storage/Storage.h"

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
    FileStamp stamp;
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

// Least recently used first, never a texture a node still holds (and so none on screen) nor one
// `keep` names, until the cache and `incoming` bytes of pictures about to be decoded fit the
// budget together.
void trim(Cache& c, std::size_t incoming = 0, const std::unordered_set<std::string>* keep = nullptr) {
    while (c.bytes + incoming > c.budget) {
        auto victim = c.entries.end();
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
            if (it->second.texture.use_count() > 1) continue;
            if (keep && keep->count(it->first)) continue;
            if (victim == c.entries.end() || it->second.lastUse < victim->second.lastUse) victim = it;
        }
        if (victim == c.entries.end()) return;  // everything left is in use
        forget(c, victim);
    }
}

// The bytes of RGBA pixels a PNG or JPEG file decodes to, read from its header; 0 when the
// header does not say. Decodes run on other threads and add to memory before their pictures
// join the cache, so room is made for them first.
std::size_t decodedBytes(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    unsigned char head[24];
    std::size_t width = 0, height = 0;
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    auto be16 = [](const unsigned char* p) { return static_cast<std::size_t>(p[0] << 8 | p[1]); };
    if (got >= 24 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        width = be16(head + 16) << 16 | be16(head + 18);
        height = be16(head + 20) << 16 | be16(head + 22);
    } else if (got >= 4 && head[0] == 0xFF && head[1] == 0xD8) {
        // Segments follow one another up to the frame header, which gives the size.
        long at = 2;
        unsigned char segment[9];
        while (std::fseek(file, at, SEEK_SET) == 0 && std::fread(segment, 1, 4, file) == 4 && segment[0] == 0xFF) {
            const unsigned marker = segment[1];
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                if (std::fread(segment + 4, 1, 5, file) == 5) {
                    height = be16(segment + 5);
                    width = be16(segment + 7);
                }
                break;
            }
            at += 2 + static_cast<long>(be16(segment + 2));
        }
    }
    std::fclose(file);
    return width * height * 4;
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

namespace {

std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The "trIm" chunk of a PNG written without its margins (between the header and the first
// image data): whole width and height, left and top. Checked against the stored size.
void readCropping(const std::string& path, Texture& texture) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return;
    unsigned char head[256];
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got < 8 || std::memcmp(head, kSignature, 8) != 0) return;
    for (std::size_t at = 8; at + 12 <= got;) {
        const std::uint32_t length = be32(head + at);
        if (std::memcmp(head + at + 4, "IDAT", 4) == 0 || length > got) return;
        if (std::memcmp(head + at + 4, "trIm", 4) == 0 && length == 16 && at + 8 + 16 <= got) {
            const unsigned char* d = head + at + 8;
            const std::uint32_t w = be32(d), h = be32(d + 4), x = be32(d + 8), y = be32(d + 12);
            const auto sw = static_cast<std::uint32_t>(texture.width), sh = static_cast<std::uint32_t>(texture.height);
            if (w > 16384 || h > 16384 || x > w || y > h || sw > w - x || sh > h - y) return;
            texture.wholeWidth = static_cast<int>(w);
            texture.wholeHeight = static_cast<int>(h);
            texture.left = static_cast<int>(x);
            texture.top = static_cast<int>(y);
            return;
        }
        at += 12 + length;
    }
}

// Straight-alpha rows as decoded become what a texture keeps.
void finishDecodedPicture(const std::string& path, Texture& texture) {
    const std::size_t pixels = static_cast<std::size_t>(texture.width) * texture.height;
    texture.opaque = true;
    for (std::size_t i = 3; i < pixels * 4; i += 4)
        if (texture.pending[i] != 255) {
            texture.opaque = false;
            break;
        }
    premultiply(texture.pending.data(), pixels);
    readCropping(path, texture);
}

}  // namespace

// Decodes without a word to the console (the prefetch worker may not write there); `error`
// says why when it yields nothing.
std::shared_ptr<Texture> decodeTextureFile(const std::string& absolutePath, float density, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(absolutePath, ec)) {
        error = "image not found: " + absolutePath;
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->density = density > 0 ? density : 1;
    texture->source = absolutePath;
    if (decodePictureDirectly(absolutePath, texture->pending, texture->width, texture->height)) {
        finishDecodedPicture(absolutePath, *texture);
        return texture;
    }
    std::string missing;
    const ImageLibrary* images = loadImageLibrary(&missing);
    if (!images) {
        error = "cannot read image " + absolutePath + ": " + missing;
        return nullptr;
    }
    SDL_Surface* loaded = images->load(absolutePath.c_str());
    if (!loaded) {
        error = "cannot read image " + absolutePath + ": " + IMG_GetError();
        return nullptr;
    }
    if (loaded->w <= 0 || loaded->h <= 0) {
        error = "cannot convert image " + absolutePath + ": it has no pixels";
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    texture->width = loaded->w;
    texture->height = loaded->h;
    texture->pending.resize(static_cast<std::size_t>(loaded->w) * loaded->h * 4);
    // Straight into the texture's rows where the file's pixels are plain colours: a converted
    // copy of a full-screen picture would be one more 4 MB at once, on each decoding thread.
    // Palettes and colour keys go through a converted surface, which knows what they mean.
    const bool plain = !SDL_ISPIXELFORMAT_INDEXED(loaded->format->format) && !SDL_HasColorKey(loaded);
    bool converted = false;
    if (plain) {
        SDL_LockSurface(loaded);
        converted = SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels, loaded->pitch,
                                      SDL_PIXELFORMAT_RGBA32, texture->pending.data(), loaded->w * 4) == 0;
        SDL_UnlockSurface(loaded);
    }
    if (!converted) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba) {
            error = "cannot convert image " + absolutePath + ": " + SDL_GetError();
            SDL_FreeSurface(loaded);
            return nullptr;
        }
        SDL_LockSurface(rgba);
        for (int row = 0; row < rgba->h; ++row)
            std::memcpy(
                texture->pending.data() + static_cast<std::size_t>(row) * rgba->w * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(row) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
    }
    SDL_FreeSurface(loaded);
    finishDecodedPicture(absolutePath, *texture);
    return texture;
}

std::shared_ptr<Texture> loadTextureFile(const std::string& absolutePath, float density) {
    std::string error;
    renderCounters().imageDecodes++;
    auto texture = decodeTextureFile(absolutePath, density, error);
    if (!texture) log("File error: " + error);
    return texture;
}

namespace {

// A picture being decoded ahead of need. The main thread owns the map of them; the state and
// the result are shared with the worker under the decode's own lock.
struct Decode {
    enum class State { Queued, Running, Done, Cancelled };
    std::string path;
    float density = 1;
    std::mutex mutex;
    std::condition_variable done;
    State state = State::Queued;
    std::shared_ptr<Texture> texture;  // none when the file could not be decoded
    std::optional<FileStamp> stamp;  // of the file as it was decoded
    // Wanted now (decodeSoon), not merely ahead: later prefetch wishes do not call it off.
    // Main thread only.
    bool urgent = false;
};

struct Prefetched {
    std::unordered_map<std::string, std::shared_ptr<Decode>> decodes;
    // Cached but not yet uploaded, oldest first.
    std::deque<std::weak_ptr<Texture>> uploads;
    // Urgent decodes nobody has asked for yet; taken into the cache once they are done.
    std::vector<std::shared_ptr<Decode>> unclaimed;
};

// Threads for decodes wanted now: as many as the cores the process may run on, up to four.
struct DecodePool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Decode>> queue;
    std::condition_variable idle;
    std::vector<std::thread> threads;
    int running = 0;
    // Decodes run at once: every core's worth while the game starts (the main thread is busy
    // with the window and driver then), one core fewer once it plays, so the frame being drawn
    // keeps a core while the pictures of the next scene are decoded.
    int limit = 4;
    bool playing = false;
    bool stopping = false;
    ~DecodePool() { stop(); }
    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            queue.clear();
        }
        wake.notify_all();
        for (auto& thread : threads) thread.join();
        threads.clear();
    }
};

DecodePool& pool() {
    static DecodePool p;
    return p;
}

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

// What the last start decoded before its first frame, and what this one has so far.
struct StartList {
    bool recording = false;
    std::string file;
    std::vector<std::string> read;      // "density<TAB>path" lines, paths in the resource folder
    std::vector<std::string> recorded;
    std::unordered_set<std::string> seen;
};

StartList& startList() {
    static StartList l;
    return l;
}

Prefetched& prefetched() {
    static Prefetched p;
    return p;
}

void decodeAhead(Decode& d) {
    {
        std::lock_guard lock(d.mutex);
        if (d.state == Decode::State::Cancelled) return;
        d.state = Decode::State::Running;
    }
    auto stamp = stampOf(d.path);
    std::string error;
    auto texture = stamp ? decodeTextureFile(d.path, d.density, error) : nullptr;
    std::lock_guard lock(d.mutex);
    d.texture = std::move(texture);
    d.stamp = stamp;
    d.state = Decode::State::Done;
    d.done.notify_all();
}

void insert(Cache& c, const std::string& path, std::shared_ptr<Texture> texture, const FileStamp& stamp) {
    std::size_t bytes = static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height) * 4;
    c.entries[path] = CacheEntry{std::move(texture), stamp, bytes, ++c.clock};
    c.bytes += bytes;
}

// The picture a decode made for `path`, when it has one for the file as it is now: a decode
// not yet started is called off (the caller decodes at once), one running is waited for.
std::shared_ptr<Texture> takeDecode(const std::string& path, const FileStamp& stamp) {
    auto& p = prefetched();
    auto it = p.decodes.find(path);
    if (it == p.decodes.end()) return nullptr;
    auto d = std::move(it->second);
    p.decodes.erase(it);
    std::unique_lock lock(d->mutex);
    if (d->state == Decode::State::Queued) {
        d->state = Decode::State::Cancelled;
        return nullptr;
    }
    d->done.wait(lock, [&] { return d->state == Decode::State::Done; });
    if (!d->texture || d->stamp != stamp) return nullptr;
    return std::move(d->texture);
}

void poolLoop() {
    auto& pl = pool();
    for (;;) {
        std::shared_ptr<Decode> d;
        {
            std::unique_lock lock(pl.mutex);
            pl.wake.wait(lock, [&] { return pl.stopping || (!pl.queue.empty() && pl.running < pl.limit); });
            if (pl.stopping) return;
            d = std::move(pl.queue.front());
            pl.queue.pop_front();
            ++pl.running;
        }
        decodeAhead(*d);
        std::lock_guard lock(pl.mutex);
        --pl.running;
        pl.idle.notify_all();
        pl.wake.notify_one();
    }
}

void startPool() {
    auto& pl = pool();
    if (!pl.threads.empty()) return;
    // The threads' first pictures would make SDL learn the CPU's features from several threads
    // at once, which can leave it believing there is no SSE2 (see Runtime::init); this thread
    // has it learnt first.
    SDL_SIMDGetAlignment();
    std::lock_guard lock(pl.mutex);
    pl.stopping = false;
    const unsigned count = std::min(4u, usableCores());
    if (!pl.playing) pl.limit = static_cast<int>(count);
    for (unsigned i = 0; i < count; ++i) pl.threads.emplace_back(poolLoop);
}

// Urgent decodes that are done and that nobody took go into the cache like prefetched ones.
void adoptFinishedDecodes() {
    auto& p = prefetched();
    if (p.unclaimed.empty()) return;
    std::erase_if(p.unclaimed, [&p](const std::shared_ptr<Decode>& d) {
        auto it = p.decodes.find(d->path);
        if (it == p.decodes.end() || it->second != d) return true;  // taken or dropped
        std::lock_guard lock(d->mutex);
        if (d->state == Decode::State::Cancelled) return true;
        if (d->state != Decode::State::Done) return false;
        p.decodes.erase(it);
        if (!d->texture) return true;
        auto& c = cache();
        if (!c.entries.count(d->path)) {
            insert(c, d->path, d->texture, *d->stamp);
            p.uploads.push_back(d->texture);
            trim(c);
        }
        d->texture.reset();
        return true;
    });
}

std::optional<std::string> resourceRelative(const std::string& absolutePath) {
    std::string root = Storage::directory(Directory::Resource);
    if (root.empty()) return std::nullopt;
    if (root.back() != '/') root += '/';
    if (absolutePath.size() <= root.size() || absolutePath.compare(0, root.size(), root) != 0) return std::nullopt;
    return absolutePath.substr(root.size());
}

}  // namespace

std::optional<FileStamp> stampOf(const std::string& absolutePath) {
    struct stat info {};
    if (::stat(absolutePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileStamp{static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                     static_cast<std::uintmax_t>(info.st_size)};
}

std::shared_ptr<Texture> cachedTexture(const std::string& absolutePath, float density,
                                       const std::optional<FileStamp>& known) {
    if (auto& list = startList(); list.recording)
        if (auto relative = resourceRelative(absolutePath)) {
            auto line = std::to_string(static_cast<int>(density)) + "\t" + *relative;
            if (list.seen.insert(line).second) list.recorded.push_back(std::move(line));
        }
    auto& c = cache();
    const auto stamp = known ? known : stampOf(absolutePath);
    auto it = c.entries.find(absolutePath);
    if (it != c.entries.end() && stamp && it->second.stamp == *stamp) {
        it->second.lastUse = ++c.clock;
        return it->second.texture;
    }
    if (it != c.entries.end()) forget(c, it);
    auto texture = stamp ? takeDecode(absolutePath, *stamp) : nullptr;
    if (!texture) texture = loadTextureFile(absolutePath, density);
    if (!texture) return nullptr;
    // A file that came into being since it was looked at is stamped now.
    const auto kept = stamp ? stamp : stampOf(absolutePath);
    if (!kept) return texture;
    insert(c, absolutePath, texture, *kept);
    trim(c);
    return texture;
}

void prefetchTextures(const std::vector<std::pair<std::string, float>>& files) {
    auto& c = cache();
    auto& p = prefetched();
    std::unordered_set<std::string> wanted;
    for (const auto& file : files) wanted.insert(file.first);
    // Wishes of an earlier call that this one does not repeat: the player has moved on.
    for (auto it = p.decodes.begin(); it != p.decodes.end();) {
        if (wanted.count(it->first) || it->second->urgent) {
            ++it;
            continue;
        }
        std::lock_guard lock(it->second->mutex);
        if (it->second->state == Decode::State::Queued) it->second->state = Decode::State::Cancelled;
        it = p.decodes.erase(it);
    }
    std::size_t incoming = 0;
    for (const auto& [path, density] : files)
        if (!c.entries.count(path) && !p.decodes.count(path)) incoming += decodedBytes(path);
    trim(c, incoming, &wanted);
    for (const auto& [path, density] : files) {
        if (auto cached = c.entries.find(path); cached != c.entries.end()) {
            // Wished for again: among the last to go when the cache must shrink.
            cached->second.lastUse = ++c.clock;
            continue;
        }
        if (p.decodes.count(path)) continue;
        auto d = std::make_shared<Decode>();
        d->path = path;
        d->density = density;
        p.decodes.emplace(path, d);
        Prefetch::run([d] { decodeAhead(*d); },
                      [d] {
                          auto& p = prefetched();
                          auto it = p.decodes.find(d->path);
                          if (it == p.decodes.end() || it->second != d) return;  // taken or dropped
                          p.decodes.erase(it);
                          std::lock_guard lock(d->mutex);
                          if (!d->texture) return;
                          auto& c = cache();
                          if (c.entries.count(d->path)) return;
                          insert(c, d->path, d->texture, *d->stamp);
                          p.uploads.push_back(d->texture);
                          d->texture.reset();
                          trim(c);
                      });
    }
}

void decodeSoon(const std::vector<std::pair<std::string, float>>& files) {
    auto& c = cache();
    auto& p = prefetched();
    std::unordered_set<std::string> wanted;
    std::size_t incoming = 0;
    for (const auto& [path, density] : files) {
        wanted.insert(path);
        if (!c.entries.count(path) && !p.decodes.count(path)) incoming += decodedBytes(path);
    }
    trim(c, incoming, &wanted);
    bool queued = false;
    for (const auto& [path, density] : files) {
        if (auto cached = c.entries.find(path); cached != c.entries.end()) {
            cached->second.lastUse = ++c.clock;
            continue;
        }
        if (auto running = p.decodes.find(path); running != p.decodes.end()) {
            running->second->urgent = true;  // already on its way
            continue;
        }
        auto d = std::make_shared<Decode>();
        d->path = path;
        d->density = density;
        d->urgent = true;
        p.decodes.emplace(path, d);
        p.unclaimed.push_back(d);
        renderCounters().imageDecodes++;  // for this frame, though not on its thread
        if (!queued) startPool();
        queued = true;
        std::lock_guard lock(pool().mutex);
        pool().queue.push_back(std::move(d));
    }
    if (queued) pool().wake.notify_all();
}

void finishDecodesSoon() {
    auto& pl = pool();
    {
        std::unique_lock lock(pl.mutex);
        pl.idle.wait(lock, [&] { return pl.threads.empty() || (pl.queue.empty() && pl.running == 0); });
    }
    adoptFinishedDecodes();
}

void stopDecodePool() {
    pool().stop();
    // Those never started stay Queued: whoever asks for them decodes them on the spot.
    prefetched().unclaimed.clear();
}

void beginStartList(const std::string& file) {
    auto& list = startList();
    list = StartList{};
    list.recording = true;
    list.file = file;
    if (!Storage::isFile(file, Directory::Caches)) return;  // the first start
    auto text = Storage::read(file, Directory::Caches);
    if (!text) return;
    std::vector<std::pair<std::string, float>> files;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line) && files.size() < 256) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab > 1 || line[0] < '1' || line[0] > '4') continue;
        // Storage refuses what would leave the resource folder.
        auto absolute = Storage::pathFor(line.substr(tab + 1), Directory::Resource);
        std::error_code ec;
        if (!absolute || !std::filesystem::is_regular_file(*absolute, ec)) continue;
        list.read.push_back(line);
        files.emplace_back(std::move(*absolute), static_cast<float>(line[0] - '0'));
    }
    decodeSoon(files);
}

void endStartList() {
    {
        auto& pl = pool();
        std::lock_guard lock(pl.mutex);
        pl.playing = true;
        pl.limit = static_cast<int>(std::clamp(usableCores() - 1, 1u, 4u));
    }
    auto& list = startList();
    if (!list.recording) return;
    list.recording = false;
    if (list.recorded == list.read) return;
    std::string text;
    for (const auto& line : list.recorded) text += line + "\n";
    // Only a shortcut for the next start, so not flushed to the disk: a torn or failed write
    // costs the next start its head start and nothing else (the lines are checked when read).
    (void)Storage::write(list.file, Directory::Caches, text);
}

bool uploadPrefetchedTexture() {
    adoptFinishedDecodes();
    auto& p = prefetched();
    while (!p.uploads.empty()) {
        auto texture = p.uploads.front().lock();
        p.uploads.pop_front();
        // Gone from the cache already, or drawn (and so uploaded) since.
        if (!texture || texture.use_count() <= 1 || texture->pending.empty()) continue;
        return texture->ensureUploaded();
    }
    return false;
}

std::size_t prefetchesInFlight() {
    return prefetched().decodes.size();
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
    auto& p = prefetched();
    for (auto& [path, d] : p.decodes) {
        std::lock_guard lock(d->mutex);
        if (d->state == Decode::State::Queued) d->state = Decode::State::Cancelled;
    }
    p.decodes.clear();
    p.uploads.clear();
    p.unclaimed.clear();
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
