#include "platform/render/PictureDecoder.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform::detail {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libjpeg reports errors by calling this, which must not return.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

// Rows decoded with the same settings as the general decoder (RGB output, the library's
// default DCT and upsampling), so the pixels are the very same; only where they go differs.
// Nothing with a destructor lives between setjmp and the end of the decode.
bool decodeJpeg(std::FILE* file, std::vector<std::uint8_t>& rgba, int& width, int& height) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.output_message = jpegQuiet;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        rgba.clear();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB &&
        info.jpeg_color_space != JCS_GRAYSCALE) {
        jpeg_destroy_decompress(&info);
        return false;  // CMYK and the like
    }
    info.out_color_space = JCS_EXT_RGBA;
    info.quantize_colors = FALSE;
    jpeg_start_decompress(&info);
    const auto w = static_cast<std::size_t>(info.output_width), h = static_cast<std::size_t>(info.output_height);
    if (w == 0 || h == 0 || info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    rgba.resize(w * h * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgba.data() + static_cast<std::size_t>(info.output_scanline) * w * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

[[noreturn]] void pngFail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngQuiet(png_structp, png_const_charp) {}

// Only files whose rows are already what the texture stores (8 bits, RGB or RGBA, one pass,
// no colour key); palettes, greys, colour keys and 16 bits go to the general decoder.
bool decodePng(std::FILE* file, std::vector<std::uint8_t>& rgba, int& width, int& height) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        rgba.clear();
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    const bool plain = depth == 8 && (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA) &&
                       png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
                       !png_get_valid(png, info, PNG_INFO_tRNS) && w > 0 && h > 0 && w <= 16384 && h <= 16384;
    if (!plain) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (type == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, rgba.data() + static_cast<std::size_t>(y) * w * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

bool decodePictureDirectly(const std::string& absolutePath, std::vector<std::uint8_t>& rgba, int& width,
                           int& height) {
    rgba.clear();
    File file(std::fopen(absolutePath.c_str(), "rb"));
    if (!file) return false;
    unsigned char head[8];
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    std::rewind(file.get());
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return decodeJpeg(file.get(), rgba, width, height);
    if (got == 8 && png_sig_cmp(head, 0, 8) == 0) return decodePng(file.get(), rgba, width, height);
    return false;
}

}  // namespace platform::detail
