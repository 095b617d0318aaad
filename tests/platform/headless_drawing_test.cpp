/*
 * Checks that switching off headless drawing stops only the picture while frames, timers and
 * listeners carry on. A red square is drawn and captured, then recoloured with drawing off; the
 * capture must stay the same until drawing is switched on again. The switch belongs to the whole
 * runtime, so the test turns it back on before it ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Node.h"
#include "platform/display/Shapes.h"
#include "support/Headless.h"

using namespace platform;

namespace {

// Reads back the last drawn picture without drawing a new one, which is what lets the test notice
// a skipped draw.
std::vector<std::uint8_t> screen() {
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(Capture::screenPixels(pixels, width, height));
    return pixels;
}

TEST(HeadlessFrameDrawing, FramesGoOnWithoutDrawingUntilDrawingIsBackOn) {
    testsupport::ensureRuntime();
    ASSERT_TRUE(Runtime::headlessFrameDrawing());
    auto square = RectNode::create(60, 60);
    square->setFillColour({1, 0, 0, 1});
    square->x = Window::contentCentreX();
    square->y = Window::contentCentreY();
    Stage::root()->insert(square);
    testsupport::runFrames(1);
    const auto red = screen();

    Runtime::setHeadlessFrameDrawing(false);
    square->setFillColour({0, 0, 1, 1});
    bool timerRan = false;
    Timer::after(1, [&timerRan] { timerRan = true; });
    int listenerCalls = 0;
    // The callback refers to a local counter, so it has to be removed before the test returns.
    const auto listener = Runtime::addFrameListener([&listenerCalls] { ++listenerCalls; });
    const auto frames = Runtime::frameCount();
    testsupport::runFrames(3);
    // Everything but the drawing went on: the clock, timers and listeners.
    EXPECT_EQ(Runtime::frameCount(), frames + 3);
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(listenerCalls, 3);
    EXPECT_EQ(screen(), red) << "the last drawn frame is still the red one";

    Runtime::setHeadlessFrameDrawing(true);
    testsupport::runFrames(1);
    EXPECT_NE(screen(), red);

    Runtime::removeFrameListener(listener);
    square->removeSelf();
}

}  // namespace
