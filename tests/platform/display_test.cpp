#include <gtest/gtest.h>

#include "platform/display/Shapes.h"
#include "tests/platform/StageFixture.h"

using namespace platform;
using testsupport::near;
using testsupport::renderFrame;
using testsupport::Rgba;

namespace {

class DisplayTest : public testsupport::StageTest {};

std::shared_ptr<RectNode> rect(float x, float y, float w, float h, Colour c) {
    auto r = RectNode::create(w, h);
    r->x = x;
    r->y = y;
    r->setFillColour(c);
    return r;
}

TEST_F(DisplayTest, RectangleIsCentredOnItsPositionWithYDown) {
    root()->insert(rect(100, 50, 40, 20, {1, 0, 0, 1}));
    auto f = renderFrame();
    EXPECT_TRUE(near(f.at(100, 50), {255, 0, 0, 255}));
    EXPECT_TRUE(near(f.at(81, 41), {255, 0, 0, 255}));
    EXPECT_TRUE(near(f.at(119, 59), {255, 0, 0, 255}));
    EXPECT_TRUE(near(f.at(78, 50), {0, 0, 0, 255}));
    EXPECT_TRUE(near(f.at(100, 62), {0, 0, 0, 255}));
}

}  // namespace
