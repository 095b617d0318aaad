/*
 * Draws nodes with built-in and test-defined kernels and compares the pixels with colours worked
 * out by hand. The drawing cases place nodes under the root, choose an effect by name, set its
 * parameters and then read back a rendered frame. Parameters come after the effect, because
 * choosing another effect drops the values set before. Positions given to at() are content units,
 * two pixels each on this stage, while pixel() takes target pixels; nodes are placed by their
 * centre. The remaining cases check what is refused: unknown names, kernels that do not compile
 * and values out of range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/Effect.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/display/Text.h"
#include "tests/platform/ConsoleCapture.h"
#include "tests/platform/ImageFixtures.h"

using namespace platform;
using testsupport::near;
using testsupport::renderFrame;
using testsupport::Rgba;

namespace {

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
// Pure red weighted by the usual luma factor for red: 0.299 * 255 = 76.2, so 76 in each colour
// channel.
constexpr Rgba kGreyOfRed{76, 76, 76, 255};

// The base fixture supplies the stage and the resource paths; this one adds the textures and the
// helpers. The pictures are tiny flat areas, so an expected colour follows from simple arithmetic.
class EffectTest : public testsupport::ResourceStageTest {
protected:
    void SetUp() override {
        ResourceStageTest::SetUp();
        // The size matters as well as the colour: the texel case multiplies by 16 and 8 to get
        // exactly one, so another size here breaks it.
        testsupport::writeSolidPng(resource("red.png"), 16, 8, kRed);
        // Black on the left half, white on the right.
        testsupport::writePng(resource("edge.png"), 40, 20,
                              [](int x, int) { return x < 20 ? kBlack : kWhite; });
        // Two halves that differ, so a read from the wrong side of the texture shows as the wrong
        // colour.
        testsupport::writePng(resource("redgreen.png"), 16, 8,
                              [](int x, int) { return x < 8 ? kRed : kGreen; });
    }
    // Returns the node as its base type, so nodes of different kinds can go into one list.
    std::shared_ptr<Node> place(std::shared_ptr<Node> n, float x, float y) {
        n->x = x;
        n->y = y;
        root()->insert(n);
        return n;
    }
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void. Here w and h are the drawn size in content units, not the size of the file's
    // texture.
    std::shared_ptr<ImageNode> image(const std::string& path, float w, float h, float x, float y) {
        auto i = ImageNode::create(path, w, h);
        EXPECT_NE(i, nullptr);
        place(i, x, y);
        return i;
    }
    // Wraps the body in the full kernel signature, so a body can use uv, texel, t, params and
    // pixel by name. A failed ASSERT leaves only this helper: the test goes on, with the failure
    // recorded.
    static void define(const std::string& name, const std::string& body, std::vector<EffectParam> params = {},
                       bool timeDependent = false) {
        ASSERT_TRUE(Effect::define(
            name, "vec4 kernel(vec2 uv, vec2 texel, float t, vec4 params, vec2 pixel) {\n" + body + "\n}\n",
            params, timeDependent));
    }
};

// Takes four different routes to a textured draw: a plain image, one frame of a sheet, a
// snapshot's own picture and a shape filled with an image. All start out pure red, so one expected
// grey serves for all of them.
TEST_F(EffectTest, GreyscaleAppliesToEveryKindThatDrawsATexture) {
    testsupport::writeSolidPng(resource("sheet.png"), 20, 10, kRed);
    std::vector<std::shared_ptr<Node>> nodes;
    nodes.push_back(image("red.png", 40, 20, 50, 50));
    auto sprite = SpriteNode::create("sheet.png", 10, 10, 2);
    ASSERT_NE(sprite, nullptr);
    nodes.push_back(place(sprite, 150, 50));
    auto snapshot = SnapshotNode::create(40, 40);
    auto inside = RectNode::create(40, 40);
    inside->setFillColour({1, 0, 0, 1});
    snapshot->group()->insert(inside);
    nodes.push_back(place(snapshot, 250, 50));
    auto filled = RectNode::create(40, 40, 8);
    filled->fill = Paint::image("red.png");
    nodes.push_back(place(filled, 350, 50));
    for (auto& n : nodes) n->setEffect("filter.grayscale");
    auto f = renderFrame();
    EXPECT_TRUE(near(f.at(50, 50), kGreyOfRed)) << "image";
    EXPECT_TRUE(near(f.at(150, 50), kGreyOfRed)) << "sprite";
    EXPECT_TRUE(near(f.at(250, 50), kGreyOfRed)) << "snapshot";
    EXPECT_TRUE(near(f.at(350, 50), kGreyOfRed)) << "image-filled rectangle";
    // The rectangle starts at (330, 30) and its corner circle of radius 8 is centred on (338, 38).
    // This point is 7 units away on both axes, about 9.9 in all, so it lies outside the curve and
    // shows the background.
    EXPECT_TRUE(near(f.at(331, 31), kBlack)) << "the rounded corner still cuts";
    for (auto& n : nodes) n->clearEffect();
    EXPECT_TRUE(near(renderFrame().at(50, 50), kRed));
}

// The kernel returns cyan with the glyph's alpha and the node's colour is green. Multiplied
// together only green is left, so blue on the screen would mean the tint was lost, and red that
// the kernel was not used.
TEST_F(EffectTest, KernelsApplyToTextAndAreTintedByTheNodesColour) {
    define("test.solidInk", "return vec4(0.0, 1.0, 1.0, sampleTexture(uv).a);");
    TextNode::Params p;
    p.text = "IIII";
    p.font = "fonts/sans.ttf";
    p.fontSize = 30;
    auto text = TextNode::create(p);
    ASSERT_NE(text, nullptr);
    text->setColour({0, 1, 0, 1});  // tint: keeps only green
    text->setEffect("test.solidInk");
    place(text, 200, 100);
    auto f = renderFrame();
    int green = 0, other = 0;
    // Walks the middle row of the text in half units, which is one pixel a step. Dim green pixels
    // at the glyph edges count as neither green nor other, so antialiasing does not upset the
    // result.
    for (float x = 200 - text->width() / 2; x < 200 + text->width() / 2; x += 0.5f) {
        Rgba c = f.at(x, 100);
        if (c.g > 200 && c.r < 10 && c.b < 10)
            ++green;
        else if (c.r > 10 || c.b > 10)
            ++other;
    }
    EXPECT_GT(green, 8);
    EXPECT_EQ(other, 0);
}

// The 40-texel picture is drawn 40 units wide, so one texel is one unit and the black to white
// edge lies at the node's centre. The points at 81 and 119 are 19 texels from it, out of reach of
// a blur of 8.
TEST_F(EffectTest, BlurSoftensEdgesInTheDirectionsAsked) {
    auto both = image("edge.png", 40, 20, 100, 100);
    both->setEffect("filter.blurGaussian");
    both->setEffectParam("horizontal.blurSize", 8);
    both->setEffectParam("vertical.blurSize", 8);
    // Along any column this picture has a single colour, so blurring only vertically must leave it
    // as it was.
    auto vertical = image("edge.png", 40, 20, 200, 100);
    vertical->setEffect("filter.blurGaussian");
    vertical->setEffectParam("horizontal.blurSize", 0);
    vertical->setEffectParam("vertical.blurSize", 8);
    auto f = renderFrame();
    // Two content units left of the edge is four pixels: inside an 8-texel blur.
    Rgba nearEdge = f.at(98, 100);
    EXPECT_GT(nearEdge.r, 30);
    EXPECT_LT(nearEdge.r, 128);
    EXPECT_TRUE(near(f.at(81, 100), kBlack, 2)) << "far from the edge nothing changes";
    EXPECT_TRUE(near(f.at(119, 100), kWhite, 2));
    EXPECT_TRUE(near(f.at(198, 100), kBlack, 2)) << "vertical only: the vertical edge stays sharp";
    EXPECT_TRUE(near(f.at(202, 100), kWhite, 2));
}

// The square spans 85 to 115 inside a snapshot reaching from 70 to 130, which leaves the blur a
// transparent margin to fade into. Red and white both have full red, so red must stay high all
// along the fade; mixing in the black of empty texels without premultiplied alpha would pull it
// down.
TEST_F(EffectTest, BlurredSnapshotsKeepTheirColourAtTransparentEdges) {
    Stage::setClearColour({1, 1, 1, 1});
    auto snap = SnapshotNode::create(60, 60);
    auto square = RectNode::create(30, 30);
    square->setFillColour({1, 0, 0, 1});
    snap->group()->insert(square);
    snap->setEffect("filter.blurGaussian");
    snap->setEffectParam("horizontal.blurSize", 10);
    snap->setEffectParam("horizontal.sigma", 4);
    snap->setEffectParam("vertical.blurSize", 10);
    snap->setEffectParam("vertical.sigma", 4);
    place(snap, 100, 100);
    auto f = renderFrame();
    Rgba fringe = f.at(84, 100);  // just outside the square, where the blur fades out
    EXPECT_GT(fringe.r, 250) << "premultiplied: red fades to white, not through grey";
    // Green below full shows that some of the red did reach this point, so the check above is not
    // met by plain background.
    EXPECT_LT(fringe.g, 250);
    EXPECT_TRUE(near(f.at(100, 100), kRed, 2));
}

// The picture is 100 units wide, so a distance in units divided by 100 is the distance in uv: 115
// gives 0.15, 145 gives 0.45 and the corner point about 0.66.
TEST_F(EffectTest, VignetteMaskFadesFromInnerToOuterRadius) {
    testsupport::writeSolidPng(resource("white.png"), 32, 32, kWhite);
    auto i = image("white.png", 100, 100, 100, 100);
    i->setEffect("filter.vignetteMask");
    i->setEffectParam("innerRadius", 0.2f);
    i->setEffectParam("outerRadius", 0.4f);
    auto f = renderFrame();
    EXPECT_TRUE(near(f.at(100, 100), kWhite)) << "centre";
    EXPECT_TRUE(near(f.at(115, 100), kWhite)) << "inside the inner radius";
    Rgba between = f.at(130, 100);  // uv distance 0.3
    // A wide range on purpose: it asks for a partial fade halfway between the radii without fixing
    // the shape of the curve.
    EXPECT_GT(between.r, 60);
    EXPECT_LT(between.r, 200);
    EXPECT_TRUE(near(f.at(145, 100), kBlack)) << "beyond the outer radius";
    EXPECT_TRUE(near(f.at(53, 53), kBlack)) << "corner";
}

TEST_F(EffectTest, ParametersAreClampedDefaultedAndResetWithTheEffect) {
    auto i = image("red.png", 10, 10, 10, 10);
    EXPECT_EQ(i->effectParam("innerRadius"), 0) << "no effect, no parameters";
    i->setEffect("filter.vignetteMask");
    EXPECT_FLOAT_EQ(i->effectParam("innerRadius"), 0.25f);
    // Values out of range are brought to the nearest limit, not refused: 3 reads back as 1, and -1
    // as 0.
    i->setEffectParam("innerRadius", 3);
    EXPECT_FLOAT_EQ(i->effectParam("innerRadius"), 1);
    i->setEffectParam("innerRadius", -1);
    EXPECT_FLOAT_EQ(i->effectParam("innerRadius"), 0);
    // Setting a name the effect does not have stores nothing, so reading it gives 0 as it does
    // with no effect at all.
    i->setEffectParam("noSuchParam", 0.5f);
    EXPECT_FLOAT_EQ(i->effectParam("noSuchParam"), 0);
    i->setEffect("filter.blurGaussian");
    i->setEffect("filter.vignetteMask");
    EXPECT_FLOAT_EQ(i->effectParam("innerRadius"), 0.25f) << "another effect forgets the values";
    const auto* params = Effect::params("filter.blurGaussian");
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->size(), 4u);
    EXPECT_EQ((*params)[0].name, "horizontal.blurSize");
    EXPECT_EQ((*params)[3].name, "vertical.sigma");
}

TEST_F(EffectTest, UnknownEffectNamesAreIgnoredWithOneLine) {
    auto i = image("red.png", 10, 10, 10, 10);
    i->setEffect("filter.grayscale");
    // Capturing starts after the valid effect is set, so only the output of the refused call is
    // counted. That call must also leave the earlier effect in place.
    testsupport::ConsoleCapture console;
    i->setEffect("filter.noSuchThing");
    EXPECT_EQ(console.linesWith("filter.noSuchThing"), 1);
    EXPECT_EQ(i->effect(), "filter.grayscale");
    EXPECT_FALSE(Effect::isDefined("filter.noSuchThing"));
}

TEST_F(EffectTest, AKernelThatDoesNotCompileIsRefusedWithTheCompilersMessage) {
    testsupport::ConsoleCapture console;
    EXPECT_FALSE(Effect::define("test.broken", "vec4 kernel(vec2 uv) { return undefinedThing; }", {}, false));
    EXPECT_FALSE(Effect::isDefined("test.broken"));
    std::string out = console.finish();
    EXPECT_NE(out.find("test.broken"), std::string::npos) << out;
    EXPECT_NE(out.find("undefinedThing"), std::string::npos) << "the compiler names the fault: " << out;
    EXPECT_EQ(console.linesWith("Effect error"), 1);
    // Parameters reach the kernel in one vec4, so four is the limit. This kernel has the full
    // signature, which leaves the fifth parameter as the reason for the refusal.
    EXPECT_FALSE(Effect::define("test.tooMany",
                                "vec4 kernel(vec2 a, vec2 b, float t, vec4 p, vec2 q) { return vec4(1); }",
                                {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}, false));
}

// The fields after the name are default, minimum and maximum. Position in the list decides the
// component, not the order of the setter calls: green is set before red below and still arrives in
// params.y. Blue stays at its default, 0.5 * 255, about 128.
TEST_F(EffectTest, KernelsGetTheirParametersInOrder) {
    define("test.params", "return vec4(params.x, params.y, params.z, 1.0);",
           {{"red", 1, 0, 1}, {"green", 0, 0, 1}, {"blue", 0.5f, 0, 1}});
    auto i = image("red.png", 20, 20, 50, 50);
    i->setEffect("test.params");
    EXPECT_TRUE(near(renderFrame().at(50, 50), {255, 0, 128, 255}, 2)) << "defaults";
    i->setEffectParam("green", 1);
    i->setEffectParam("red", 0);
    EXPECT_TRUE(near(renderFrame().at(50, 50), {0, 255, 128, 255}, 2));
}

TEST_F(EffectTest, KernelsGetUvTexelAndTheClampedTexture) {
    define("test.uv", "return vec4(uv, 0.0, 1.0);");
    define("test.texel", "return vec4(texel.x * 16.0, texel.y * 8.0, 0.0, 1.0);");
    // A whole-number offset tells clamping from repeating: with repeat the left half would wrap
    // round to red, with clamping every read lands on the green right edge.
    define("test.clamped", "return sampleTexture(uv + vec2(3.0, 0.0));");
    auto uv = image("red.png", 100, 100, 100, 100);
    uv->setEffect("test.uv");
    auto texel = image("red.png", 20, 20, 250, 50);
    texel->setEffect("test.texel");
    auto clamped = image("redgreen.png", 20, 20, 350, 50);
    clamped->setEffect("test.clamped");
    auto f = renderFrame();
    // Half a unit inside a 100-unit picture is uv 0.005, about 1 of 255; the opposite corner is
    // 0.995, about 254.
    EXPECT_TRUE(near(f.at(50.5f, 50.5f), {1, 1, 0, 255}, 3)) << "top left";
    EXPECT_TRUE(near(f.at(149.5f, 149.5f), {254, 254, 0, 255}, 3)) << "bottom right";
    EXPECT_TRUE(near(f.at(100, 125), {128, 191, 0, 255}, 3));
    EXPECT_TRUE(near(f.at(250, 50), {255, 255, 0, 255}, 2)) << "texel size of a 16x8 texture";
    EXPECT_TRUE(near(f.at(342, 50), kGreen, 2)) << "beyond the edge reads the edge texel";
}

TEST_F(EffectTest, KernelsGetThePixelPositionOnTheTarget) {
    define("test.pixel", "return vec4(pixel.x / 1280.0, pixel.y / 720.0, 0.0, 1.0);");
    testsupport::writeSolidPng(resource("screen.png"), 4, 4, kWhite);
    // Covers the whole 1280 by 720 target at two pixels a unit, so any pixel can be looked up.
    auto i = image("screen.png", 640, 360, 320, 180);
    i->setEffect("test.pixel");
    auto f = renderFrame();
    for (auto [px, py] : {std::pair{100, 40}, std::pair{1000, 600}}) {
        Rgba c = f.pixel(px, py);
        // Kernels run at pixel centres, hence the added half. For row 40 that gives about 14;
        // counted from the bottom it would be about 241, far outside the tolerance.
        EXPECT_NEAR(c.r, (px + 0.5) / 1280 * 255, 1.01) << px;
        EXPECT_NEAR(c.g, (py + 0.5) / 720 * 255, 1.01) << "y grows downwards: " << py;
    }
}

// Red carries the fraction of the current second and green the snapshot's content, so one pixel
// shows both whether the clock is passed on and whether the snapshot was drawn again. The
// tolerance of 1.5 steps is about 6 ms.
TEST_F(EffectTest, TimeDependentKernelsSeeTheClockAndRedrawTheirSnapshots) {
    define("test.clock", "return vec4(fract(t), sampleTexture(uv).g, 0.0, 1.0);", {}, true);
    auto snap = SnapshotNode::create(40, 40);
    auto inside = RectNode::create(40, 40);
    inside->setFillColour({0, 0, 0, 1});
    snap->group()->insert(inside);
    snap->setEffect("test.clock");
    place(snap, 100, 100);
    auto f = renderFrame();
    double seconds = Runtime::nowMs() / 1000;
    EXPECT_NEAR(f.at(100, 100).r, (seconds - std::floor(seconds)) * 255, 1.5);
    inside->setFillColour({0, 1, 0, 1});  // no invalidate(): the time-dependent effect redraws anyway
    testsupport::runFrames(5);
    f = renderFrame();
    seconds = Runtime::nowMs() / 1000;
    EXPECT_NEAR(f.at(100, 100).r, (seconds - std::floor(seconds)) * 255, 1.5);
    EXPECT_EQ(f.at(100, 100).g, 255);
}

}  // namespace
