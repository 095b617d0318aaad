#pragma once
// Small image and font files written for a test, and a resource directory to hold them.

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "tests/platform/StageFixture.h"

namespace testsupport {

// Writes a PNG whose pixel (x, y) is `colourAt(x, y)` (straight alpha, 0..255).
inline void writePng(const std::string& absolutePath, int width, int height,
                     const std::function<Rgba(int, int)>& colourAt) {
    std::filesystem::create_directories(std::filesystem::path(absolutePath).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgba c = colourAt(x, y);
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = static_cast<Uint8>(c.r);
            p[1] = static_cast<Uint8>(c.g);
            p[2] = static_cast<Uint8>(c.b);
            p[3] = static_cast<Uint8>(c.a);
        }
    ASSERT_EQ(IMG_SavePNG(s, absolutePath.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

inline void writeSolidPng(const std::string& absolutePath, int width, int height, Rgba colour) {
    writePng(absolutePath, width, height, [colour](int, int) { return colour; });
}

inline void writeText(const std::string& absolutePath, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(absolutePath).parent_path());
    std::ofstream(absolutePath, std::ios::binary) << bytes;
}

// A stage test whose resource directory is a fresh folder (with a copy of a system font as
// "fonts/sans.ttf"); the shared one is put back afterwards.
class ResourceStageTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        _savedResources = platform::Storage::directory(platform::Directory::Resource);
        _resources = makeTempDir("resources");
        platform::Storage::setDirectory(platform::Directory::Resource, _resources);
        std::filesystem::create_directories(_resources + "/fonts");
        std::error_code ec;
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   _resources + "/fonts/sans.ttf", ec);
        ASSERT_FALSE(ec) << "the tests need fonts-dejavu-core";
    }
    void TearDown() override {
        StageTest::TearDown();
        platform::Storage::setDirectory(platform::Directory::Resource, _savedResources);
    }
    [[nodiscard]] std::string resource(const std::string& relative) const {
        return _resources + "/" + relative;
    }

    std::string _resources, _savedResources;
};

}  // namespace testsupport
