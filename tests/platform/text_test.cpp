/*
 * Checks text nodes from two sides: the size they report, and the ink found by reading pixels back
 * from a rendered frame. Sizes are in content units, while the raster is made at the content scale
 * when a frame is drawn. Tests therefore set the content size and the node's properties first,
 * render, and only then read pixels or the statistics, which cover just the last frame. Nodes are
 * centred on their x and y, and the expected ink positions follow from that.
 */
#include <gtest/gtest.h>

#include "platform/display/Text.h"
#include "platform/render/RenderState.h"
#include "platform/render/Texture.h"
#include "tests/platform/ConsoleCapture.h"
#include "tests/platform/ImageFixtures.h"

using namespace platform;
using testsupport::Frame;
using testsupport::renderFrame;

namespace {

class TextTest : public testsupport::ResourceStageTest {
protected:
    // A width of 0 means no wrapping. The null check is an EXPECT because gtest's ASSERT macros
    // need a function returning void, so after a failed creation the caller still receives the
    // null pointer.
    std::shared_ptr<TextNode> make(const std::string& text, float size = 20, float width = 0,
                                   TextAlign align = TextAlign::Left) {
        TextNode::Params p;
        p.text = text;
        p.font = "fonts/sans.ttf";
        p.fontSize = size;
        p.width = width;
        p.align = align;
        auto node = TextNode::create(p);
        EXPECT_NE(node, nullptr);
        return node;
    }
    // Leftmost and rightmost content x with ink (a bright pixel) on the row through y.
    static std::pair<float, float> inkSpan(const Frame& f, float y, float from, float to) {
        // Both stay at -1 when the row has no ink, which is why callers assert that first is not
        // negative before using the span. Only red is tested, so white and red text both count as
        // ink, but green or blue text would not.
        float first = -1, last = -1;
        for (float x = from; x <= to; x += 0.5f) {
            if (f.at(x, y).r > 128) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return {first, last};
    }
    // Rows (content y) that have ink between x0 and x1.
    static int inkRows(const Frame& f, float x0, float x1, float y0, float y1) {
        // Counts samples half a unit apart, not whole units: ink 10 units high gives about 20
        // rows. The break makes a row count once however many inked pixels it has.
        int rows = 0;
        for (float y = y0; y <= y1; y += 0.5f) {
            for (float x = x0; x <= x1; x += 0.5f)
                if (f.at(x, y).r > 128) {
                    ++rows;
                    break;
                }
        }
        return rows;
    }
};

TEST_F(TextTest, MeasuresInContentUnitsAndDrawsCentredInItsColour) {
    auto t = make("Hello", 20);
    EXPECT_GT(t->width(), 30);
    EXPECT_LT(t->width(), 80);
    EXPECT_GT(t->height(), 18);
    EXPECT_LT(t->height(), 30);
    t->x = 200;
    t->y = 100;
    t->setColour({1, 0, 0, 1});
    root()->insert(t);
    auto f = renderFrame();
    auto [first, last] = inkSpan(f, 100, 100, 300);
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + last) / 2, 200, 3) << "centred anchor";
    // Red is above 128 at this pixel by the way inkSpan picks it, so white text would show a
    // similar amount of green here.
    EXPECT_EQ(f.at(first, 100).g, 0) << "coloured red, not white";
    Bounds b = t->contentBounds();
    EXPECT_NEAR(b.width(), t->width(), 1e-4);
    EXPECT_LE(b.xMin, first);
    EXPECT_GE(b.xMax, last);
}

TEST_F(TextTest, RasterisedOncePerChangeNotPerFrameOrColour) {
    auto t = make("Still", 16);
    t->x = 100;
    t->y = 100;
    root()->insert(t);
    renderFrame();
    // The first frame makes the raster and uploads it. The second one replaces the statistics, so
    // the zeros below show that an unchanged text costs nothing.
    renderFrame();
    EXPECT_EQ(Stage::lastFrameStats().textRasterisations, 0);
    EXPECT_EQ(Stage::lastFrameStats().textureUploads, 0);
    t->setColour({0, 1, 0, 1});
    t->x = 120;
    t->setText("Still");  // unchanged text
    renderFrame();
    EXPECT_EQ(Stage::lastFrameStats().textRasterisations, 0);
    t->setText("Moved");
    renderFrame();
    EXPECT_EQ(Stage::lastFrameStats().textRasterisations, 1);
    EXPECT_EQ(Stage::lastFrameStats().textureUploads, 1);
    // Two setters run before one frame. Neither rasterises by itself; the work waits for the draw
    // and is done once for both.
    t->setFontSize(18);
    t->setAlign(TextAlign::Right);
    renderFrame();
    EXPECT_EQ(Stage::lastFrameStats().textRasterisations, 1) << "several changes, one rasterisation";
}

