#include "platform/display/Capture.h"

#include <SDL.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/core/Background.h"
#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/render/Affine.h"
#include "platform/render/ImageLibrary.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace {

struct Region {
    Bounds bounds;
    int pixelWidth = 0, pixelHeight = 0;
};

std::optional<Region> regionFor(const Bounds& bounds, float pixelsPerUnit) {
    if (!(bounds.width() > 0) || !(bounds.height() > 0) || !(pixelsPerUnit > 0)) return std::nullopt;
    Region r;
    r.bounds = bounds;
    r.pixelWidth = std::max(1, static_cast<int>(std::lround(bounds.width() * pixelsPerUnit)));
    r.pixelHeight = std::max(1, static_cast<int>(std::lround(bounds.height() * pixelsPerUnit)));
    // Anything bigger than a GL texture can hold is a mistake, not a photo.
    if (r.pixelWidth > 16384 || r.pixelHeight > 16384) return std::nullopt;
    return r;
}

// Draws the node, placed as on screen, into a new target covering `region`.
std::unique_ptr<detail::RenderTarget> renderRegion(Node& node, const Region& region, Colour clear,
                                                   bool freshSnapshots = false) {
    auto target = std::make_unique<detail::RenderTarget>();
    if (!target->ensureSize(region.pixelWidth, region.pixelHeight)) return nullptr;
    float sx = static_cast<float>(region.pixelWidth) / region.bounds.width();
    float sy = static_cast<float>(region.pixelHeight) / region.bounds.height();
    auto toPixels = detail::Affine::scale(sx, sy) *
                    detail::Affine::translate(-region.bounds.xMin, -region.bounds.yMin) *
                    detail::parentTransform(node);
    float alpha = 1;
    for (const Group* p = node.parent(); p; p = p->parent()) alpha *= p->alpha;
    if (!detail::renderNodeInto(*target, node, toPixels, alpha, clear, freshSnapshots)) return nullptr;
    return target;
}

