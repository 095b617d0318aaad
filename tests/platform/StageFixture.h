#pragma once
// A clean stage on the shared headless runtime, and pixel reads of what it shows.
// The content area is 640 by 360 in the 1280 by 720 window, so one content unit is two pixels
// and there are no bars.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Node.h"
#include "support/Headless.h"

namespace testsupport {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

inline void PrintTo(const Rgba& c, std::ostream* os) {
    *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Whether every channel is within `tolerance` of the expected value.
inline bool near(const Rgba& c, const Rgba& expected, int tolerance = 3) {
    return std::abs(c.r - expected.r) <= tolerance && std::abs(c.g - expected.g) <= tolerance &&
           std::abs(c.b - expected.b) <= tolerance && std::abs(c.a - expected.a) <= tolerance;
}

struct Frame {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;

    [[nodiscard]] Rgba pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return Rgba{-1, -1, -1, -1};
        const auto* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    }
    // The pixel under a content position.
    [[nodiscard]] Rgba at(float cx, float cy) const {
        float s = platform::Window::contentScale();
        float ox = -platform::Window::visibleOriginX() * s, oy = -platform::Window::visibleOriginY() * s;
        return pixel(static_cast<int>(std::floor(ox + cx * s)), static_cast<int>(std::floor(oy + cy * s)));
    }
};

// Runs one real frame and reads the window back.
inline Frame renderFrame() {
    platform::Runtime::step();
    Frame f;
    platform::Capture::screenPixels(f.rgba, f.width, f.height);
    return f;
}

class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureRuntime();
        platform::Window::setContentSize(640, 360);
        platform::Stage::root()->removeAll();
        platform::Stage::setClearColour(platform::Colour{0, 0, 0, 1});
    }
    void TearDown() override {
        platform::Stage::root()->removeAll();
        platform::Window::setContentSize(640, 360);
    }
    static const std::shared_ptr<platform::Group>& root() { return platform::Stage::root(); }
};

}  // namespace testsupport
