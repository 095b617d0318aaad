/*
 * Checks how content coordinates are fitted into a window of another shape, first as plain
 * arithmetic over a table of cases, then through the window's queries, and last in the pixels of a
 * rendered frame. The main example is 480 x 320 content in a 1280 x 720 window, whose scale and
 * bars the later tests reuse. Window size is static state, so the window fixture restores it after
 * each test before the base fixture cleans up.
 */
#include <gtest/gtest.h>

#include "platform/core/Window.h"
#include "platform/core/WindowBackend.h"
#include "platform/display/Shapes.h"
#include "tests/platform/StageFixture.h"

using namespace platform;

namespace {

// The scale is in pixels per content unit, and the offsets are the pixels left free before the
// content on each axis.
struct LetterboxCase {
    float contentWidth, contentHeight;
    int pixelWidth, pixelHeight;
    float scale, offsetX, offsetY;
};

class LetterboxTest : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxTest, ScalesUniformlyAndCentres) {
    const auto& c = GetParam();
    auto box = detail::computeLetterbox(c.contentWidth, c.contentHeight, c.pixelWidth, c.pixelHeight);
    EXPECT_FLOAT_EQ(box.scale, c.scale);
    EXPECT_FLOAT_EQ(box.offsetX, c.offsetX);
    EXPECT_FLOAT_EQ(box.offsetY, c.offsetY);
}

// The smaller of the two axis ratios wins. For 480 x 320 in 1280 x 720 they are 2.67 and 2.25, so
// the content is 1080 pixels wide and the spare 200 are split into 100 per side. A zero size
// yields scale 1 and no offset, which keeps the result usable for division.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LetterboxTest,
    ::testing::Values(LetterboxCase{480, 320, 480, 320, 1, 0, 0},         // exact fit
                      LetterboxCase{480, 320, 1280, 720, 2.25f, 100, 0},  // wider screen: side bars
                      LetterboxCase{568, 320, 1280, 720, 2.25f, 1, 0},
                      LetterboxCase{480, 360, 1024, 1024, 1024.0f / 480, 0, (1024 - 360 * 1024.0f / 480) / 2},
                      LetterboxCase{480, 320, 0, 0, 1, 0, 0},       // no window yet
                      LetterboxCase{0, 320, 1280, 720, 1, 0, 0}));  // no content size

class WindowTest : public testsupport::StageTest {
protected:
    void TearDown() override {
        Window::setSize(1280, 720);
        StageTest::TearDown();
    }
};

TEST_F(WindowTest, VisibleAreaIncludesTheBars) {
    Window::setContentSize(480, 320);
    EXPECT_EQ(Window::pixelWidth(), 1280);
    EXPECT_EQ(Window::pixelHeight(), 720);
    EXPECT_FLOAT_EQ(Window::contentScale(), 2.25f);
    EXPECT_FLOAT_EQ(Window::visibleContentWidth(), 1280 / 2.25f);
    EXPECT_FLOAT_EQ(Window::visibleContentHeight(), 320);
    // Visible coordinates start left of zero because the 100 pixel bar counts as visible, about
    // 44.4 content units of it.
    EXPECT_FLOAT_EQ(Window::visibleOriginX(), -100 / 2.25f);
    EXPECT_FLOAT_EQ(Window::visibleOriginY(), 0);
    Rect safe = Window::safeArea();
    EXPECT_FLOAT_EQ(safe.x, Window::visibleOriginX());
    EXPECT_FLOAT_EQ(safe.width, Window::visibleContentWidth());
    EXPECT_FLOAT_EQ(Window::contentCentreX(), 240);
    float cx = 0, cy = 0;
    Window::pixelToContent(100, 0, cx, cy);
    EXPECT_FLOAT_EQ(cx, 0);
    EXPECT_FLOAT_EQ(cy, 0);
    // The right edge of the content: 100 pixels of bar plus 480 * 2.25 = 1080.
    Window::pixelToContent(1180, 720, cx, cy);
    EXPECT_FLOAT_EQ(cx, 480);
    EXPECT_FLOAT_EQ(cy, 320);
    EXPECT_GT(Window::screenPixelWidth(), 0);
    EXPECT_GT(Window::screenPixelHeight(), 0);
}

TEST_F(WindowTest, ResizingTheWindowMovesTheLetterbox) {
    Window::setContentSize(480, 320);
    Window::setSize(960, 960);
    EXPECT_EQ(Window::pixelWidth(), 960);
    EXPECT_EQ(Window::pixelHeight(), 960);
    // The ratios are 2 and 3, so width decides. The content is 640 pixels high and leaves 160
    // above it, which is 80 content units.
    EXPECT_FLOAT_EQ(Window::contentScale(), 2);
    EXPECT_FLOAT_EQ(Window::visibleOriginY(), -160 / 2.0f);
    EXPECT_FLOAT_EQ(Window::visibleContentHeight(), 480);
}

TEST_F(WindowTest, TheContentAreaIsDrawnInsideBarsOfTheClearColour) {
    Window::setContentSize(480, 320);  // 1080 x 720 pixels, bars of 100 pixels each side
    Stage::setClearColour(Colour{0, 0, 1, 1});
    auto area = RectNode::create(480, 320);
    // Nodes are placed by their centre, so the middle of the content makes this rectangle cover it
    // exactly.
    area->x = 240;
    area->y = 160;
    area->setFillColour(Colour{1, 1, 0, 1});
    root()->insert(area);
    auto bar = RectNode::create(40, 40);  // partly outside the content area, in the left bar
    bar->x = -20;
    bar->y = 20;
    bar->setFillColour(Colour{0, 1, 0, 1});
    root()->insert(bar);
    auto f = testsupport::renderFrame();
    ASSERT_EQ(f.width, 1280);
    // The sample lies well below the green square, which shares the left bar.
    EXPECT_TRUE(testsupport::near(f.pixel(50, 600), {0, 0, 255, 255})) << "left bar";
    EXPECT_TRUE(testsupport::near(f.pixel(1230, 300), {0, 0, 255, 255})) << "right bar";
    EXPECT_TRUE(testsupport::near(f.pixel(101, 1), {255, 255, 0, 255})) << "content corner";
    EXPECT_TRUE(testsupport::near(f.pixel(1178, 718), {255, 255, 0, 255}));
    // This pixel is content position (-17.8, 17.8), inside the square centred at (-20, 20).
    // Content beyond the edge is therefore not clipped.
    EXPECT_TRUE(testsupport::near(f.pixel(60, 40), {0, 255, 0, 255})) << "drawn into the bar";
}

TEST_F(WindowTest, FullscreenIsRememberedOffscreen) {
    Window::setFullscreen(true);
    EXPECT_TRUE(Window::isFullscreen());
    Window::setFullscreen(false);
    EXPECT_FALSE(Window::isFullscreen());
    EXPECT_EQ(Window::pixelWidth(), 1280);
}

}  // namespace