// Asking a text its size keeps no pixels; the raster made at the first draw has exactly the
// measured size, draws the same pixels as a text never measured, and leaves no CPU copy behind.
TEST_F(TextTest, MeasuringKeepsNoPixelsAndDrawingMatchesTheMeasure) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        TextAlign align;
    };
    // The wrapping widths of 70 and 30 force several lines and a word that cannot fit, while 0
    // leaves only the line breaks in the text. The empty text is the one case that may have no
    // raster after a frame.
    const std::vector<Case> cases = {
        {"one line", "Measure me", 0, TextAlign::Left},
        {"lines", "first\nsecond line\nthird", 0, TextAlign::Center},
        {"wrapped left", "one two three four five six seven", 70, TextAlign::Left},
        {"wrapped centre", "one two three four five six seven", 70, TextAlign::Center},
        {"wrapped right", "one two three four five six seven", 70, TextAlign::Right},
        {"longer word than the width", "unbreakableword x", 30, TextAlign::Left},
        {"empty", "", 0, TextAlign::Left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto measured = make(c.text, 14, c.width, c.align);
        // Both sizes are read before the node is on the stage, so nothing has been drawn when the
        // raster is checked for null.
        float w = measured->width(), h = measured->height();
        EXPECT_EQ(measured->renderState()->text, nullptr) << "measuring made a raster";
        measured->x = 200;
        measured->y = 150;
        root()->insert(measured);
        Frame afterMeasure = renderFrame();
        EXPECT_EQ(measured->width(), w);
        EXPECT_EQ(measured->height(), h);
        if (const auto& raster = measured->renderState()->text) {
            EXPECT_TRUE(raster->pending.empty()) << "pixels kept on the CPU after the upload";
            EXPECT_NE(raster->id, 0u);
        } else {
            EXPECT_TRUE(c.text.empty());
        }
        // The measured text has to leave the stage before its twin is drawn at the same place.
        // Otherwise the second frame would hold both and the pixel comparison would mean nothing.
        measured->removeSelf();

        auto drawnOnly = make(c.text, 14, c.width, c.align);
        drawnOnly->x = 200;
        drawnOnly->y = 150;
        root()->insert(drawnOnly);
        Frame plain = renderFrame();
        EXPECT_EQ(drawnOnly->width(), w);
        EXPECT_EQ(drawnOnly->height(), h);
        EXPECT_TRUE(afterMeasure.rgba == plain.rgba) << "measured first, drawn differently";
        drawnOnly->removeSelf();
    }
}

TEST_F(TextTest, AChangeAfterMeasuringIsMeasuredAgain) {
    auto t = make("short", 14, 0, TextAlign::Left);
    float before = t->width();
    t->setText("a good deal longer");
    EXPECT_GT(t->width(), before + 20);
    float longer = t->width();
    t->setFontSize(28);
    // Going from size 14 to 28 should about double the width; the factor 1.6 leaves room for glyph
    // widths that do not scale exactly.
    EXPECT_GT(t->width(), longer * 1.6f);
    EXPECT_GT(t->height(), 28);
    t->setWrapWidth(60);
    EXPECT_FLOAT_EQ(t->width(), 60);
}

