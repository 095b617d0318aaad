/*
 * Checks the display tree by its results: a test builds nodes, inserts them under root(), draws
 * with renderFrame() and compares single pixels of the returned frame with expected colours
 * through near(), which takes an optional tolerance. Bounds, parent links, the counters of the
 * last frame and captured console lines cover what pixels can't show. The image, mask and cover
 * tests first write small PNG files and then create nodes from them by relative path. Stage,
 * Window, Prefetch and the image cache are reached through static calls, so their state is not
 * tied to one test's nodes.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <functional>

#include "platform/core/Prefetch.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "tests/platform/ConsoleCapture.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/platform/StageFixture.h"

using namespace platform;
using testsupport::near;
using testsupport::renderFrame;
using testsupport::Rgba;

namespace {

// Doubles as the background: a sample that equals kBlack usually means that nothing was drawn
// there.
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// The position is the centre, not a corner: rect(100, 50, 40, 20, c) covers x 80 to 120 and y 40
// to 60. The sample points in the tests below are worked out from that.
std::shared_ptr<RectNode> rect(float x, float y, float w, float h, Colour c) {
    auto r = RectNode::create(w, h);
    r->x = x;
    r->y = y;
    r->setFillColour(c);
    return r;
}

class DisplayTest : public testsupport::StageTest {};

// The rectangle spans x 80 to 120 and y 40 to 60. Samples one unit inside two opposite corners
// must be red, and samples two units past the left and bottom edges must be black, so an anchor at
// the top-left corner would fail.
TEST_F(DisplayTest, RectangleIsCentredOnItsPositionWithYDown) {
    root()->insert(rect(100, 50, 40, 20, {1, 0, 0, 1}));
    auto f = renderFrame();
    EXPECT_TRUE(near(f.at(100, 50), kRed));
    EXPECT_TRUE(near(f.at(81, 41), kRed));
    EXPECT_TRUE(near(f.at(119, 59), kRed));
    EXPECT_TRUE(near(f.at(78, 50), kBlack));
    EXPECT_TRUE(near(f.at(100, 62), kBlack));
}

// The child's offset (20, 0) becomes (0, 20) under the turn, which puts its centre at (200, 120).
// Its 10 by 4 box becomes 4 wide and 10 tall: x 198 to 202, y 115 to 125.
TEST_F(DisplayTest, GroupTransformsApplyToChildrenRotationClockwise) {
    auto g = Group::create();
    g->x = 200;
    g->y = 100;
    g->rotation = 90;
    auto child = rect(20, 0, 10, 4, {0, 1, 0, 1});
    g->insert(child);
    root()->insert(g);
    auto f = renderFrame();
    // (20, 0) turned a quarter clockwise lies below the origin; the long side is now vertical.
    EXPECT_TRUE(near(f.at(200, 120), kGreen));
    // Four units below the centre is inside only if the child itself turned; an unturned box would
    // end at y 122.
    EXPECT_TRUE(near(f.at(200, 124), kGreen));
    EXPECT_TRUE(near(f.at(204, 120), kBlack));
    EXPECT_TRUE(near(f.at(220, 100), kBlack));
    // Content bounds include the transforms of the parents, so they match the pixels and not the
    // child's local 20, 0.
    Bounds b = child->contentBounds();
    EXPECT_NEAR(b.xMin, 198, 1e-4);
    EXPECT_NEAR(b.xMax, 202, 1e-4);
    EXPECT_NEAR(b.yMin, 115, 1e-4);
    EXPECT_NEAR(b.yMax, 125, 1e-4);
}

// Nests a turned, squeezed group in a stretched, mirrored one, so the inverse has to undo both
// levels in the right order. No frame is drawn: the conversions work from the node properties
// alone.
TEST_F(DisplayTest, ScalesAndConversionsRoundTrip) {
    auto outer = Group::create();
    outer->x = 100;
    outer->y = 50;
    outer->xScale = 2;
    outer->yScale = -1;  // mirrored vertically
    auto inner = Group::create();
    inner->x = 10;
    inner->rotation = 30;
    inner->xScale = 0.5f;
    outer->insert(inner);
    root()->insert(outer);
    Point c = inner->localToContent(4, 6);
    Point back = inner->contentToLocal(c.x, c.y);
    EXPECT_NEAR(back.x, 4, 1e-4);
    EXPECT_NEAR(back.y, 6, 1e-4);
    // The inner group's x of 10 is stretched by the outer xScale: 100 + 10 * 2 = 120. Its own
    // rotation and scale don't move its origin.
    Point origin = inner->localToContent(0, 0);
    EXPECT_NEAR(origin.x, 120, 1e-4);
    EXPECT_NEAR(origin.y, 50, 1e-4);
    // With yScale -1 a point 10 below the outer origin lands at 50 - 10 = 40, above it.
    Point below = outer->localToContent(0, 10);
    EXPECT_NEAR(below.y, 40, 1e-4) << "negative yScale mirrors";
}

// Opacity multiplies along the parent chain, while isVisible takes a node off the stage
// altogether. A very small alpha must not be treated like invisibility.
TEST_F(DisplayTest, AlphaMultipliesDownTheTree) {
    auto g = Group::create();
    g->alpha = 0.5f;
    auto r = rect(50, 50, 20, 20, {1, 1, 1, 1});
    r->alpha = 0.5f;
    g->insert(r);
    root()->insert(g);
    auto hidden = rect(150, 50, 20, 20, {1, 1, 1, 1});
    hidden->isVisible = false;
    root()->insert(hidden);
    auto faint = rect(250, 50, 20, 20, {1, 1, 1, 1});
    faint->alpha = 0.01f;
    root()->insert(faint);
    auto f = renderFrame();
    // 0.5 * 0.5 * 255 is 63.75, so white over black gives about 64.
    EXPECT_TRUE(near(f.at(50, 50), {64, 64, 64, 255}, 2));
    EXPECT_TRUE(near(f.at(150, 50), kBlack));
    // 0.01 * 255 is 2.55, which rounds to 3; a tolerance above 2 would let an undrawn node pass.
    EXPECT_TRUE(near(f.at(250, 50), {3, 3, 3, 255}, 1)) << "alpha 0.01 is still drawn";
    // The node is still a child of root(), so being on the stage depends on visibility as well as
    // on parentage.
    EXPECT_FALSE(hidden->isOnStage());
    EXPECT_TRUE(faint->isOnStage());
}

// All three squares cover the same spot, so the sampled colour names the last child in drawing
// order. Later children are drawn over earlier ones.
TEST_F(DisplayTest, PaintersOrderFollowsInsertToFrontAndToBack) {
    auto red = rect(100, 100, 40, 40, {1, 0, 0, 1});
    auto green = rect(100, 100, 40, 40, {0, 1, 0, 1});
    auto blue = rect(100, 100, 40, 40, {0, 0, 1, 1});
    root()->insert(red);
    root()->insert(green);
    // The order is now blue, red, green, so green stays on top.
    root()->insert(0, blue);  // at the bottom
    EXPECT_TRUE(near(renderFrame().at(100, 100), kGreen));
    red->toFront();
    EXPECT_TRUE(near(renderFrame().at(100, 100), kRed));
    // Moves red from the top of blue, green, red to the bottom: red, blue, green.
    red->toBack();
    EXPECT_TRUE(near(renderFrame().at(100, 100), kGreen));
    // Taking a node out clears its parent link and leaves red, blue. The test's own pointer keeps
    // green alive, so it can be inserted again below.
    green->removeSelf();
    EXPECT_EQ(green->parent(), nullptr);
    EXPECT_TRUE(near(renderFrame().at(100, 100), kBlue));
    ASSERT_EQ(root()->numChildren(), 2u);
    EXPECT_EQ(root()->children()[0], red);
    root()->insert(99, green);  // an index past the end appends
    EXPECT_EQ(root()->children().back(), green);
}

// A node has one parent at a time: inserting it elsewhere takes it out of the old group first. An
// insert that would make a group its own ancestor changes nothing and logs one line.
TEST_F(DisplayTest, InsertingMovesBetweenParentsAndRefusesCycles) {
    auto a = Group::create();
    auto b = Group::create();
    auto leaf = rect(0, 0, 1, 1, {1, 1, 1, 1});
    a->insert(leaf);
    b->insert(leaf);
    EXPECT_EQ(a->numChildren(), 0u);
    EXPECT_EQ(leaf->parent(), b.get());
    b->insert(a);
    testsupport::ConsoleCapture console;
    a->insert(b);  // b already holds a
    a->insert(a);
    EXPECT_EQ(console.linesWith("Display error"), 2);
    // Both refused inserts must leave the tree as it was: a is still empty and still a child of b.
    EXPECT_EQ(a->numChildren(), 0u);
    EXPECT_EQ(a->parent(), b.get());
    // Emptying a group must also clear the parent link of each former child, here leaf and a.
    b->removeAll();
    EXPECT_EQ(leaf->parent(), nullptr);
    EXPECT_EQ(a->parent(), nullptr);
}

// Bounds are read from nodes that were not put on the stage, so they can't depend on a drawn
// frame.
TEST_F(DisplayTest, ContentBoundsCoverWhatIsDrawn) {
    auto square = rect(100, 100, 10, 10, {1, 1, 1, 1});
    square->rotation = 45;
    Bounds b = square->contentBounds();
    // A 10 by 10 square turned by 45 degrees is as wide as its diagonal, about 14.14, and starts
    // at 100 - 7.07 = 92.93.
    EXPECT_NEAR(b.width(), 10 * std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(b.xMin, 100 - 5 * std::sqrt(2.0f), 1e-3);

    auto empty = Group::create();
    empty->x = 30;
    empty->y = 40;
    // With nothing to enclose, the bounds shrink to the group's own position with zero size, not
    // to the content origin.
    Bounds e = empty->contentBounds();
    EXPECT_FLOAT_EQ(e.xMin, 30);
    EXPECT_FLOAT_EQ(e.yMax, 40);
    EXPECT_FLOAT_EQ(e.width(), 0);

    auto g = Group::create();
    g->x = 10;
    g->insert(rect(0, 0, 4, 4, {1, 1, 1, 1}));
    // If it counted, it would push xMax to 112, as it spans 108 to 112 in content space.
    auto far = rect(100, 0, 4, 4, {1, 1, 1, 1});
    far->isVisible = false;  // draws nothing, so it adds nothing
    g->insert(far);
    g->insert(Group::create());  // nor does an empty group
    auto stroked = CircleNode::create(5);
    stroked->strokeWidth = 2;
    stroked->y = 20;
    g->insert(stroked);
    // The rectangle covers x 8 to 12 and y -2 to 2. The circle reaches 5 + 2 / 2 = 6 units from
    // (10, 20), so x 4 to 16 and y 14 to 26. The union takes yMin from the rectangle and the other
    // three sides from the circle.
    Bounds gb = g->contentBounds();
    EXPECT_FLOAT_EQ(gb.xMin, 4);
    EXPECT_FLOAT_EQ(gb.xMax, 16);
    EXPECT_FLOAT_EQ(gb.yMin, -2);
    EXPECT_FLOAT_EQ(gb.yMax, 26) << "half the stroke lies outside the outline";

    auto line = LineNode::create({{0, 0}, {10, 5}});
    line->strokeWidth = 2;
    // Half the width, one unit, is added around the points, so x starts at 0 - 1 and y ends at 5 +
    // 1.
    Bounds lb = line->contentBounds();
    EXPECT_FLOAT_EQ(lb.xMin, -1);
    EXPECT_FLOAT_EQ(lb.yMax, 6);
}

TEST_F(DisplayTest, RoundedCornersCircleAndStroke) {
    auto rounded = rect(60, 60, 100, 100, {1, 0, 0, 1});
    rounded->cornerRadius = 20;
    root()->insert(rounded);
    auto circle = CircleNode::create(30);
    circle->x = 250;
    circle->y = 60;
    circle->setFillColour({0, 1, 0, 1});
    root()->insert(circle);
    auto framed = rect(400, 60, 60, 60, {1, 0, 0, 1});
    framed->strokeWidth = 6;
    framed->strokeColour = {0, 0, 1, 1};
    root()->insert(framed);
    auto f = renderFrame();
    // The rectangle starts at (10, 10) and the corner's arc is centred on (30, 30). This sample is
    // 18 * 1.414 = 25.5 units from that centre, beyond the radius of 20, while (20, 20) is 14.1
    // away and stays red.
    EXPECT_TRUE(near(f.at(12, 12), kBlack)) << "cut corner";
    EXPECT_TRUE(near(f.at(60, 11), kRed)) << "straight edge";
    EXPECT_TRUE(near(f.at(20, 20), kRed));
    EXPECT_TRUE(near(f.at(250, 60), kGreen));
    EXPECT_TRUE(near(f.at(250, 31), kGreen));
    // 22 units off on both axes is 31.1 from the centre, just over the radius of 30.
    EXPECT_TRUE(near(f.at(272, 82), kBlack)) << "outside the circle, inside its box";
    EXPECT_TRUE(near(f.at(400, 60), kRed));
    EXPECT_TRUE(near(f.at(370, 60), kBlue)) << "on the outline";
    // The left edge is at 370 and the stroke is 6 wide, so it runs from 367 to 373. This sample is
    // just inside it and 366 just outside.
    EXPECT_TRUE(near(f.at(367.6f, 60), kBlue)) << "the stroke reaches half its width outside";
    EXPECT_TRUE(near(f.at(366, 60), kBlack));
    // Anti-aliased edge: a pixel straddling the circle's outline is partly covered.
    Rgba edge = f.at(250 + 30 * std::cos(0.7f), 60 + 30 * std::sin(0.7f));
    // The sample sits exactly on the outline, so its green must be clearly between none and full;
    // the wide range allows for where the pixel falls.
    EXPECT_GT(edge.g, 20);
    EXPECT_LT(edge.g, 235);
}

struct GradientCase {
    GradientDirection direction;
    // Offsets from the rectangle's centre. In a 100 by 100 rectangle, 49.5 is half a unit inside
    // the edge, where the gradient is within one percent of its end colour.
    float firstX, firstY, lastX, lastY;  // where `from` and `to` show, in the rect's local space
};

class GradientTest : public DisplayTest, public ::testing::WithParamInterface<GradientCase> {};

// Both ends and the middle are sampled, so a reversed, sideways or stepped gradient fails. Halfway
// between red and blue both channels are 127.5, hence 128 with some tolerance.
TEST_P(GradientTest, RunsFromFirstToSecondColour) {
    auto r = RectNode::create(100, 100);
    r->x = 100;
    r->y = 100;
    r->fill = Paint::gradient({1, 0, 0, 1}, {0, 0, 1, 1}, GetParam().direction);
    root()->insert(r);
    auto f = renderFrame();
    const auto& c = GetParam();
    EXPECT_TRUE(near(f.at(100 + c.firstX, 100 + c.firstY), kRed, 8));
    EXPECT_TRUE(near(f.at(100 + c.lastX, 100 + c.lastY), kBlue, 8));
    EXPECT_TRUE(near(f.at(100, 100), {128, 0, 128, 255}, 4));
}

INSTANTIATE_TEST_SUITE_P(Directions, GradientTest,
                         ::testing::Values(GradientCase{GradientDirection::Down, 0, -49.5f, 0, 49.5f},
                                           GradientCase{GradientDirection::Up, 0, 49.5f, 0, -49.5f},
                                           GradientCase{GradientDirection::Right, -49.5f, 0, 49.5f, 0},
                                           GradientCase{GradientDirection::Left, 49.5f, 0, -49.5f, 0}));

// The same outline is given in both point orders, because a fill that depends on winding or that
// covers the convex hull would go wrong in one of them.
TEST_F(DisplayTest, ConcavePolygonsLeaveTheirNotchEmptyInEitherWinding) {
    // An L shape: its bounding box is 40 by 40, the notch the top-right quarter.
    std::vector<Point> l{{0, 0}, {20, 0}, {20, 20}, {40, 20}, {40, 40}, {0, 40}};
    // The points are re-centred on the middle of their bounding box: outline point (10, 10) shows
    // at (90, 90) when the node is at (100, 100).
    auto a = PolygonNode::create(l);
    a->x = 100;
    a->y = 100;
    a->setFillColour({1, 1, 0, 1});
    std::vector<Point> reversed(l.rbegin(), l.rend());
    auto b = PolygonNode::create(reversed);
    b->x = 200;
    b->y = 100;
    b->setFillColour({1, 1, 0, 1});
    root()->insert(a);
    root()->insert(b);
    EXPECT_FLOAT_EQ(a->width(), 40);
    auto f = renderFrame();
    for (float x : {100.0f, 200.0f}) {
        EXPECT_TRUE(near(f.at(x - 10, x == 100 ? 90 : 90), {255, 255, 0, 255})) << x << " top-left arm";
        EXPECT_TRUE(near(f.at(x + 10, 110), {255, 255, 0, 255})) << x << " bottom-right arm";
        // Ten right and ten up from the centre is outline point (30, 10), inside the bounding box
        // but outside the L.
        EXPECT_TRUE(near(f.at(x + 10, 90), kBlack)) << x << " notch";
    }
}

// Unlike a polygon, a line keeps its points as given: with the node at its default position, point
// (20, 20) shows at (20, 20).
TEST_F(DisplayTest, LinesUseStrokeWidthAndColour) {
    auto line = LineNode::create({{20, 20}, {120, 20}});
    // Appending extends the path from its last point, which makes a corner at (120, 20).
    line->append({120, 80});
    line->strokeWidth = 4;
    line->strokeColour = {0, 1, 1, 1};
    root()->insert(line);
    auto f = renderFrame();
    EXPECT_TRUE(near(f.at(70, 20), {0, 255, 255, 255}));
    EXPECT_TRUE(near(f.at(70, 21.5f), {0, 255, 255, 255}));
    EXPECT_TRUE(near(f.at(70, 23), kBlack)) << "width 4: two units either side";
    EXPECT_TRUE(near(f.at(120, 60), {0, 255, 255, 255})) << "second segment";
    // One unit past the end of the first segment, so the corner has to be filled as well as the
    // two straight runs.
    EXPECT_TRUE(near(f.at(121, 20), {0, 255, 255, 255})) << "round join";
}

TEST_F(DisplayTest, BatchesSameTextureDrawsAndAStillFrameDoesNoUploads) {
    // The squares are 4 wide and 6 apart, from x 5 to 599. They don't touch, so one draw call
    // means they were batched and not merged into one shape.
    for (int i = 0; i < 100; ++i) root()->insert(rect(5.0f + i * 6, 50, 4, 4, {1, 1, 1, 1}));
    renderFrame();
    // Must be read before the next renderFrame(), as it describes the latest frame.
    auto stats = Stage::lastFrameStats();
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.nodesDrawn, 100);
    // Pictures an earlier test of this process left decoding may still be uploaded in a frame
    // or two: let them land first (a renderer that uploads every frame still fails below).
    platform::Prefetch::finishAll();
    // The loop is bounded, so a renderer that keeps uploading ends up at the check below and
    // doesn't hang the test.
    for (int i = 0; i < 5 && Stage::lastFrameStats().textureUploads > 0; ++i) renderFrame();
    renderFrame();
    stats = Stage::lastFrameStats();
    EXPECT_EQ(stats.textureUploads, 0);
    EXPECT_EQ(stats.textRasterisations, 0);
}

TEST_F(DisplayTest, AFailingGlCallIsReportedOnceWithWhatWasGoingOn) {
    // Draws a frame before the capture starts, so the captured text belongs to the bad call below.
    renderFrame();
    testsupport::ConsoleCapture console;
    glBindTexture(GL_TEXTURE_2D, 987654);  // never generated: invalid in a core profile
    // GL keeps an error flag until it is read, so a later check finds the error although the call
    // was made outside the renderer. The call isn't repeated, so three frames must still give one
    // line.
    for (int i = 0; i < 3; ++i) renderFrame();
    std::string out = console.finish();
    EXPECT_EQ(console.linesWith("GL error: GL_INVALID_OPERATION"), 1) << out;
    EXPECT_NE(out.find(" while "), std::string::npos) << "names the renderer's activity: " << out;
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Files written to resource(name) are found by create(name), so a test writes its pictures before
// it creates nodes from them.
class ImageTest : public testsupport::ResourceStageTest {};

// Without a size the node takes that of the file, 20 by 10. A given size changes the node's box
// and not the texture, which both nodes share.
TEST_F(ImageTest, NaturalSizeIsTheOneXSizeAndGivenSizesStretch) {
    testsupport::writeSolidPng(resource("img/box.png"), 20, 10, kRed);
    auto natural = ImageNode::create("img/box.png");
    ASSERT_NE(natural, nullptr);
    EXPECT_FLOAT_EQ(natural->width(), 20);
    EXPECT_FLOAT_EQ(natural->height(), 10);
    auto sized = ImageNode::create("img/box.png", 50, 30);
    ASSERT_NE(sized, nullptr);
    EXPECT_FLOAT_EQ(sized->width(), 50);
    EXPECT_EQ(sized->texture(), natural->texture()) << "one texture per file";
    sized->x = 100;
    sized->y = 100;
    root()->insert(sized);
    auto f = renderFrame();
    // At 50 by 30 the picture spans x 75 to 125 and y 85 to 115, so the samples lie just inside
    // its corner and just left of it.
    EXPECT_TRUE(near(f.at(76, 86), kRed));
    EXPECT_TRUE(near(f.at(73, 100), kBlack));
    float w = 0, h = 0;
    EXPECT_TRUE(ImageNode::naturalSize("img/box.png", Directory::Resource, w, h));
    EXPECT_FLOAT_EQ(w, 20);
}

struct VariantCase {
    // The content scale is 1280 divided by this: 1280 / 1.5 = 853.3 units gives scale 1.5.
    float contentWidth;  // in the 1280-pixel-wide window
    bool have2, have3, have4;
    Rgba expected;
};

class ImageVariantTest : public ImageTest, public ::testing::WithParamInterface<VariantCase> {};

// Each variant has its own colour, so the sampled pixel tells which file was loaded.
TEST_P(ImageVariantTest, PicksTheVariantOfTheContentScale) {
    const auto& c = GetParam();
    // The height follows the window's 1280 to 720 shape, so both axes have the same scale.
    Window::setContentSize(c.contentWidth, c.contentWidth * 720 / 1280);
    testsupport::writeSolidPng(resource("v/pic.png"), 8, 4, kRed);
    if (c.have2) testsupport::writeSolidPng(resource("v/pic@2x.png"), 16, 8, kGreen);
    if (c.have3) testsupport::writeSolidPng(resource("v/pic@3x.png"), 24, 12, kBlue);
    if (c.have4) testsupport::writeSolidPng(resource("v/pic@4x.png"), 32, 16, kWhite);
    auto image = ImageNode::create("v/pic.png");
    ASSERT_NE(image, nullptr);
    // An @2x file has twice the pixels but must not make the node larger; layout stays the same
    // whichever variant is picked.
    EXPECT_FLOAT_EQ(image->width(), 8) << "the natural size is always the 1x size";
    EXPECT_FLOAT_EQ(image->height(), 4);
    image->x = 10;
    image->y = 10;
    root()->insert(image);
    Rgba shown = renderFrame().at(10, 10);
    EXPECT_TRUE(near(shown, c.expected)) << testing::PrintToString(shown);
    // The cases put different sets of files behind the same name, so a picture cached by one must
    // not answer for the next.
    ImageNode::purgeCache();
}

// With all files present, 1.5 and 2.9 both take @2x and @3x starts at 3. If the wanted file is
// absent, a sharper one comes first (scale 3 without @3x takes @4x), then a coarser one (scale 4
// with just @2x takes that).
INSTANTIATE_TEST_SUITE_P(
    Scales, ImageVariantTest,
    ::testing::Values(VariantCase{1280, true, true, true, kRed},            // scale 1
                      VariantCase{1280 / 1.5f, true, true, true, kGreen},   // 1.5
                      VariantCase{1280 / 2.9f, true, true, true, kGreen},   // 2.9
                      VariantCase{1280 / 3.0f, true, true, true, kBlue},    // 3
                      VariantCase{1280 / 4.0f, true, true, true, kWhite},   // 4
                      VariantCase{1280 / 3.0f, true, false, true, kWhite},  // sharper one first
                      VariantCase{1280 / 4.0f, true, false, false, kGreen},
                      VariantCase{1280 / 1.5f, false, false, true, kWhite}));  // only a big one

TEST_F(ImageTest, AVariantWithoutItsOneXFileStillHasTheOneXSize) {
    testsupport::writeSolidPng(resource("only@2x.png"), 30, 20, kGreen);
    auto image = ImageNode::create("only.png");
    ASSERT_NE(image, nullptr);
    // The 1x size is derived from the variant: 30 / 2 by 20 / 2 gives 15 by 10.
    EXPECT_FLOAT_EQ(image->width(), 15);
    EXPECT_FLOAT_EQ(image->height(), 10);
}

// Failure is reported by a null pointer and one console line, not by an exception, so callers have
// to check the result.
TEST_F(ImageTest, MissingOrCorruptFilesGiveNoNodeAndOneLine) {
    testsupport::writeText(resource("bad.png"), "this is not a picture");
    for (const char* path : {"missing.png", "bad.png", "../outside.png"}) {
        // Created inside the loop, so the count starts afresh for each path: three creators, one
        // line each, makes 3.
        testsupport::ConsoleCapture console;
        EXPECT_EQ(ImageNode::create(path), nullptr) << path;
        EXPECT_EQ(SpriteNode::create(path, 4, 4, 2), nullptr) << path;
        EXPECT_EQ(Mask::create(path), nullptr) << path;
        EXPECT_EQ(console.linesWith("error"), 3) << path << ": " << console.finish();
    }
}

TEST_F(ImageTest, PremultipliedEdgesHaveNoDarkFringe) {
    // Opaque red with a transparent black border, stretched so the border is interpolated.
    testsupport::writePng(resource("edge.png"), 4, 4, [](int x, int y) {
        bool inside = x > 0 && x < 3 && y > 0 && y < 3;
        return inside ? kRed : Rgba{0, 0, 0, 0};
    });
    // Each of the 4 pixels becomes 20 units wide, which gives a broad band of interpolated values
    // between border and centre.
    auto image = ImageNode::create("edge.png", 80, 80);
    ASSERT_NE(image, nullptr);
    image->x = 100;
    image->y = 100;
    Stage::setClearColour({1, 1, 1, 1});
    root()->insert(image);
    auto f = renderFrame();
    // With premultiplied colour, red stays at 255 over white: at half coverage 128 comes from the
    // picture and 127 from the background. Interpolating unmultiplied colour would give 0.5 * 128
    // + 0.5 * 255 = 191, a dark fringe.
    for (float x = 60; x < 100; x += 1.5f) EXPECT_GE(f.at(x, 100).r, 250) << "at x " << x;
    EXPECT_TRUE(near(f.at(100, 100), kRed));
}

// The picture is plain white, so what shows is the colour it is multiplied by, both for a paint's
// colour and for an image node's fill colour.
TEST_F(ImageTest, ImageFillsAndTints) {
    testsupport::writeSolidPng(resource("fill.png"), 4, 4, kWhite);
    auto r = RectNode::create(40, 40, 10);
    r->x = 50;
    r->y = 50;
    r->fill = Paint::image("fill.png");
    r->fill.colour = {0, 1, 0, 1};
    root()->insert(r);
    auto tinted = ImageNode::create("fill.png", 20, 20);
    tinted->x = 150;
    tinted->y = 50;
    tinted->setFillColour({1, 0, 1, 1});
    root()->insert(tinted);
    auto f = renderFrame();
    EXPECT_TRUE(near(f.at(50, 50), kGreen));
    // The square starts at (30, 30) and its corner arc is centred on (40, 40) with radius 10. The
    // sample is 12 units from that centre, so the picture must be cut to the shape.
    EXPECT_TRUE(near(f.at(31.5f, 31.5f), kBlack)) << "rounded corner";
    EXPECT_TRUE(near(f.at(150, 50), {255, 0, 255, 255}));
}

// Frames are numbered from 0, left to right and then down, so a wrong row or column shows up as a
// wrong colour.
TEST_F(ImageTest, SpriteShowsOneFrameOfItsSheet) {
    // Four 10x10 frames in a 2x2 sheet: red, green / blue, white.
    testsupport::writePng(resource("sheet.png"), 20, 20, [](int x, int y) {
        return y < 10 ? (x < 10 ? kRed : kGreen) : (x < 10 ? kBlue : kWhite);
    });
    auto sprite = SpriteNode::create("sheet.png", 10, 10, 4);
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->width(), 10);
    sprite->x = 50;
    sprite->y = 50;
    root()->insert(sprite);
    const Rgba expected[] = {kRed, kGreen, kBlue, kWhite};
    for (int frame = 0; frame < 4; ++frame) {
        sprite->setFrame(frame);
        auto f = renderFrame();
        EXPECT_TRUE(near(f.at(50, 50), expected[frame])) << frame;
        // Half a unit from the sprite's corner, where filtering across a frame's edge would mix in
        // the neighbouring colour.
        EXPECT_TRUE(near(f.at(45.5f, 45.5f), expected[frame])) << frame << " corner, no bleeding";
    }
    // Out-of-range frames are clamped to the nearest valid one, 0 to 3 here, and don't wrap
    // around.
    sprite->setFrame(9);
    EXPECT_EQ(sprite->frame(), 3);
    sprite->setFrame(-2);
    EXPECT_EQ(sprite->frame(), 0);
}

class MaskTest : public ImageTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, as the lines below already write and load a resource.
        ImageTest::SetUp();
        // 20x10 pixels: white on the left half, black on the right.
        testsupport::writePng(resource("mask.png"), 20, 10,
                              [](int x, int) { return x < 10 ? kWhite : kBlack; });
        mask = Mask::create("mask.png");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // mask without checking it.
        ASSERT_NE(mask, nullptr);
    }
    // One mask may serve several nodes at once: scale and offset belong to the node and not to the
    // mask.
    std::shared_ptr<Mask> mask;
};

// The mask is centred on the node. Scaled by 2 it spans x 80 to 120 and y 90 to 110, with white up
// to x 100. At y 115 the rectangle itself goes on, but past the mask's edge it is hidden.
TEST_F(MaskTest, WhiteShowsBlackHidesAndOutsideIsHidden) {
    EXPECT_FLOAT_EQ(mask->width(), 20);
    auto r = rect(100, 100, 60, 60, {1, 0, 0, 1});
    r->setMask(mask);
    r->maskScaleX = 2;  // 40 x 20 units
    r->maskScaleY = 2;
    root()->insert(r);
    auto f = renderFrame();
    EXPECT_TRUE(near(f.at(90, 100), kRed));
    EXPECT_TRUE(near(f.at(110, 100), kBlack));
    EXPECT_TRUE(near(f.at(90, 115), kBlack)) << "beyond the mask image";
}

// A negative maskScaleX swaps the halves, so white covers x 100 to 120 of the first rectangle.
TEST_F(MaskTest, NegativeScaleMirrorsAndOffsetMoves) {
    auto mirrored = rect(100, 100, 60, 60, {1, 0, 0, 1});
    mirrored->setMask(mask);
    mirrored->maskScaleX = -2;
    mirrored->maskScaleY = 2;
    auto shifted = rect(300, 100, 60, 60, {1, 0, 0, 1});
    shifted->setMask(mask);
    shifted->maskScaleX = 2;
    shifted->maskScaleY = 2;
    // The offset is in the node's units and isn't multiplied by the mask scale: the mask's centre
    // moves from 300 to 320 and white covers 300 to 320. A scaled offset would hide the sample at
    // 310.
    shifted->maskX = 20;
    root()->insert(mirrored);
    root()->insert(shifted);
    auto f = renderFrame();
    EXPECT_TRUE(near(f.at(90, 100), kBlack));
    EXPECT_TRUE(near(f.at(110, 100), kRed));
    EXPECT_TRUE(near(f.at(290, 100), kBlack)) << "left of the moved mask";
    EXPECT_TRUE(near(f.at(310, 100), kRed));
}

TEST_F(MaskTest, AGroupMaskCoversItsChildrenInTheGroupsSpace) {
    auto g = Group::create();
    g->x = 200;
    g->y = 100;
    g->rotation = 180;  // the mask turns with the group: white ends up on the right
    g->setMask(mask);
    g->maskScaleX = 2;
    g->maskScaleY = 2;
    // The half turn puts this child at content x 210 and the other at 190. The mask's white left
    // half turns too and covers x 200 to 220, so this is the one that shows.
    g->insert(rect(-10, 0, 10, 10, {0, 1, 0, 1}));
    g->insert(rect(10, 0, 10, 10, {0, 1, 0, 1}));
    root()->insert(g);
    auto f = renderFrame();
    EXPECT_TRUE(near(f.at(210, 100), kGreen));
    EXPECT_TRUE(near(f.at(190, 100), kBlack));
}

// Follows one snapshot through several frames. The steps build on each other, as each frame is
// judged by what changed since the one before.
TEST_F(DisplayTest, SnapshotRedrawsOnlyWhenWhatItShowsChanges) {
    auto snap = SnapshotNode::create(100, 50);
    snap->x = 200;
    snap->y = 100;
    // Positions in the snapshot's group count from its centre: 200 - 25 = 175 in content space.
    auto child = rect(-25, 0, 20, 20, {1, 0, 0, 1});
    snap->group()->insert(child);
    root()->insert(snap);
    EXPECT_TRUE(child->isOnStage());
    auto f = renderFrame();
    EXPECT_TRUE(near(f.at(175, 100), kRed)) << "children are centred on the snapshot";
    EXPECT_TRUE(near(f.at(225, 100), kBlack));
    EXPECT_FALSE(snap->isInvalid());

    renderFrame();
    EXPECT_FALSE(Stage::lastFrameStats().drawn) << "nothing changed: the last frame is shown again";
    EXPECT_EQ(Stage::lastFrameStats().drawCalls, 0);

    child->setFillColour({0, 0, 1, 1});
    EXPECT_TRUE(near(renderFrame().at(175, 100), kBlue)) << "a child's new colour redraws the snapshot";
    EXPECT_EQ(Stage::lastFrameStats().snapshotsRedrawn, 1);

    snap->alpha = 0.5f;
    f = renderFrame();
    EXPECT_TRUE(near(f.at(175, 100), {0, 0, 128, 255}, 4)) << "the picture fades as a whole";
    EXPECT_TRUE(Stage::lastFrameStats().drawn);
    EXPECT_EQ(Stage::lastFrameStats().snapshotsRedrawn, 0) << "its own opacity does not redraw it";
    // Restored so that the colours sampled at the end are at full strength.
    snap->alpha = 1;

    snap->invalidate();
    EXPECT_TRUE(snap->isInvalid());
    renderFrame();
    EXPECT_EQ(Stage::lastFrameStats().snapshotsRedrawn, 1) << "invalidate forces a redraw";

    auto outside = rect(80, 0, 20, 20, {1, 1, 1, 1});  // beyond the snapshot's box: cut off
    snap->group()->insert(outside);
    snap->clearColour = {0, 1, 0, 1};
    // The box now spans x 100 to 300 and the child's centre moves to 200 - 25 * 2 = 150. The new
    // background reaches x 290 but must stop before 310.
    snap->xScale = 2;
    f = renderFrame();
    EXPECT_TRUE(near(f.at(150, 100), kBlue)) << "the picture scales with the node";
    EXPECT_TRUE(near(f.at(290, 100), kGreen)) << "background colour";
    EXPECT_TRUE(near(f.at(310, 100), kBlack)) << "cut off at the box";
}

TEST_F(DisplayTest, ASnapshotInsideItselfIsNotDrawnRecursively) {
    auto snap = SnapshotNode::create(40, 40);
    snap->x = 50;
    snap->y = 50;
    snap->group()->insert(rect(0, 0, 10, 10, {1, 0, 0, 1}));
    testsupport::ConsoleCapture console;
    // The cycle runs through the snapshot's inner group, so the parent check has to see past that
    // group to its owner. The insert is refused and the red child still draws.
    snap->group()->insert(snap);
    root()->insert(snap);
    EXPECT_EQ(console.linesWith("Display error"), 1);
    EXPECT_TRUE(near(renderFrame().at(50, 50), kRed));
}

// The group is shared, so code may hold on to it after its snapshot is gone. It then counts as off
// the stage but can still take children.
TEST_F(DisplayTest, ASnapshotsGroupMayOutliveTheSnapshot) {
    auto snap = SnapshotNode::create(40, 40);
    root()->insert(snap);
    auto group = snap->group();
    auto child = rect(0, 0, 10, 10, {1, 0, 0, 1});
    group->insert(child);
    EXPECT_TRUE(child->isOnStage());
    snap->removeSelf();
    // removeSelf() gave up the parent's hold on the snapshot; this drops the test's own, while
    // group stays alive.
    snap.reset();
    EXPECT_FALSE(child->isOnStage());
    group->insert(rect(0, 0, 5, 5, {1, 1, 1, 1}));
    EXPECT_EQ(group->numChildren(), 2u);
}

// What lies under a node that covers the window cannot be seen, so the game may leave it out.
struct Cover {
    // Becomes part of the test's name, so it may hold just letters and digits and must be unique
    // in the list.
    const char* name;
    // Places the node to ask about (and whatever surrounds it) on the stage of a 640 by 360
    // window; returns that node.
    std::function<std::shared_ptr<Node>(const std::shared_ptr<Group>& stage)> build;
    // The expected answer. False is the cautious one: it costs some drawing, while a wrong true
    // would leave out something visible.
    bool covers;
};

class CoverTest : public testsupport::ResourceStageTest, public ::testing::WithParamInterface<Cover> {};

// Uses the new node without a null check, so the file must exist by then; the builders run after
// the test has written both pictures.
std::shared_ptr<ImageNode> picture(const char* file, float x, float y, float w, float h) {
    auto image = ImageNode::create(file, w, h);
    image->x = x;
    image->y = y;
    return image;
}

// Each case is asked about one node, and where the answer is true a frame is drawn to back it up.
// The red rectangle fills the window below everything, so a gap shows as red.
TEST_P(CoverTest, AnOpaquePictureOverTheWholeWindowHidesWhatIsBelow) {
    testsupport::writeSolidPng(resource("cover/solid.png"), 16, 9, kGreen);
    testsupport::writePng(resource("cover/holed.png"), 16, 9,
                          [](int x, int y) { return x == 8 && y == 4 ? Rgba{0, 255, 0, 254} : kGreen; });
    root()->insert(rect(320, 180, 640, 360, {1, 0, 0, 1}));  // what would be hidden
    auto stage = Group::create();
    root()->insert(stage);
    auto node = GetParam().build(stage);
    ASSERT_TRUE(node);
    // Asked before a frame is drawn, so the answer has to come from the tree's current state.
    EXPECT_EQ(Stage::coversWindow(*node), GetParam().covers);
    if (!GetParam().covers) return;
    // The answer holds for what is drawn: no red anywhere along the edges or in the middle.
    auto f = renderFrame();
    // Walks the top, middle and bottom rows in steps of 7 real pixels, not content units; the loop
    // below does the same for the left and right columns, where a picture that is slightly short
    // would show.
    for (int x = 0; x < f.width; x += 7)
        for (int y : {0, f.height / 2, f.height - 1}) ASSERT_FALSE(near(f.pixel(x, y), kRed)) << x << "," << y;
    for (int y = 0; y < f.height; y += 7)
        for (int x : {0, f.width - 1}) ASSERT_FALSE(near(f.pixel(x, y), kRed)) << x << "," << y;
}

// Returns the node as the base type, so a builder can insert and return it in one expression.
std::shared_ptr<Node> inserted(const std::shared_ptr<Group>& parent, std::shared_ptr<Node> node) {
    parent->insert(node);
    return node;
}

// The window is 640 by 360, so a picture of that size covers it when centred on (320, 180). The
// larger one spans x -20 to 680 and y -30 to 370. The short one spans x 0 to 639 and leaves the
// last unit open.
INSTANTIATE_TEST_SUITE_P(
    Stage, CoverTest,
    ::testing::Values(
        Cover{"ExactlyTheWindow", [](auto& s) { return inserted(s, picture("cover/solid.png", 320, 180, 640, 360)); },
              true},
        Cover{"LargerAndOffCentre",
              [](auto& s) { return inserted(s, picture("cover/solid.png", 330, 170, 700, 400)); }, true},
        Cover{"AUnitShortOnTheRight",
              [](auto& s) { return inserted(s, picture("cover/solid.png", 319.5f, 180, 639, 360)); }, false},
        Cover{"OnePixelSeeThrough",
              [](auto& s) { return inserted(s, picture("cover/holed.png", 320, 180, 640, 360)); }, false},
        Cover{"NearlyOpaque",
              [](auto& s) {
                  auto image = picture("cover/solid.png", 320, 180, 640, 360);
                  // The picture's own pixels are opaque, but the node's opacity lets one percent
                  // of what is below through.
                  image->alpha = 0.99f;
                  return inserted(s, image);
              },
              false},
        Cover{"TurnedAFraction",
              [](auto& s) {
                  auto image = picture("cover/solid.png", 320, 180, 800, 500);
                  // At 800 by 500 the picture still reaches past the window's corners after
                  // turning by one degree, yet the expected answer is false: a turned node is not
                  // credited with covering.
                  image->rotation = 1;
                  return inserted(s, image);
              },
              false},
        Cover{"Hidden",
              [](auto& s) {
                  auto image = picture("cover/solid.png", 320, 180, 640, 360);
                  image->isVisible = false;
                  return inserted(s, image);
              },
              false},
        Cover{"AGroupHoldingItAmongSmallerThings",
              [](auto& s) {
                  auto group = Group::create();
                  // One covering child is enough for the group; small or half-transparent siblings
                  // before and after it don't spoil the answer.
                  group->insert(rect(10, 10, 5, 5, {0, 0, 1, 1}));
                  group->insert(picture("cover/solid.png", 320, 180, 640, 360));
                  group->insert(rect(20, 20, 5, 5, {0, 0, 1, 0.5f}));
                  return inserted(s, group);
              },
              true},
        Cover{"UnderAFadedParent",
              [](auto& s) {
                  // The fade sits on the parent, so the check has to look up the tree and not just
                  // at the node.
                  s->alpha = 0.5f;
                  return inserted(s, picture("cover/solid.png", 320, 180, 640, 360));
              },
              false},
        Cover{"UnderABlurredParent",
              [](auto& s) {
                  auto snapshot = SnapshotNode::create(640, 360);
                  snapshot->x = 320;
                  snapshot->y = 180;
                  // The picture fills the snapshot exactly, but an effect on an enclosing snapshot
                  // rules it out.
                  snapshot->setEffect("filter.blurGaussian");
                  s->insert(snapshot);
                  return inserted(snapshot->group(), picture("cover/solid.png", 0, 0, 640, 360));
              },
              false},
        Cover{"InsideAWindowSizedSnapshot",
              [](auto& s) {
                  auto snapshot = SnapshotNode::create(640, 360);
                  snapshot->x = 320;
                  snapshot->y = 180;
                  // The picture is larger than the snapshot, which cuts it to 640 by 360, still
                  // the whole window. The node asked about is the snapshot.
                  snapshot->group()->insert(picture("cover/solid.png", 0, 0, 700, 400));
                  return inserted(s, snapshot);
              },
              true},
        Cover{"ItsPictureInsideAWindowSizedSnapshot",
              [](auto& s) {
                  auto snapshot = SnapshotNode::create(640, 360);
                  snapshot->x = 320;
                  snapshot->y = 180;
                  s->insert(snapshot);
                  // Same scene, but asked about the picture inside, whose position (0, 0) is the
                  // snapshot's centre and so the middle of the window.
                  return inserted(snapshot->group(), picture("cover/solid.png", 0, 0, 640, 360));
              },
              true},
        Cover{"InsideASnapshotThatCutsItShort",
              [](auto& s) {
                  // At 600 wide the snapshot spans x 20 to 620, so the 700-wide picture inside is
                  // cut and 20 units stay open on either side.
                  auto snapshot = SnapshotNode::create(600, 360);
                  snapshot->x = 320;
                  snapshot->y = 180;
                  snapshot->group()->insert(picture("cover/solid.png", 0, 0, 700, 400));
                  return inserted(s, snapshot);
              },
              false},
        Cover{"NotOnTheStage",
              [](auto&) -> std::shared_ptr<Node> { return picture("cover/solid.png", 320, 180, 640, 360); },
              false}),
    [](const ::testing::TestParamInfo<Cover>& info) { return info.param.name; });

}  // namespace