struct PngProblem {
    char message[200] = "";
};

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    auto* problem = static_cast<PngProblem*>(png_get_error_ptr(png));
    std::snprintf(problem->message, sizeof problem->message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Each row filtered with "sub" (every byte minus the same byte of the pixel to its left), the
// filter byte first: on the scenes' smooth tones it leaves small numbers that deflate well.
void filterRow(const unsigned char* in, int width, int channels, unsigned char* o) {
    *o++ = 1;  // PNG filter type "sub"
    unsigned char left[4] = {0, 0, 0, 0};
    for (int x = 0; x < width; ++x, in += 4)
        for (int k = 0; k < channels; ++k) {
            *o++ = static_cast<unsigned char>(in[k] - left[k]);
            left[k] = in[k];
        }
}

// One horizontal band of rows, filtered a few rows at a time and deflated at level 1 as a raw
// deflate segment, with the checksum of its filtered bytes: neither the filtered picture nor a
// worst-case output buffer is ever whole in memory (a screenshot is taken while a scene's
// pictures are all held). A segment that is not the last ends on a byte boundary without the
// final-block bit, so segments made apart join into one stream.
struct Band {
    std::vector<unsigned char> deflated;
    uLong adler = 0;
    std::size_t filteredBytes = 0;
    bool ok = false;
};

void deflateBand(const unsigned char* rgba, int width, int firstRow, int endRow, int channels, bool last,
                 Band& band) {
    constexpr int kRowsAtOnce = 16;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels + 1;
    std::vector<unsigned char> rows(rowBytes * kRowsAtOnce);
    std::vector<unsigned char> chunk(std::size_t{1} << 16);
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    band.adler = adler32(0, nullptr, 0);
    bool ok = true;
    for (int y = firstRow; y < endRow && ok; y += kRowsAtOnce) {
        const int count = std::min(kRowsAtOnce, endRow - y);
        for (int i = 0; i < count; ++i)
            filterRow(rgba + static_cast<std::size_t>(y + i) * width * 4, width, channels, rows.data() + rowBytes * i);
        const std::size_t size = rowBytes * count;
        band.adler = adler32_z(band.adler, rows.data(), size);
        band.filteredBytes += size;
        const bool end = y + count >= endRow;
        const int flush = end ? (last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH;
        z.next_in = rows.data();
        z.avail_in = static_cast<uInt>(size);
        int rc = Z_OK;
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            band.deflated.insert(band.deflated.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
        if (ok && end) ok = last ? rc == Z_STREAM_END : z.avail_in == 0;
    }
    deflateEnd(&z);
    band.ok = ok;
}

// Writes straight-alpha RGBA rows (top row first) as a PNG. Screenshots are taken many times a
// run and scene art is grainy, which makes deflate slow at any level; so the rows are filtered
// and deflated at level 1 in horizontal bands on a few threads, and the joined stream is handed to
// libpng as the image data. An opaque picture is written without its alpha channel.
bool writePng(const std::string& path, const unsigned char* rgba, int width, int height, std::string& error) {
    bool opaque = true;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < count && opaque; ++i) opaque = rgba[i * 4 + 3] == 255;
    const int channels = opaque ? 3 : 4;
    const int colourType = opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;

    // Bands of at least 64 rows, one per thread, at most four threads: the machine is shared.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const int bandCount = std::clamp(std::min(height / 64, static_cast<int>(std::min(hardware, 4u))), 1, 4);
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    auto work = [&](int band) {
        const int first = height * band / bandCount, end = height * (band + 1) / bandCount;
        deflateBand(rgba, width, first, end, channels, band == bandCount - 1, bands[static_cast<std::size_t>(band)]);
    };
    {
        std::vector<std::thread> helpers;
        for (int band = 1; band < bandCount; ++band) helpers.emplace_back(work, band);
        work(0);
        for (auto& helper : helpers) helper.join();
    }
    if (std::any_of(bands.begin(), bands.end(), [](const Band& b) { return !b.ok; })) {
        error = "cannot compress the picture";
        return false;
    }
    // The zlib wrapper around the joined segments: a level-1 header and the checksum of it all.
    uLong adler = bands.front().adler;
    for (std::size_t i = 1; i < bands.size(); ++i)
        adler = adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].filteredBytes));
    const unsigned char header[2] = {0x78, 0x01};
    unsigned char checksum[4];
    for (int i = 0; i < 4; ++i) checksum[i] = static_cast<unsigned char>(adler >> (24 - 8 * i));

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    PngProblem problem;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        error = "out of memory";
        return false;
    }
    // Nothing with a destructor is created between here and the end of the writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path.c_str());  // half a picture is worse than none
        error = problem.message;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // The image data goes in as ready-made chunks, and so the end chunk: libpng's own row writer
    // would compress everything again. A zlib stream may be cut between chunks anywhere, so
    // each band goes in as it is, without joining them first.
    static const png_byte kIdat[5] = "IDAT";
    static const png_byte kIend[5] = "IEND";
    constexpr std::size_t kChunk = 1 << 20;
    png_write_chunk(png, kIdat, header, sizeof header);
    for (const auto& band : bands)
        for (std::size_t at = 0; at < band.deflated.size(); at += kChunk)
            png_write_chunk(png, kIdat, band.deflated.data() + at, std::min(kChunk, band.deflated.size() - at));
    png_write_chunk(png, kIdat, checksum, sizeof checksum);
    png_write_chunk(png, kIend, nullptr, 0);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file) != 0) error = std::strerror(errno);
    if (std::fclose(file) != 0 && error.empty()) error = std::strerror(errno);
    if (!error.empty()) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// Writes the pixels to the absolute path, making its folder: PNG by our own encoder, JPEG
// through SDL_image (which ignores the alpha byte). Safe off the main thread: it logs nothing
// and leaves the console line in `error`.
bool writeImageFileQuietly(const std::string& absolute, const unsigned char* rgba, int width, int height,
                           Capture::Format format, int jpegQuality, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(absolute).parent_path(), ec);
    std::string why;
    if (format == Capture::Format::Png) {
        if (writePng(absolute, rgba, width, height, why)) return true;
    } else {
        const detail::ImageLibrary* images = detail::loadImageLibrary(&why);
        SDL_Surface* surface =
            images ? SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32)
                   : nullptr;
        if (surface && images->saveJpg(surface, absolute.c_str(), std::clamp(jpegQuality, 1, 100)) == 0) {
            SDL_FreeSurface(surface);
            return true;
        }
        if (images) {
            why = IMG_GetError();
            SDL_FreeSurface(surface);
            // SDL_image may leave a partial file behind.
            std::filesystem::remove(absolute, ec);
        }
    }
    error = "File error: cannot write " + absolute + ": " + why;
    return false;
}

