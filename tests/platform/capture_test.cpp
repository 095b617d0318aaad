/*
 * Tests that draw nodes on a 640 by 360 unit stage, capture them as images or files, and read the
 * files back with SDL_image to compare pixels. The fixture puts one small red and blue group on
 * the stage for each capture test, so expected sizes and colours follow from its geometry at two
 * pixels a unit. Saves run either at once or through the Background queue, whose completions
 * arrive in Runtime::step or Background::finishAll. The last two tests drive that queue directly,
 * covering order, threads, errors and process exit. Settings changed through static calls outlive
 * a test, so the tests that change them set them again before they end.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <thread>

#include "platform/core/Background.h"
#include "platform/core/Prefetch.h"
#include "platform/core/Runtime.h"
#include "platform/display/Capture.h"
#include "platform/display/Snapshot.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/render/ImageLibrary.h"
#include "platform/render/Texture.h"
#include "tests/platform/ConsoleCapture.h"
#include "tests/platform/ImageFixtures.h"

using namespace platform;
using testsupport::near;
using testsupport::renderFrame;
using testsupport::Rgba;

namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// A decoded image file.
struct Picture {
    int width = 0, height = 0;
    // Row by row from the top left, width entries to a row. A file that could not be loaded leaves
    // this empty with width and height 0.
    std::vector<Rgba> pixels;
    // Takes file pixels, not stage units, and does no bounds check, so tests compare the size
    // first. In a picture 20 wide, (1, 2) is entry 2 * 20 + 1 = 41.
    [[nodiscard]] Rgba at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Goes through SDL_image rather than the code under test, so a mistake in an encoder can't be
// cancelled by the same mistake in a decoder.
Picture readPicture(const std::string& path) {
    Picture p;
    SDL_Surface* raw = IMG_Load(path.c_str());
    // A missing or unreadable file gives a 0 by 0 picture, which the size checks in the tests then
    // report.
    if (!raw) return p;
    // RGBA32 names the byte order in memory, so q[0] to q[3] below are red, green, blue and alpha
    // on any machine. The conversion makes a new surface, which is why raw can be freed right
    // after it.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    p.width = s->w;
    p.height = s->h;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // Rows are stepped by pitch, which is in bytes and may be larger than width * 4
            // because of padding.
            const auto* q = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p.pixels.push_back(Rgba{q[0], q[1], q[2], q[3]});
        }
    SDL_FreeSurface(s);
    return p;
}

// The colour type byte of a PNG file's header: 2 for RGB, 6 for RGB with alpha.
int pngColourType(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The signature takes 8 bytes, the chunk length and name 8, width and height 8, and the bit
    // depth 1, so the colour type is the byte at index 25 and 26 bytes are enough.
    char header[26] = {};
    in.read(header, sizeof header);
    // A file shorter than 26 bytes, or one that did not open, sets the stream's fail state and
    // gives -1, which matches neither colour type.
    return in ? static_cast<unsigned char>(header[25]) : -1;
}

class CaptureTest : public testsupport::StageTest {
protected:
    void SetUp() override {
        // The base fixture goes first because root() is used below.
        StageTest::SetUp();
        // A red 40x20 rectangle with a blue 10x10 square on its right half, inside a moved group.
        group = Group::create();
        // Nodes are placed by their centre, so the red rectangle covers x 180 to 220 and y 90 to
        // 110 on the stage.
        group->x = 200;
        group->y = 100;
        auto r = RectNode::create(40, 20);
        r->setFillColour({1, 0, 0, 1});
        group->insert(r);
        auto b = RectNode::create(10, 10);
        // Relative to the group: the blue square is centred on x 210 and covers 205 to 215 by 95
        // to 105. The probes at x 185 and x 210 in the tests rely on these numbers.
        b->x = 10;
        b->setFillColour({0, 0, 1, 1});
        group->insert(b);
        root()->insert(group);
    }
    // Builds the full path of a file that Capture was given by relative name, so the tests can
    // open it themselves.
    std::string documents(const std::string& relative) const {
        return Storage::directory(Directory::Documents) + "/" + relative;
    }
    std::shared_ptr<Group> group;
};

TEST_F(CaptureTest, NodeCaptureIsAnImageOfTheBoundsPlacedWhereTheNodeWas) {
    auto image = Capture::node(group);
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(image->width(), 40);
    EXPECT_FLOAT_EQ(image->height(), 20);
    EXPECT_FLOAT_EQ(image->x, 200);
    EXPECT_FLOAT_EQ(image->y, 100);
    // The returned image is not on the stage until the caller inserts it.
    EXPECT_EQ(image->parent(), nullptr);
    ASSERT_NE(image->texture(), nullptr);
    EXPECT_EQ(image->texture()->width, 80) << "at the display's pixel resolution";
    // With the group gone, the colours found below can come from the captured image alone.
    group->removeSelf();
    image->y = 200;  // shown elsewhere: the same picture
    root()->insert(image);
    auto f = renderFrame();
    // Frame::at style lookups here use stage units, while Picture::at uses pixels. The image is
    // now centred on (200, 200), so x 185 is in its red part and x 210 in its blue square.
    EXPECT_TRUE(near(f.at(185, 200), kRed));
    EXPECT_TRUE(near(f.at(210, 200), kBlue));
    EXPECT_TRUE(near(f.at(200, 100), {0, 0, 0, 255})) << "the original is gone";
}

TEST_F(CaptureTest, SavesPngWithTransparencyAtAScale) {
    auto circle = CircleNode::create(10);
    circle->setFillColour({0, 1, 0, 1});
    circle->x = 100;
    circle->y = 100;
    root()->insert(circle);
    Capture::SaveOptions options;
    options.transparentBackground = true;
    // The diameter of 20 units is 40 pixels at full resolution, and half of that is the 20
    // expected below.
    options.scale = 0.5f;
    ASSERT_TRUE(Capture::save(circle, "shots/circle.png", Directory::Documents, options));
    auto p = readPicture(documents("shots/circle.png"));
    ASSERT_EQ(p.width, 20) << "20 units at 2 pixels a unit, times 0.5";
    ASSERT_EQ(p.height, 20);
    EXPECT_EQ(p.at(0, 0).a, 0) << "outside the circle: transparent";
    EXPECT_TRUE(near(p.at(10, 10), {0, 255, 0, 255}));
    // Counts the edge pixels, so the colour check in the loop can't pass merely because there were
    // none to look at.
    int partial = 0;
    for (const auto& px : p.pixels)
        if (px.a > 0 && px.a < 255) {
            ++partial;
            // PNG holds straight colour. A half covered edge pixel should read about (0, 255, 0,
            // 128); if premultiplied values were written as they are, it would read (0, 128, 0,
            // 128).
            EXPECT_GT(px.g, 240) << "edge colour is not darkened by premultiplication";
        }
    EXPECT_GT(partial, 0) << "anti-aliased outline";
}

TEST_F(CaptureTest, SavesJpegOverTheBackgroundAndCutsToTheScreen) {
    Stage::setClearColour({0, 0, 1, 1});
    auto wide = RectNode::create(400, 20);
    wide->setFillColour({1, 0, 0, 1});
    wide->x = 600;  // runs 200 units past the right edge of the 640-unit screen
    wide->y = 300;
    root()->insert(wide);
    ASSERT_TRUE(
        Capture::save(wide, "wide.jpg", Directory::Documents, Capture::SaveOptions{Capture::Format::Jpeg}));
    auto p = readPicture(documents("wide.jpg"));
    // The rectangle is centred on 600 and starts at x 400. The screen ends at 640, which leaves
    // 240 units, or 480 pixels.
    EXPECT_EQ(p.width, 480) << "only the 240 units on screen";
    EXPECT_EQ(p.height, 40);
    // JPEG is lossy, so the comparison is given a wider tolerance than the PNG ones.
    EXPECT_TRUE(near(p.at(240, 20), kRed, 12));
}

TEST_F(CaptureTest, WithoutTheImageLibraryAJpegIsNotWrittenAndTheConsoleSaysWhy) {
    auto box = RectNode::create(40, 20);
    box->setFillColour({1, 0, 0, 1});
    root()->insert(box);
    // Replaces the library names to try with one that can't be found, so the JPEG save has to take
    // its failure path.
    detail::useImageLibraryNames({"libno-such-image-library.so.0"});
    testsupport::ConsoleCapture console;
    (void)Capture::save(box, "box.jpg", Directory::Documents, Capture::SaveOptions{Capture::Format::Jpeg});
    // Finishes any queued work while the bad name is still in force. If the names were put back
    // first, such work could find the real library.
    Background::finishAll();
    detail::useImageLibraryNames({});
    EXPECT_EQ(console.linesWith("File error: cannot write " + documents("box.jpg") +
                                ": the image library cannot be loaded (libno-such-image-library.so.0"),
              1)
        << console.finish();
    // The failed save must not leave a file, and this also ensures that the file read at the end
    // comes from the second save.
    EXPECT_FALSE(std::filesystem::exists(documents("box.jpg")));
    ASSERT_TRUE(Capture::save(box, "box.jpg", Directory::Documents, Capture::SaveOptions{Capture::Format::Jpeg}));
    Background::finishAll();
    // The box stands at the stage's origin, so its left half is off screen: 20 of its 40 units
    // remain, which is 40 pixels.
    EXPECT_EQ(readPicture(documents("box.jpg")).width, 40);
}

TEST_F(CaptureTest, OpaqueSavesShowTheStageColourBehindTheNode) {
    Stage::setClearColour({0, 0, 1, 1});
    auto ring = CircleNode::create(10);
    // Without a fill the middle of the ring shows what is behind it, so the centre and the corner
    // both test the background colour.
    ring->fill = Paint::none();
    ring->strokeWidth = 2;
    ring->strokeColour = {1, 0, 0, 1};
    ring->x = 50;
    ring->y = 50;
    root()->insert(ring);
    ASSERT_TRUE(Capture::save(ring, "ring.png", Directory::Documents, Capture::SaveOptions{}));
    auto p = readPicture(documents("ring.png"));
    ASSERT_GT(p.width, 0);
    EXPECT_TRUE(near(p.at(p.width / 2, p.height / 2), kBlue));
    EXPECT_TRUE(near(p.at(0, 0), kBlue));
}

TEST_F(CaptureTest, BadRequestsFailWithOneLine) {
    auto empty = Group::create();
    root()->insert(empty);
    {
        // Each block has its own console capture, so the counts below belong to the calls of that
        // block.
        testsupport::ConsoleCapture console;
        EXPECT_FALSE(Capture::save(empty, "empty.png", Directory::Documents, {}));
        EXPECT_EQ(Capture::node(empty), nullptr);
        // Two failing calls, one line each: an empty group has no bounds to draw, whether for a
        // file or for an image.
        EXPECT_EQ(console.linesWith("error"), 2) << console.finish();
    }
    {
        testsupport::ConsoleCapture console;
        // A relative name that climbs out of the chosen directory is refused.
        EXPECT_FALSE(Capture::save(group, "../escape.png", Directory::Documents, {}));
        EXPECT_EQ(console.linesWith("error"), 1) << console.finish();
    }
    auto offscreen = RectNode::create(10, 10);
    // The node has a size, but nothing of it is left once it is cut to the screen.
    offscreen->x = 5000;
    root()->insert(offscreen);
    testsupport::ConsoleCapture console;
    EXPECT_FALSE(Capture::save(offscreen, "off.png", Directory::Documents, {}));
    EXPECT_EQ(console.linesWith("error"), 1) << console.finish();
    EXPECT_FALSE(std::filesystem::exists(documents("off.png")));
}

TEST_F(CaptureTest, ScreenshotsHoldTheWholeWindow) {
    renderFrame();
    ASSERT_TRUE(Capture::saveScreen("screen.png", Directory::Documents));
    auto p = readPicture(documents("screen.png"));
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    // File pixels are twice the stage units: (370, 200) is stage point (185, 100) in the red part,
    // and (420, 200) is (210, 100) in the blue square.
    EXPECT_TRUE(near(p.at(370, 200), kRed));
    EXPECT_TRUE(near(p.at(420, 200), kBlue));
}

TEST_F(CaptureTest, PngFilesReadBackPixelForPixel) {
    // Noise is the hardest case for the encoder's filter and the easiest to get wrong by a byte:
    // every alpha value, straight colour under it (even under alpha 0), odd sizes, one-pixel rows
    // and columns.
    std::mt19937 random(7);
    struct Case {
        int width, height;
        bool opaque;
    };
    for (const Case& c : {Case{1, 1, false}, Case{257, 3, false}, Case{1, 300, false}, Case{123, 77, true},
                          Case{640, 360, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.opaque ? " opaque" : ""));
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(c.width) * c.height * 4);
        // Fills all four channels with noise, keeping the low byte of each random number. The next
        // loop then overwrites the alpha bytes.
        for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(random());
        // Alpha sits at 3, 7, 11 and so on, and i / 4 is the pixel's index. Pixel 0 gets alpha 0,
        // pixel 255 gets 255 and pixel 256 starts again at 0, so 257 by 3 pixels cover every
        // value.
        for (std::size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = c.opaque ? 255 : static_cast<std::uint8_t>((i / 4) % 256);
        // Each case writes to the same name, so this also needs a save to replace the file already
        // there.
        ASSERT_TRUE(Capture::savePixels(rgba, c.width, c.height, "noise/picture.png", Directory::Documents));
        const std::string file = documents("noise/picture.png");
        EXPECT_EQ(pngColourType(file), c.opaque ? 2 : 6) << "alpha is written only when something is not opaque";
        auto p = readPicture(file);
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        int wrong = 0;
        for (std::size_t i = 0; i < p.pixels.size(); ++i) {
            const Rgba& got = p.pixels[i];
            const std::uint8_t* want = &rgba[i * 4];
            if (got.r != want[0] || got.g != want[1] || got.b != want[2] || got.a != want[3]) {
                // Counts every wrong pixel but prints just the first three, since a shifted row in
                // the largest case could otherwise give many thousands of messages.
                if (++wrong <= 3)
                    ADD_FAILURE() << "pixel " << i % c.width << ", " << i / c.width << " reads back as "
                                  << testing::PrintToString(got);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(CaptureTest, ScreenshotFileHoldsExactlyTheFrame) {
    // Gradients and anti-aliased edges: many distinct colours across the whole window.
    auto sky = RectNode::create(640, 360);
    // Centred on the middle of the stage at its full size, so the gradient covers the whole
    // window.
    sky->x = 320;
    sky->y = 180;
    sky->fill = Paint::gradient({0.1f, 0.2f, 0.6f, 1}, {0.9f, 0.7f, 0.2f, 1});
    root()->insert(sky);
    auto glass = CircleNode::create(90);
    glass->x = 420;
    glass->y = 160;
    glass->setFillColour({0.2f, 0.9f, 0.5f, 0.45f});
    root()->insert(glass);
    // The sky was inserted after the group and hides it. Without this the red probe at the end
    // would find the gradient.
    group->toFront();
    auto frame = renderFrame();
    ASSERT_TRUE(Capture::saveScreen("frame.png", Directory::Documents));
    auto p = readPicture(documents("frame.png"));
    ASSERT_EQ(p.width, frame.width);
    ASSERT_EQ(p.height, frame.height);
    int wrong = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Rgba want = frame.pixel(x, y);
            // The file is expected to be opaque, so the frame's own alpha is left out of the
            // comparison.
            want.a = 255;
            const Rgba got = p.at(x, y);
            if (got.r != want.r || got.g != want.g || got.b != want.b || got.a != want.a) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "pixels that differ from the frame";
    EXPECT_TRUE(near(p.at(370, 200), kRed));
}

TEST_F(CaptureTest, UnwritableFilesFailWithOneLineAndLeaveNothing) {
    std::filesystem::create_directories(documents("taken.png"));  // a folder where the file should go
    // 64 bytes, exactly enough for 4 by 4 pixels. The 5 by 4 request below needs 80.
    std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    {
        testsupport::ConsoleCapture console;
        EXPECT_FALSE(Capture::savePixels(rgba, 4, 4, "taken.png", Directory::Documents));
        EXPECT_FALSE(Capture::save(group, "taken.png", Directory::Documents, {}));
        EXPECT_EQ(console.linesWith("error"), 2) << console.finish();
    }
    {
        testsupport::ConsoleCapture console;
        EXPECT_FALSE(Capture::savePixels(rgba, 5, 4, "short.png", Directory::Documents)) << "too few bytes";
        EXPECT_FALSE(Capture::savePixels({}, 0, 0, "empty.png", Directory::Documents));
        EXPECT_EQ(console.linesWith("error"), 2) << console.finish();
    }
    EXPECT_FALSE(std::filesystem::exists(documents("short.png")));
    EXPECT_FALSE(std::filesystem::exists(documents("empty.png")));
}

TEST_F(CaptureTest, BackgroundSavesDrawNowAndWriteTheFileBeforeTheirCompletion) {
    Capture::SaveOptions options;
    options.format = Capture::Format::Jpeg;
    // Collects the outcome of each save in the order the completions run. The callbacks hold it by
    // reference, so they must all have run before the test returns.
    std::vector<bool> results;
    auto image = Capture::saveInBackground(group, "later/shot.jpg", Directory::Documents, options,
                                           [&](bool saved) {
                                               // The file is whole by the time we hear of it.
                                               results.push_back(saved);
                                               EXPECT_EQ(readPicture(documents("later/shot.jpg")).width, 80);
                                           });
    // The image is handed back straight away, before the file exists, and is placed and sized like
    // the one from Capture::node.
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(image->width(), 40);
    EXPECT_FLOAT_EQ(image->x, 200);
    EXPECT_TRUE(results.empty()) << "completions come from the frame loop, never at once";
    // What was drawn now is the picture: a change after the call is not in it.
    group->isVisible = false;
    Runtime::step();
    EXPECT_EQ(results, std::vector<bool>{true}) << "offscreen, the next frame brings the completion";
    // Pixel (20, 10) is 10 units right and 5 down from the picture's corner, in the red part. The
    // blue square begins at pixel 50.
    EXPECT_TRUE(near(readPicture(documents("later/shot.jpg")).at(20, 10), kRed, 12));
    root()->insert(image);
    auto f = renderFrame();
    // The group is hidden by now, so the blue here comes from the inserted image.
    EXPECT_TRUE(near(f.at(210, 100), kBlue));

    // Failures are told the same way, later, with one console line.
    std::filesystem::create_directories(documents("taken.jpg"));
    testsupport::ConsoleCapture console;
    image = Capture::saveInBackground(group, "taken.jpg", Directory::Documents, options,
                                      [&](bool saved) { results.push_back(saved); });
    // An image comes back even though the file can't be written: the drawing worked, and the write
    // fails later.
    EXPECT_NE(image, nullptr);
    // A null node also reports through the completion and not at once, so callers have one place
    // to handle failure.
    Capture::saveInBackground(nullptr, "none.jpg", Directory::Documents, options,
                              [&](bool saved) { results.push_back(saved); });
    EXPECT_EQ(results.size(), 1u);
    Background::finishAll();
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(console.linesWith("error"), 2) << console.finish();
}

TEST_F(CaptureTest, BufferedReadbackGivesTheFileOfTheSynchronousPathAndNothingDrawnAfter) {
    // A picture with flat areas and hard edges: four coloured quarters and a circle over them.
    auto scene = Group::create();
    scene->x = 300;
    scene->y = 200;
    const Colour quarters[] = {{1, 0, 0, 1}, {0, 0.6f, 0, 1}, {0.1f, 0.2f, 0.9f, 1}, {0.9f, 0.8f, 0.2f, 1}};
    std::vector<std::shared_ptr<RectNode>> parts;
    for (int i = 0; i < 4; ++i) {
        auto r = RectNode::create(40, 30);
        // Offsets of 20 and 15 make the 40 by 30 parts meet without a gap, in the order top left,
        // top right, bottom left, bottom right. Together they cover 80 by 60 units, or 160 by 120
        // pixels.
        r->x = i % 2 ? 20 : -20;
        r->y = i < 2 ? -15 : 15;
        r->setFillColour(quarters[i]);
        scene->insert(r);
        parts.push_back(r);
    }
    auto dot = CircleNode::create(9);
    dot->setFillColour({1, 1, 1, 1});
    scene->insert(dot);
    root()->insert(scene);
    renderFrame();

    Capture::SaveOptions options;
    options.format = Capture::Format::Jpeg;
    options.transparentBackground = true;
    // These two synchronous saves are the references: the JPEG for the byte comparison and the PNG
    // for the exact colours.
    ASSERT_TRUE(Capture::save(scene, "now.jpg", Directory::Documents, options));
    options.format = Capture::Format::Png;
    ASSERT_TRUE(Capture::save(scene, "now.png", Directory::Documents, options));
    // The background saves below reuse these options and must write the same format as now.jpg.
    options.format = Capture::Format::Jpeg;

    struct Case {
        bool buffered;
        const char* file;
    };
    for (const Case c : {Case{true, "buffered.jpg"}, Case{false, "plain.jpg"}}) {
        SCOPED_TRACE(c.file);
        Capture::setBufferedReadback(c.buffered);
        int calls = 0;
        bool saved = false;
        ASSERT_NE(Capture::saveInBackground(scene, c.file, Directory::Documents, options,
                                            [&](bool ok) {
                                                ++calls;
                                                saved = ok;
                                            }),
                  nullptr);
        // The save stays pending until its completion has run, so the scene is changed below while
        // the capture is still under way.
        EXPECT_EQ(Background::pending(), 1u);
        EXPECT_EQ(calls, 0);
        // The frame after the press changes everything the capture showed and is drawn.
        for (auto& part : parts) part->setFillColour({0, 1, 1, 1});
        dot->isVisible = false;
        renderFrame();
        Runtime::step();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(saved);
        // Puts the scene back as it was, because the second case must capture the same picture to
        // match now.jpg.
        for (int i = 0; i < 4; ++i) parts[static_cast<std::size_t>(i)]->setFillColour(quarters[i]);
        dot->isVisible = true;
    }
    // The last case left this switched off, and the setting is static, so it would carry over into
    // later tests.
    Capture::setBufferedReadback(true);

    // The same pixels went into the same encoder: the files are equal byte for byte.
    auto bytes = [this](const char* name) {
        std::ifstream in(documents(name), std::ios::binary);
        // The empty braces make a default iterator, which marks the end of the stream.
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A missing file reads as an empty string, so without this check two missing files would count
    // as equal.
    EXPECT_FALSE(bytes("buffered.jpg").empty());
    EXPECT_EQ(bytes("buffered.jpg"), bytes("now.jpg"));
    EXPECT_EQ(bytes("plain.jpg"), bytes("now.jpg"));
    // And the JPEG shows the picture of the moment within the format's loss.
    const Picture exact = readPicture(documents("now.png"));
    const Picture photo = readPicture(documents("buffered.jpg"));
    ASSERT_EQ(photo.width, exact.width);
    ASSERT_EQ(photo.height, exact.height);
    double total = 0;
    int far = 0;
    for (int y = 0; y < exact.height; ++y)
        for (int x = 0; x < exact.width; ++x) {
            const Rgba a = exact.at(x, y), b = photo.at(x, y);
            // The largest of the three channel differences, so an error in one channel isn't
            // thinned out by the other two.
            total += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            // Colour is stored at half resolution, brightness at full: edges keep their light.
            const double luma = 0.299 * (a.r - b.r) + 0.587 * (a.g - b.g) + 0.114 * (a.b - b.b);
            // Adds 1 for each pixel over the limit. Had the cyan of the next frame got in where
            // red belongs, the brightness would be about 179 instead of 76, a difference of 103.
            far += std::abs(luma) > 24;
        }
    EXPECT_LT(total / (exact.width * exact.height), 3.0) << "mean difference per pixel";
    EXPECT_EQ(far, 0) << "pixels whose brightness is far from the picture";
    // Pixel (10, 10) is in the top left quarter, which was red at the time of the capture.
    EXPECT_TRUE(near(photo.at(10, 10), kRed, 12)) << "no cyan from the frame after";
}

TEST_F(CaptureTest, SavesShowWhatSnapshotsHoldNowEvenUntold) {
    auto snapshot = SnapshotNode::create(40, 20);
    snapshot->x = 400;
    snapshot->y = 100;
    auto inside = RectNode::create(40, 20);
    inside->setFillColour({1, 0, 0, 1});
    snapshot->group()->insert(inside);
    root()->insert(snapshot);
    renderFrame();
    inside->setFillColour({0, 0, 1, 1});  // the snapshot is not invalidated
    Capture::SaveOptions options;
    // Saved first and without the option, so the change has to be noticed without the forced
    // redraw that comes next.
    ASSERT_TRUE(Capture::save(snapshot, "tracked.png", Directory::Documents, options));
    options.redrawSnapshots = true;
    ASSERT_TRUE(Capture::save(snapshot, "forced.png", Directory::Documents, options));
    EXPECT_TRUE(near(readPicture(documents("tracked.png")).at(40, 20), kBlue)) << "the change reached the snapshot";
    EXPECT_TRUE(near(readPicture(documents("forced.png")).at(40, 20), kBlue)) << "what the nodes render now";
}

TEST(Background, WorkRunsInOrderOffTheMainThreadAndCompletesOnIt) {
    testsupport::ensureRuntime();
    const auto main = std::this_thread::get_id();
    std::vector<int> done;
    std::vector<std::thread::id> workers;
    // The jobs add to workers without a lock, which relies on them running one at a time. The main
    // thread reads the list once nothing is pending.
    for (int i = 0; i < 5; ++i)
        Background::run([&workers, i] { workers.push_back(std::this_thread::get_id()); (void)i; },
                        [&done, &main, i] {
                            EXPECT_EQ(std::this_thread::get_id(), main);
                            done.push_back(i);
                        });
    // Jobs count as pending until their completions have run, and those wait for a step, so all
    // five are still here however fast the worker is.
    EXPECT_EQ(Background::pending(), 5u);
    Runtime::step();
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Background::pending(), 0u);
    for (auto id : workers) EXPECT_NE(id, main);

    // A step waits on the main thread for its input, frame after frame, then hands work over;
    // finishing everything makes it finish at once.
    std::vector<std::string> log;
    int polls = 0;
    Background::whenReady([&](bool finish) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        ++polls;
        // Returning false keeps the step waiting for another poll; returning true ends it. The
        // first two polls come with finish false and return here.
        if (!finish && polls < 3) return false;
        Background::run([] {}, [&log, finish] { log.push_back(finish ? "finished" : "ready"); });
        return true;
    });
    EXPECT_EQ(Background::pending(), 1u);
    // With waiting off, a step polls once and moves on, which lets the test see the unfinished
    // state between frames.
    Runtime::setHeadlessBackgroundWaits(false);
    Runtime::step();
    Runtime::step();
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(Background::pending(), 1u) << "still waiting for its input";
    Runtime::setHeadlessBackgroundWaits(true);
    Runtime::step();
    EXPECT_EQ(polls, 3);
    // On the third poll the count alone would have let the step go on and log "ready". The word
    // "finished" shows that finish was true.
    EXPECT_EQ(log, std::vector<std::string>{"finished"}) << "offscreen frames finish what was handed over";
    int late = 0;
    Background::whenReady([&](bool finish) {
        ++late;
        if (!finish) return false;
        Background::run([] {}, [&log] { log.push_back("at shutdown"); });
        return true;
    });
    // The step is called once with finish set, and the job it hands over is completed within this
    // same call.
    Background::finishAll();
    EXPECT_EQ(late, 1);
    EXPECT_EQ(log.back(), "at shutdown");
    EXPECT_EQ(Background::pending(), 0u);

    // What a job throws is reported, and its completion still runs.
    std::vector<std::string> reported;
    // Routes unhandled errors into a local list. The handler refers to that list, so it is cleared
    // again before the test ends.
    Runtime::setUnhandledErrorHandler([&](const std::string& message, const std::string&) { reported.push_back(message); });
    bool completed = false;
    Background::run([] { throw std::runtime_error("disk on fire"); }, [&] { completed = true; });
    Background::finishAll();
    Runtime::setUnhandledErrorHandler({});
    EXPECT_TRUE(completed);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("disk on fire"), std::string::npos);
}

// Leaving by exit() without a shutdown (what the display library does when the connection to
// the display is lost) ends with the process's own status once queued work has finished; it
// used to abort on the workers' running threads.
TEST(Background, AProcessLeavingByExitWithWorkersRunningEndsWithItsOwnStatus) {
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which matters because earlier tests may have left worker threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Background::run([] {
                // The sleep makes it likely that exit is reached while the job is still running,
                // which is the case under test.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // The death test matches its pattern against the child's standard error, so this
                // line shows that exit waited for the job.
                std::cerr << "the queued work finished" << std::endl;
            });
            Prefetch::run([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "the queued work finished");
}

}  // namespace
