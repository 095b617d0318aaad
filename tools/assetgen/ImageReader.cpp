/*
 * Decodes an image file into a Cairo surface that the caller must destroy. Names ending in .jpg go
 * through libjpeg, whose errors jump back to one cleanup block; other names go to Cairo's PNG
 * reader.
 */
#include "ImageReader.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace assetgen {

namespace {

// mgr must stay first: the error handler casts libjpeg's pointer to it back to the whole struct to
// reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

cairo_surface_t* loadJpeg(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    // libjpeg's own error_exit ends the process, so this one jumps back to loadJpeg.
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    cairo_surface_t* surface = nullptr;
    // Declared before setjmp: a longjmp back must not skip a destructor.
    std::vector<unsigned char> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    // Must be set before decompression starts; the row size and index below rely on three bytes a
    // pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    row.resize(static_cast<size_t>(w) * 3);
    while (info.output_scanline < info.output_height) {
        int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        auto* dst = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>(x) * 3;
            // Red 255, green 128, blue 0 packs to 0xffff8000.
            dst[x] = 0xff000000u | static_cast<uint32_t>(row[i]) << 16 | static_cast<uint32_t>(row[i + 1]) << 8 | row[i + 2];
        }
    }
    cairo_surface_mark_dirty(surface);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return surface;
}

}  // namespace

cairo_surface_t* ImageReader::load(const std::string& path) {
    // The size test comes first because size() - 4 would wrap on a shorter path.
    if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg") return loadJpeg(path);
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports failure through an error surface, not a null pointer.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

}  // namespace assetgen