// As above, with one console line on failure.
bool writeImageFile(const std::string& absolute, const unsigned char* rgba, int width, int height,
                    Capture::Format format, int jpegQuality) {
    std::string error;
    if (writeImageFileQuietly(absolute, rgba, width, height, format, jpegQuality, error)) return true;
    log(error);
    return false;
}

// The part of the node's box that lies on screen (and within `within`), in content coordinates.
Bounds onScreen(const Node& node, const std::optional<Bounds>& within = std::nullopt) {
    Bounds b = node.contentBounds();
    b.xMin = std::max(b.xMin, Window::visibleOriginX());
    b.yMin = std::max(b.yMin, Window::visibleOriginY());
    b.xMax = std::min(b.xMax, Window::visibleOriginX() + Window::visibleContentWidth());
    b.yMax = std::min(b.yMax, Window::visibleOriginY() + Window::visibleContentHeight());
    if (within) {
        b.xMin = std::max(b.xMin, within->xMin);
        b.yMin = std::max(b.yMin, within->yMin);
        b.xMax = std::min(b.xMax, within->xMax);
        b.yMax = std::min(b.yMax, within->yMax);
    }
    return b;
}

Colour backgroundFor(const Capture::SaveOptions& options) {
    if (options.transparentBackground) return Colour{0, 0, 0, 0};
    // The stage's own background, opaque.
    Colour clear = detail::stageClearColour();
    clear.a = 1;
    return clear;
}

// Pixels as read back (premultiplied) made ready for the file format.
void prepareForFile(std::vector<unsigned char>& pixels, Capture::Format format) {
    // PNG keeps transparency and wants straight alpha; JPEG has none, so premultiplied colour is
    // the picture over black.
    if (format == Capture::Format::Png)
        detail::unpremultiply(pixels.data(), pixels.size() / 4);
    else
        for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
}

}  // namespace

std::shared_ptr<ImageNode> Capture::node(const std::shared_ptr<Node>& node) {
    if (!node || !detail::rendererReady()) {
        log("Capture error: nothing to capture (no node or no renderer)");
        return nullptr;
    }
    Bounds bounds = node->contentBounds();
    auto region = regionFor(bounds, Window::contentScale());
    if (!region) {
        log("Capture error: the node shows nothing to capture");
        return nullptr;
    }
    auto target = renderRegion(*node, *region, Colour{0, 0, 0, 0});
    if (!target) {
        log("Capture error: cannot render the node");
        return nullptr;
    }
    auto image = ImageNode::fromTexture(target->releaseTexture(), bounds.width(), bounds.height());
    image->x = (bounds.xMin + bounds.xMax) / 2;
    image->y = (bounds.yMin + bounds.yMax) / 2;
    return image;
}

bool Capture::save(const std::shared_ptr<Node>& node, const std::string& path, Directory dir,
                   const SaveOptions& options) {
    if (!node || !detail::rendererReady()) {
        log("Capture error: nothing to save (no node or no renderer)");
        return false;
    }
    auto absolute = Storage::pathFor(path, dir);
    if (!absolute) return false;  // storage has said why
    auto region = regionFor(onScreen(*node, options.within), Window::contentScale() * options.scale);
    if (!region) {
        log("Capture error: the node shows nothing on screen to save to " + path);
        return false;
    }
    auto target = renderRegion(*node, *region, backgroundFor(options), options.redrawSnapshots);
    std::vector<unsigned char> pixels;
    if (!target || !detail::readPixels(*target, pixels)) {
        log("Capture error: cannot render the node for " + path);
        return false;
    }
    target.reset();  // the GL side's copy of the picture is read and not needed while it is encoded
    prepareForFile(pixels, options.format);
    return writeImageFile(*absolute, pixels.data(), region->pixelWidth, region->pixelHeight, options.format,
                          options.jpegQuality);
}

