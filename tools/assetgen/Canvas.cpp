/*
 * Sets up a Cairo image with a transform from art units to pixels, paints computed fields and
 * blurred layers onto it, and encodes the result as PNG or JPEG. Both painting methods work in the
 * same way: they find the pixel rectangle a box covers, fill a scratch image of that size, then
 * composite it with the transform reset so that pixels line up one to one. The finishing passes
 * rewrite the stored pixels directly, so they affect what has been drawn before them and nothing
 * drawn later. Pixels are premultiplied ARGB throughout, and the pixel code keeps colour channels
 * no greater than alpha. Direct access is bracketed by a flush and a dirty mark so that Cairo and
 * the raw memory agree.
 */
#include "Canvas.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "Noise.h"

namespace assetgen {

// The pixel size is rounded from units times scale. The translation is applied to points before
// the scaling, so it is in units: with width 100, scale 2 and centre.x 300 it is -250, and x = 300
// lands on pixel 100 of 200.
Canvas::Canvas(double width, double height, Point centre, int scale)
    : _scale(scale),
      _pw(static_cast<int>(std::lround(width * scale))),
      _ph(static_cast<int>(std::lround(height * scale))),
      _area{centre.x, centre.y, width, height} {
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _pw, _ph);
    if (cairo_surface_status(_surface) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a " + std::to_string(_pw) + "x" + std::to_string(_ph) + " surface");
    _cr = cairo_create(_surface);
    cairo_scale(_cr, scale, scale);
    cairo_translate(_cr, width / 2 - centre.x, height / 2 - centre.y);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(_cr);
    cairo_surface_destroy(_surface);
}

namespace {

struct DeviceRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Finds the whole-pixel rectangle that covers the box under the current transform, widened by a
// margin in pixels and cut to the image. All four corners are mapped because under rotation any of
// them can be the outermost. With a margin of 1, edges at 10.3 and 20.2 give pixels 9 up to 22, a
// width of 13.
DeviceRect deviceBounds(cairo_t* cr, const Box& box, double margin, int limitW, int limitH) {
    double xs[4] = {box.left(), box.right(), box.right(), box.left()};
    double ys[4] = {box.top(), box.top(), box.bottom(), box.bottom()};
    double l = 1e30, t = 1e30, r = -1e30, b = -1e30;
    for (int i = 0; i < 4; ++i) {
        double x = xs[i], y = ys[i];
        cairo_user_to_device(cr, &x, &y);
        l = std::min(l, x); r = std::max(r, x);
        t = std::min(t, y); b = std::max(b, y);
    }
    int il = std::max(0, static_cast<int>(std::floor(l - margin)));
    int it = std::max(0, static_cast<int>(std::floor(t - margin)));
    int ir = std::min(limitW, static_cast<int>(std::ceil(r + margin)));
    int ib = std::min(limitH, static_cast<int>(std::ceil(b + margin)));
    // A box wholly outside the image gives a zero width or height, which the callers take as
    // nothing to draw.
    return {il, it, std::max(0, ir - il), std::max(0, ib - it)};
}

// Colour channels are multiplied by the clamped alpha before rounding, so none can exceed the
// alpha byte. Full red at half alpha packs to 0x80800000.
uint32_t packPremultiplied(const Colour& c, double alpha) {
    double a = std::clamp(c.a * alpha, 0.0, 1.0);
    auto ch = [a](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * a * 255.0)); };
    return static_cast<uint32_t>(std::lround(a * 255.0)) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

}  // namespace

