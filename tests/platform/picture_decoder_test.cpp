// Pictures decoded straight into their textures' rows have exactly the pixels that SDL_image
// gives for the same file, for every kind of file the game ships and for those left to it.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/ImageLibrary.h"
#include "platform/render/PictureDecoder.h"
#include "platform/render/Texture.h"
#include "tests/support/Headless.h"

using namespace platform;

namespace {

// With these sizes a picture takes 67 * 45 = 3015 pixels, or 12060 bytes as RGBA.
constexpr int kWidth = 67, kHeight = 45;  // odd sizes: rows that are no multiple of anything

// Smooth tones with edges and, where asked, see-through parts: what scene art looks like.
SDL_Surface* artSurface(Uint32 format, bool seeThrough) {
    // The picture is drawn as RGBA32 whatever format was asked for, so one loop serves them all.
    // SDL defines that format by byte order in memory, which makes p[0] to p[3] red, green, blue
    // and alpha on any machine.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Rows are reached through the pitch, which may be larger than the width times four.
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = static_cast<Uint8>(x * 255 / kWidth);
            p[1] = static_cast<Uint8>(y * 255 / kHeight);
            // The product wraps at 256 and so makes hard edges inside the smooth tones: x = 15, y
            // = 17 gives 255, while x = 16, y = 16 gives 0.
            p[2] = static_cast<Uint8>((x * y) % 256);
            // Columns 0 to 9 are fully clear and the others run through partial alphas: at y = 0,
            // column 10 has 70 and column 37 has 259 % 256 = 3. That puts clear and half-clear
            // pixels through premultiplying.
            p[3] = seeThrough ? static_cast<Uint8>(x < 10 ? 0 : (x * 7 + y) % 256) : 255;
        }
    if (format == SDL_PIXELFORMAT_RGBA32) return s;
    // Conversion makes a second surface, so the first is freed here; either way the caller owns
    // exactly one surface and must free it.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, format, 0);
    SDL_FreeSurface(s);
    return converted;
}

// libjpeg's own writer, for the kinds SDL_image does not write: grey and progressive files.
void writeJpeg(const std::string& path, bool grey, bool progressive) {
    // Three bytes a pixel without alpha, to match the input_components and JCS_RGB given to the
    // compressor below.
    SDL_Surface* s = artSurface(SDL_PIXELFORMAT_RGB24, false);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A fatal assertion leaves only this helper, not the test that called it, and needs a function
    // returning void.
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the compressor is created, because creating it
    // can already report an error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so that is set first; the calls below then
    // change single settings and would be lost if they came earlier.
    jpeg_set_defaults(&info);
    // Only the colour space inside the file changes. The rows handed over stay RGB and libjpeg
    // works out the grey itself.
    if (grey) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    // The list of scans depends on the file's colour components, so this has to follow the switch
    // to grey.
    if (progressive) jpeg_simple_progression(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines moves next_scanline on, so the loop needs no counter of its own.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = static_cast<Uint8*>(s->pixels) + info.next_scanline * s->pitch;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing writes out what is still buffered, so it must come before the file is closed.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    SDL_FreeSurface(s);
}

// What the general path makes of the file: SDL_image's picture as premultiplied RGBA rows.
std::vector<std::uint8_t> throughSdlImage(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    EXPECT_NE(loaded, nullptr) << IMG_GetError();
    // A function that returns a value cannot use ASSERT, so a failed load gives an empty vector,
    // and the size check in the calling test then stops there.
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    // Copying row by row drops any padding at the row ends, since the result is compared with
    // tightly packed pixels.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch, static_cast<std::size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    // The count is in pixels, not bytes: 12060 bytes make 3015.
    detail::premultiply(out.data(), out.size() / 4);
    return out;
}

class PictureDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests use SDL_image themselves, to write sample files and to work out the expected
        // pixels, so PNG and JPEG support is started here.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        _folder = testsupport::makeTempDir("pictures");
    }
    std::string path(const std::string& name) const { return _folder + "/" + name; }
    std::string _folder;
};