std::shared_ptr<ImageNode> Capture::saveInBackground(const std::shared_ptr<Node>& node, const std::string& path,
                                                     Directory dir, const SaveOptions& options,
                                                     std::function<void(bool saved)> onSaved) {
    // The completion always comes later, from the frame loop, whatever happens here.
    auto failLater = [&onSaved](const std::string& line) {
        if (!line.empty()) log(line);
        Background::run({}, [onSaved = std::move(onSaved)] {
            if (onSaved) onSaved(false);
        });
        return nullptr;
    };
    if (!node || !detail::rendererReady()) return failLater("Capture error: nothing to save (no node or no renderer)");
    auto absolute = Storage::pathFor(path, dir);
    if (!absolute) return failLater({});  // storage has said why
    auto region = regionFor(onScreen(*node, options.within), Window::contentScale() * options.scale);
    if (!region) return failLater("Capture error: the node shows nothing on screen to save to " + path);
    std::shared_ptr<detail::RenderTarget> target =
        renderRegion(*node, *region, backgroundFor(options), options.redrawSnapshots);
    if (!target) return failLater("Capture error: cannot render the node for " + path);
    // The pixels are taken out frames later, once the GPU has drawn them; where that cannot be
    // done they are read now, waiting for the drawing.
    detail::PixelReadback readback;
    std::vector<unsigned char> pixels;
    const bool queued = detail::startReadback(target, readback);
    if (!queued && !detail::readPixels(*target, pixels))
        return failLater("Capture error: cannot render the node for " + path);

    // The rendered texture is the picture shown now (the read-back only reads it); the pixels
    // go to the worker.
    auto image = ImageNode::fromTexture(target->texture(), region->bounds.width(), region->bounds.height());
    image->x = (region->bounds.xMin + region->bounds.xMax) / 2;
    image->y = (region->bounds.yMin + region->bounds.yMax) / 2;
    auto error = std::make_shared<std::string>();
    const Format format = options.format;
    const int quality = options.jpegQuality, width = region->pixelWidth, height = region->pixelHeight;
    auto write = [file = *absolute, format, quality, width, height, error](std::vector<unsigned char>& rgba) {
        prepareForFile(rgba, format);
        writeImageFileQuietly(file, rgba.data(), width, height, format, quality, *error);
    };
    auto done = [error, onSaved = std::move(onSaved)] {
        if (!error->empty()) log(*error);
        if (onSaved) onSaved(error->empty());
    };
    if (!queued) {
        Background::run([write, pixels = std::move(pixels)]() mutable { write(pixels); }, std::move(done));
        return image;
    }
    Background::whenReady([readback, write, done, error, path](bool finish) mutable {
        auto rgba = std::make_shared<std::vector<unsigned char>>();
        const auto state = detail::advanceReadback(readback, finish, *rgba);
        if (state == detail::ReadbackState::Waiting) return false;
        if (state == detail::ReadbackState::Failed) {
            *error = "Capture error: the picture for " + path + " could not be read back";
            Background::run({}, std::move(done));
            return true;
        }
        Background::run([write, rgba]() mutable { write(*rgba); }, std::move(done));
        return true;
    });
    return image;
}

bool Capture::saveScreen(const std::string& path, Directory dir, Format format) {
    auto absolute = Storage::pathFor(path, dir);
    if (!absolute) return false;
    auto* screen = detail::screenTarget();
    std::vector<unsigned char> pixels;
    if (!screen || !detail::readPixels(*screen, pixels)) {
        log("Capture error: no frame has been rendered yet");
        return false;
    }
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return writeImageFile(*absolute, pixels.data(), screen->width(), screen->height(), format, 90);
}

bool Capture::savePixels(const std::vector<std::uint8_t>& rgba, int width, int height, const std::string& path,
                         Directory dir, Format format) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        log("Capture error: " + std::to_string(rgba.size()) + " bytes are not " + std::to_string(width) + " by " +
            std::to_string(height) + " RGBA pixels for " + path);
        return false;
    }
    auto absolute = Storage::pathFor(path, dir);
    if (!absolute) return false;
    if (format == Format::Png) return writeImageFile(*absolute, rgba.data(), width, height, format, 90);
    // A JPEG has no alpha: the picture as it would show over black.
    std::vector<std::uint8_t> opaque = rgba;
    for (std::size_t i = 0; i < opaque.size(); i += 4) {
        const unsigned a = opaque[i + 3];
        for (std::size_t k = 0; k < 3; ++k) opaque[i + k] = static_cast<std::uint8_t>((opaque[i + k] * a + 127) / 255);
        opaque[i + 3] = 255;
    }
    return writeImageFile(*absolute, opaque.data(), width, height, format, 90);
}

bool Capture::screenPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    auto* screen = detail::screenTarget();
    if (!screen || !detail::readPixels(*screen, rgba)) return false;
    detail::unpremultiply(rgba.data(), rgba.size() / 4);
    width = screen->width();
    height = screen->height();
    return true;
}

void Capture::setBufferedReadback(bool on) {
    detail::setReadbackBuffers(on);
}

bool Capture::bufferedReadback() {
    return detail::readbackBuffers();
}

}  // namespace platform