// Calls colourAt once for each pixel of the bounding rectangle, not just those inside the box, so
// the function must cope with points a little outside it, or further out when the transform is
// rotated.
void Canvas::paintField(const Box& box, const std::function<Colour(double, double)>& colourAt, double alpha) {
    DeviceRect d = deviceBounds(_cr, box, 1, _pw, _ph);
    if (d.w <= 0 || d.h <= 0) return;
    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.w, d.h);
    cairo_surface_flush(tmp);
    unsigned char* data = cairo_image_surface_get_data(tmp);
    int stride = cairo_image_surface_get_stride(tmp);
    cairo_matrix_t inverse;
    cairo_get_matrix(_cr, &inverse);
    cairo_matrix_invert(&inverse);
    for (int py = 0; py < d.h; ++py) {
        auto* row = reinterpret_cast<uint32_t*>(data + py * stride);
        for (int px = 0; px < d.w; ++px) {
            // Samples at the pixel's centre, hence the 0.5, then maps that point back to units.
            double x = d.x + px + 0.5, y = d.y + py + 0.5;
            cairo_matrix_transform_point(&inverse, &x, &y);
            row[px] = packPremultiplied(colourAt(x, y), 1.0);
        }
    }
    cairo_surface_mark_dirty(tmp);
    cairo_save(_cr);
    // The clip is set while the transform still applies, since the box is in units. Cairo keeps
    // the clip in device space, so it survives the reset to identity that the scratch image needs.
    cairo_rectangle(_cr, box.left(), box.top(), box.w, box.h);
    cairo_clip(_cr);
    cairo_identity_matrix(_cr);
    cairo_set_source_surface(_cr, tmp, d.x, d.y);
    cairo_paint_with_alpha(_cr, alpha);
    cairo_restore(_cr);
    cairo_surface_destroy(tmp);
}

void Canvas::blurred(const Box& box, double radius, const std::function<void(cairo_t*)>& draw, double alpha) {
    // Only the canvas scale is applied to the radius; a further scale in the current transform
    // enlarges the drawing but not the blur.
    double devRadius = radius * _scale;
    DeviceRect d = deviceBounds(_cr, box, devRadius * 2 + 2, _pw, _ph);
    if (d.w <= 0 || d.h <= 0) return;
    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.w, d.h);
    cairo_t* c2 = cairo_create(tmp);
    cairo_matrix_t m;
    cairo_get_matrix(_cr, &m);
    // The scratch context repeats the canvas transform and then shifts by the rectangle's corner,
    // so the callback draws in the same units as on the canvas. The shift is set first because
    // Cairo applies the latest transform to points first.
    cairo_translate(c2, -d.x, -d.y);
    cairo_transform(c2, &m);
    // A new context starts with Cairo's defaults, so the canvas's round joins and caps are set
    // again. Other state, such as line width, is up to the callback.
    cairo_set_line_join(c2, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(c2, CAIRO_LINE_CAP_ROUND);
    draw(c2);
    cairo_destroy(c2);
    // Three box passes of r give a deviation of about r; a Gaussian look at `radius` units.
    blurSurface(tmp, static_cast<int>(std::lround(devRadius)));
    cairo_save(_cr);
    cairo_identity_matrix(_cr);
    cairo_set_source_surface(_cr, tmp, d.x, d.y);
    cairo_paint_with_alpha(_cr, alpha);
    cairo_restore(_cr);
    cairo_surface_destroy(tmp);
}