// For each case the file is written, offered to the direct decoder alone, then decoded as a
// texture and compared with SDL_image's own reading of it.
TEST_F(PictureDecoderTest, EveryKindOfFileGivesTheSamePixelsAsTheGeneralDecoder) {
    struct Case {
        const char* file;
        std::function<void(const std::string&)> write;
        bool direct;  // decoded without the general decoder
    };
    // Returns a writer for the given format. The inner lambda copies both values because it is
    // called long after this one has returned.
    auto png = [](Uint32 format, bool seeThrough) {
        return [format, seeThrough](const std::string& p) {
            SDL_Surface* s = artSurface(format, seeThrough);
            ASSERT_EQ(IMG_SavePNG(s, p.c_str()), 0) << IMG_GetError();
            SDL_FreeSurface(s);
        };
    };
    const std::vector<Case> cases = {
        {"rgba.png", png(SDL_PIXELFORMAT_RGBA32, true), true},
        {"opaque-rgba.png", png(SDL_PIXELFORMAT_RGBA32, false), true},
        {"rgb.png", png(SDL_PIXELFORMAT_RGB24, false), true},
        {"sdl.jpg",
         [](const std::string& p) {
             SDL_Surface* s = artSurface(SDL_PIXELFORMAT_RGB24, false);
             ASSERT_EQ(IMG_SaveJPG(s, p.c_str(), 90), 0) << IMG_GetError();
             SDL_FreeSurface(s);
         },
         true},
        {"grey.jpg", [](const std::string& p) { writeJpeg(p, true, false); }, true},
        {"progressive.jpg", [](const std::string& p) { writeJpeg(p, false, true); }, true},
        // Left to the general decoder: a palette.
        {"palette.png",
         [](const std::string& p) {
             SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 8, SDL_PIXELFORMAT_INDEX8);
             // Each index gets a colour of its own, for instance index 10 is (10, 245, 5), so a
             // mixed-up index would show in the pixels.
             for (int i = 0; i < 256; ++i)
                 s->format->palette->colors[i] = SDL_Color{static_cast<Uint8>(i), static_cast<Uint8>(255 - i),
                                                           static_cast<Uint8>(i / 2), 255};
             // One byte a pixel holds the palette index, which reaches at most 66 + 44 = 110 here.
             for (int y = 0; y < kHeight; ++y)
                 for (int x = 0; x < kWidth; ++x) static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = (x + y) % 256;
             ASSERT_EQ(IMG_SavePNG(s, p.c_str()), 0) << IMG_GetError();
             SDL_FreeSurface(s);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = path(c.file);
        c.write(file);
        std::vector<std::uint8_t> direct;
        int w = 0, h = 0;
        // Checked in both directions: a palette file taken by the direct decoder fails the test
        // just as an ordinary one refused by it does.
        EXPECT_EQ(detail::decodePictureDirectly(file, direct, w, h), c.direct);
        // A refusal must leave the buffer empty, with no half-decoded rows in it.
        if (!c.direct) {
            EXPECT_TRUE(direct.empty());
        }
        std::string error;
        auto texture = detail::decodeTextureFile(file, 1, error);
        ASSERT_NE(texture, nullptr) << error;
        EXPECT_EQ(texture->width, kWidth);
        EXPECT_EQ(texture->height, kHeight);
        const auto expected = throughSdlImage(file);
        ASSERT_EQ(texture->pending.size(), expected.size());
        // Comparing inside EXPECT_TRUE reports a mismatch by the message alone, without printing
        // bytes of both pictures.
        EXPECT_TRUE(texture->pending == expected) << "pixels differ from SDL_image's";
        // Only rgba.png has alpha below 255. opaque-rgba.png has an alpha channel too but must
        // count as opaque, so the flag has to follow the pixels and not the file's format.
        EXPECT_EQ(texture->opaque, std::string(c.file) != "rgba.png");
    }
}

TEST_F(PictureDecoderTest, DamagedFilesAreLeftToTheGeneralDecoderWhichSaysWhatIsWrong) {
    // A PNG cut off inside its image data, a JPEG header with nothing after it, and noise.
    SDL_Surface* s = artSurface(SDL_PIXELFORMAT_RGBA32, true);
    // A whole file is written first so that its front half can serve as the cut one.
    ASSERT_EQ(IMG_SavePNG(s, path("whole.png").c_str()), 0);
    SDL_FreeSurface(s);
    std::ifstream in(path("whole.png"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each of these streams is a temporary that closes at the end of its statement, so the file is
    // complete before it is decoded.
    std::ofstream(path("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // The length is given because the text holds a NUL; without it the string would end after four
    // bytes.
    std::ofstream(path("header.jpg"), std::ios::binary) << std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);
    std::ofstream(path("noise.png"), std::ios::binary) << std::string(300, '\x5a');
    for (const char* name : {"cut.png", "header.jpg", "noise.png"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        // Two things are wanted of each file: the direct decoder refuses it leaving no pixels, and
        // the full path gives no texture but an error text.
        EXPECT_FALSE(detail::decodePictureDirectly(path(name), rgba, w, h));
        EXPECT_TRUE(rgba.empty());
        std::string error;
        EXPECT_EQ(detail::decodeTextureFile(path(name), 1, error), nullptr);
        EXPECT_NE(error.find("cannot read image"), std::string::npos) << error;
    }
}

// SDL_image is opened only for what the direct decoder leaves to it: without it the game's own
// pictures still decode, and anything else fails saying which library is missing.
TEST_F(PictureDecoderTest, WithoutTheImageLibraryOnlyTheOtherKindsOfFileFailSayingWhy) {
    SDL_Surface* s = artSurface(SDL_PIXELFORMAT_RGBA32, true);
    ASSERT_EQ(IMG_SavePNG(s, path("plain.png").c_str()), 0);
    SDL_FreeSurface(s);
    // The pixels are left as SDL makes them, since only the kind of file matters here.
    SDL_Surface* palette = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 8, SDL_PIXELFORMAT_INDEX8);
    ASSERT_EQ(IMG_SavePNG(palette, path("palette.png").c_str()), 0);
    SDL_FreeSurface(palette);

    // Both decodes run, and the usual names are put back, before anything is asserted. A failing
    // check therefore cannot leave later tests with a library that does not exist.
    detail::useImageLibraryNames({"libno-such-image-library.so.0"});
    std::string plainError, paletteError;
    auto plain = detail::decodeTextureFile(path("plain.png"), 1, plainError);
    auto failed = detail::decodeTextureFile(path("palette.png"), 1, paletteError);
    detail::useImageLibraryNames({});
    ASSERT_NE(plain, nullptr) << plainError;
    EXPECT_EQ(plain->width, kWidth);
    EXPECT_EQ(failed, nullptr);
    // The message has to name the picture, the reason and the library tried. The bracket is left
    // open in the text looked for, so more may follow the name.
    EXPECT_NE(paletteError.find("palette.png: the image library cannot be loaded (libno-such-image-library.so.0"),
              std::string::npos)
        << paletteError;

    // The same file decodes once the usual names are back, so a failed load must not be remembered
    // for good.
    std::string error;
    EXPECT_NE(detail::decodeTextureFile(path("palette.png"), 1, error), nullptr) << error;
}

}  // namespace