TEST_F(TextTest, IsRasterisedAtTheContentScaleSoItStaysSharp) {
    // Has to come before the first measurement, so that widthAtFour is taken at this scale.
    Window::setContentSize(320, 180);  // four pixels a unit
    auto t = make("I", 20);
    float widthAtFour = t->width();
    t->x = 100;
    t->y = 50;
    root()->insert(t);
    auto f = renderFrame();
    // The stem of an I at 80 pixels is solid white with at most a pixel of edge on each side,
    // not a blur.
    int solid = 0, partial = 0;
    // A step of 0.25 units is one pixel at this scale, so the loop visits 80 neighbouring pixels
    // and the counts below are in pixels.
    for (float x = 90; x < 110; x += 0.25f) {
        int v = f.at(x, 50).r;
        if (v == 255)
            ++solid;
        else if (v > 0)
            ++partial;
    }
    EXPECT_GE(solid, 5);
    EXPECT_LE(partial, 2);
    EXPECT_EQ(Stage::lastFrameStats().textRasterisations, 1);
    // Halves the scale to two pixels a unit. Nothing on the node itself changes, so the one
    // rasterisation expected next comes from the scale alone.
    Window::setContentSize(640, 360);
    renderFrame();
    EXPECT_EQ(Stage::lastFrameStats().textRasterisations, 1) << "new scale, new raster";
    EXPECT_NEAR(t->width(), widthAtFour, 1.5) << "same size in content units";
}

TEST_F(TextTest, WrapsAtItsWidthAndAlignsInsideIt) {
    const std::string words = "one two three four five six seven";
    auto single = make(words, 12);
    auto wrapped = make(words, 12, 60);
    EXPECT_FLOAT_EQ(wrapped->width(), 60) << "a wrapped block is as wide as its wrapping width";
    // More than 2.5 times the height of one line takes at least three lines.
    EXPECT_GT(wrapped->height(), 2.5f * single->height());
    auto lines = make("first\nsecond", 12);
    EXPECT_GT(lines->height(), 1.8f * single->height());

    auto left = make("HH", 12, 200, TextAlign::Left);
    auto centre = make("HH", 12, 200, TextAlign::Center);
    auto right = make("HH", 12, 200, TextAlign::Right);
    // Each block is 200 wide and centred on 300, so it spans 200 to 400. Left-aligned ink must
    // start before 203 and right-aligned ink must end after 397, a tolerance of 3 units at either
    // edge.
    left->x = centre->x = right->x = 300;
    left->y = 50;
    centre->y = 100;
    right->y = 150;
    root()->insert(left);
    root()->insert(centre);
    root()->insert(right);
    auto f = renderFrame();
    auto l = inkSpan(f, 50, 150, 450), c = inkSpan(f, 100, 150, 450), r = inkSpan(f, 150, 150, 450);
    ASSERT_GE(l.first, 0);
    ASSERT_GE(c.first, 0);
    ASSERT_GE(r.first, 0);
    EXPECT_LT(l.first, 203);
    EXPECT_NEAR((c.first + c.second) / 2, 300, 3);
    EXPECT_GT(r.second, 397);
}

TEST_F(TextTest, WrappedLinesAllShow) {
    auto t = make("alpha beta gamma delta", 12, 50);
    t->x = 100;
    t->y = 100;
    root()->insert(t);
    auto f = renderFrame();
    // The rows are half a unit apart, so 3 * 12 = 36 of them are 18 units of ink. That is more
    // than the font size of 12, so one visible line should not be enough.
    EXPECT_GT(inkRows(f, 70, 130, 100 - t->height() / 2, 100 + t->height() / 2), 3 * 12);
}

TEST_F(TextTest, EmptyTextHasALineOfHeightButNoWidth) {
    auto t = make("", 20);
    EXPECT_FLOAT_EQ(t->width(), 0);
    EXPECT_GT(t->height(), 0);
    root()->insert(t);
    renderFrame();  // nothing to draw, nothing to fail
    // The same node must gain a width after having been drawn empty.
    t->setText("x");
    EXPECT_GT(t->width(), 0);
}

TEST_F(TextTest, AMissingOrCorruptFontGivesNoTextAndOneLine) {
    testsupport::writeText(resource("fonts/broken.ttf"), "not a font at all");
    // Covers a file that does not exist, one that exists but holds no font, and an empty name.
    for (const char* font : {"fonts/none.ttf", "fonts/broken.ttf", ""}) {
        TextNode::Params p;
        p.text = "x";
        p.font = font;
        // Created anew for each font, so that the expected single line belongs to this attempt and
        // not to an earlier one.
        testsupport::ConsoleCapture console;
        EXPECT_EQ(TextNode::create(p), nullptr) << font;
        EXPECT_EQ(console.linesWith("error"), 1) << font << ": " << console.finish();
    }
}

}  // namespace