// Blurs rows and then columns, three times over, which costs the same per pixel whatever the
// radius. Averaging premultiplied channels weights colour by coverage, so transparent pixels do
// not darken the edges. A radius that rounds to 0 leaves the surface untouched.
void Canvas::blurSurface(cairo_surface_t* surface, int radius) {
    if (radius <= 0) return;
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<uint32_t> line(static_cast<size_t>(std::max(w, h)));
    std::vector<uint32_t> out(line.size());
    auto pass = [&](int n) {
        // Running sums per channel over a window of 2r+1, edges clamped to transparent.
        int win = 2 * radius + 1;
        // Subtraction relies on unsigned wrap-around: a sign of -1 becomes the largest uint32_t,
        // and adding that multiple takes the value off modulo 2^32.
        uint32_t s[4] = {0, 0, 0, 0};
        auto add = [&](uint32_t p, int sign) {
            for (int c = 0; c < 4; ++c) s[c] += static_cast<uint32_t>(sign) * ((p >> (8 * c)) & 255u);
        };
        // Primes the sums with the first r pixels; the loop adds pixel i + r before it writes
        // pixel i, which completes the window. With r = 1, a channel of 0, 9, 0 becomes 3, 3, 3.
        for (int i = 0; i < radius && i < n; ++i) add(line[static_cast<size_t>(i)], 1);
        for (int i = 0; i < n; ++i) {
            int in = i + radius, outIdx = i - radius - 1;
            if (in < n) add(line[static_cast<size_t>(in)], 1);
            if (outIdx >= 0) add(line[static_cast<size_t>(outIdx)], -1);
            uint32_t px = 0;
            // Adding half the window rounds to nearest. The divisor stays the full window at the
            // ends too, which is what makes the edges fade.
            for (int c = 0; c < 4; ++c) px |= std::min(255u, (s[c] + static_cast<uint32_t>(win / 2)) / static_cast<uint32_t>(win)) << (8 * c);
            out[static_cast<size_t>(i)] = px;
        }
        // Results are gathered in a second buffer because the window still needs the unblurred
        // pixels behind it.
        std::copy(out.begin(), out.begin() + n, line.begin());
    };
    for (int iter = 0; iter < 3; ++iter) {
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
            std::copy(row, row + w, line.begin());
            pass(w);
            std::copy(line.begin(), line.begin() + w, row);
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) line[static_cast<size_t>(y)] = reinterpret_cast<uint32_t*>(data + y * stride)[x];
            pass(h);
            for (int y = 0; y < h; ++y) reinterpret_cast<uint32_t*>(data + y * stride)[x] = line[static_cast<size_t>(y)];
        }
    }
    cairo_surface_mark_dirty(surface);
}

namespace {
// Hands the callback each pixel's position and a reference to its packed value, so assigning to it
// changes the image in place.
template <typename F>
void forEachPixel(cairo_surface_t* s, F&& f) {
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) f(x, y, row[x]);
    }
    cairo_surface_mark_dirty(s);
}
uint32_t clampByte(double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); }
}  // namespace

// Scales colour and leaves alpha alone, which keeps the pixel validly premultiplied for amounts
// from 0 to 1. An amount of 0.25 takes 200 to 150.
void Canvas::darken(double amount) {
    double k = 1 - amount;
    forEachPixel(_surface, [k](int, int, uint32_t& p) {
        uint32_t a = p >> 24;
        p = a << 24 | clampByte(((p >> 16) & 255) * k) << 16 | clampByte(((p >> 8) & 255) * k) << 8 | clampByte((p & 255) * k);
    });
}

// Moves each channel towards the pixel's Rec. 709 weighted grey. The sum is linear, so it works on
// premultiplied values without dividing by alpha. Opaque pure red at an amount of 1 becomes 54 in
// all three channels.
void Canvas::desaturate(double amount) {
    forEachPixel(_surface, [amount](int, int, uint32_t& p) {
        double r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        double l = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        p = (p & 0xff000000u) | clampByte(r + (l - r) * amount) << 16 | clampByte(g + (l - g) * amount) << 8 |
            clampByte(b + (l - b) * amount);
    });
}

void Canvas::grain(double amount, uint32_t seed) {
    forEachPixel(_surface, [amount, seed](int x, int y, uint32_t& p) {
        uint32_t a = p >> 24;
        if (a == 0) return;
        // One offset serves all three channels, so the grain varies brightness rather than tint,
        // and it shrinks with alpha to suit premultiplied colour. On an opaque pixel, a lattice
        // value of 0.75 with an amount of 0.1 adds 12.75; 0.5 adds nothing.
        double n = (Noise::lattice(x, y, seed) - 0.5) * 2 * amount * a;
        // Capping at alpha is needed because added noise could otherwise push a channel above it.
        p = a << 24 | std::min(a, clampByte(((p >> 16) & 255) + n)) << 16 | std::min(a, clampByte(((p >> 8) & 255) + n)) << 8 |
            std::min(a, clampByte((p & 255) + n));
    });
}


namespace {

// Cairo delivers the file in pieces through the callback, which appends them to the string passed
// as the closure.
std::string pngOf(cairo_surface_t* surface) {
    std::string out;
    auto status = cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(std::string("PNG encoding failed: ") + cairo_status_to_string(status));
    return out;
}

// The CRC-32 that PNG uses: reflected polynomial, all ones at the start and inverted at the end.
// The table is built on the first call and kept. The text "123456789" gives 0xcbf43926.
uint32_t crc32Of(const unsigned char* data, size_t size) {
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void appendBe32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

}  // namespace

std::string Canvas::encodePng() const {
    cairo_surface_flush(_surface);
    return pngOf(_surface);
}

std::string Canvas::encodePngCropped() const {
    cairo_surface_flush(_surface);
    unsigned char* data = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    // Starts as an inside-out box, so the first visible pixel sets all four sides; right stays -1
    // when there is none.
    int left = _pw, top = _ph, right = -1, bottom = -1;
    for (int y = 0; y < _ph; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < _pw; ++x) {
            if ((row[x] >> 24) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return encodePng();  // nothing to see: kept as drawn
    left = std::max(0, left - 1);
    top = std::max(0, top - 1);
    right = std::min(_pw - 1, right + 1);
    bottom = std::min(_ph - 1, bottom + 1);
    // Both edges are inclusive, hence the + 1. Visible columns 50 to 99 and rows 20 to 59 widen to
    // 49 to 100 and 19 to 60, giving 52 by 42.
    const int w = right - left + 1, h = bottom - top + 1;
    // Under a tenth saved is not worth a picture that differs from its declared size.
    if (static_cast<double>(w) * h > 0.9 * static_cast<double>(_pw) * _ph) return encodePng();
    // A view into the canvas's own pixels, not a copy: it starts at the box's corner, 4 bytes a
    // pixel, and keeps the full stride to step between rows. It must not outlive the canvas
    // surface.
    cairo_surface_t* box = cairo_image_surface_create_for_data(data + static_cast<size_t>(top) * stride + static_cast<size_t>(left) * 4,
                                                               CAIRO_FORMAT_ARGB32, w, h, stride);
    std::string png;
    try {
        png = pngOf(box);
    } catch (...) {
        cairo_surface_destroy(box);
        throw;
    }
    cairo_surface_destroy(box);
    // The chunk goes right after the signature (8 bytes) and the header chunk (25 bytes).
    std::string chunk;
    // The length field counts just the 16 data bytes, while the checksum also covers the four type
    // letters. Under PNG's naming rules, the letter case marks this chunk as private and optional,
    // so readers that do not know it can skip it.
    appendBe32(chunk, 16);
    std::string body = "trIm";
    for (int v : {_pw, _ph, left, top}) appendBe32(body, static_cast<uint32_t>(v));
    chunk += body;
    appendBe32(chunk, crc32Of(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
    png.insert(33, chunk);
    return png;
}

std::string Canvas::encodeJpeg(int quality) const {
    cairo_surface_flush(_surface);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    int stride = cairo_image_surface_get_stride(_surface);
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    // libjpeg's default error exit calls exit(); turn it into an exception we can report.
    err.error_exit = [](j_common_ptr c) {
        char msg[JMSG_LENGTH_MAX];
        (*c->err->format_message)(c, msg);
        throw std::runtime_error(std::string("JPEG encoding failed: ") + msg);
    };
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(_pw);
    info.image_height = static_cast<JDIMENSION>(_ph);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before this call; quality and
    // coding options come after it, or they would be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Builds Huffman tables from the picture itself, trading an extra pass for a smaller file.
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(_pw) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const auto* src = reinterpret_cast<const uint32_t*>(data + info.next_scanline * stride);
        for (int x = 0; x < _pw; ++x) {
            // Premultiplied over black: for opaque art this is the colour itself.
            row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>((src[x] >> 16) & 255);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>((src[x] >> 8) & 255);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(src[x] & 255);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer and its size are final only after jpeg_finish_compress. The library allocated it
    // with malloc, so it is copied and then released with free.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

}  // namespace assetgen
