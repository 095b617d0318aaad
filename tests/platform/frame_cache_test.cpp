// Cached drawing against full drawing: snapshots redrawn only when what they show changed,
// unchanged frames shown again and plain layers drawn straight through must give, frame after
// frame, exactly the picture of a stage drawn in full.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Effect.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/display/Text.h"
#include "platform/render/Renderer.h"
#include "tests/platform/ImageFixtures.h"

using namespace platform;
using testsupport::Frame;

namespace {

// What a case builds on the stage, and what it changes before each frame.
struct World {
    std::shared_ptr<SnapshotNode> layer, scene, inner;
    std::shared_ptr<RectNode> box;
    std::shared_ptr<ImageNode> picture;
    std::shared_ptr<TextNode> text;
    std::shared_ptr<SpriteNode> sprite;
};

struct CacheCase {
    const char* name;
    std::function<void(World&, int frame)> change;
};

// Changes the case's step makes, by frame; frames it skips show nothing new.
const CacheCase kCases[] = {
    {"NothingChanges", [](World&, int) {}},
    {"ChildMovesInsideNestedSnapshots", [](World& w, int f) { w.box->x = -40.0f + 6.0f * static_cast<float>(f); }},
    {"SnapshotFadesAsAWhole", [](World& w, int f) { w.scene->alpha = 1.0f - 0.09f * static_cast<float>(f); }},
    {"ChildRecolouredEveryOtherFrame",
     [](World& w, int f) {
         if (f % 2 == 0) w.box->setFillColour({0.1f * static_cast<float>(f % 10), 0.5f, 0.2f, 1});
     }},
    {"TextChangesAndSpriteSteps",
     [](World& w, int f) {
         w.text->setText("frame " + std::to_string(f / 3));
         w.sprite->setFrame(f % 2);
     }},
    {"LayerBlurredThenNot",
     [](World& w, int f) {
         if (f == 2) {
             w.layer->setEffect("filter.blurGaussian");
             w.layer->setEffectParam("horizontal.blurSize", 6);
             w.layer->setEffectParam("vertical.blurSize", 6);
         }
         if (f == 6) w.layer->clearEffect();
     }},
    {"TimeDependentEffectInsideASnapshot",
     [](World& w, int f) {
         if (f == 1) w.picture->setEffect("test.pulse");
     }},
    {"NewSnapshotAppearsBesideACachedOne",
     [](World& w, int f) {
         if (f != 3) return;
         auto fresh = SnapshotNode::create(120, 80);
         auto r = RectNode::create(60, 40);
         r->setFillColour({0.9f, 0.9f, 0.1f, 1});
         fresh->group()->insert(r);
         fresh->x = 60;
         fresh->alpha = 0.5f;
         w.layer->group()->insert(fresh);
     }},
    {"SceneHiddenAndShown", [](World& w, int f) { w.scene->isVisible = f % 3 != 1; }},
};

class FrameCacheTest : public testsupport::ResourceStageTest, public ::testing::WithParamInterface<CacheCase> {
protected:
    void SetUp() override {
        ResourceStageTest::SetUp();
        testsupport::writeSolidPng(resource("picture.png"), 40, 30, {40, 160, 220, 255});
        testsupport::writeSolidPng(resource("sheet.png"), 20, 10, {250, 120, 20, 255});
        if (!Effect::isDefined("test.pulse")) {
            ASSERT_TRUE(Effect::define("test.pulse",
                                       "vec4 kernel(vec2 uv, vec2 texel, float t, vec4 params, vec2 pixel) {\n"
                                       "    return sampleTexture(uv) * (0.5 + 0.5 * fract(t * 7.0));\n}\n",
                                       {}, true));
        }
    }

    // A full-screen plain layer (drawn straight through) holding a scene snapshot with a nested
    // snapshot, a picture, a text and a sprite.
    World build() {
        World w;
        const float cw = Window::visibleContentWidth(), ch = Window::visibleContentHeight();
        w.layer = SnapshotNode::create(cw, ch);
        w.layer->drawsThroughWhenPlain = true;
        w.layer->x = Window::contentCentreX();
        w.layer->y = Window::contentCentreY();
        root()->insert(w.layer);
        w.scene = SnapshotNode::create(cw, ch);
        w.layer->group()->insert(w.scene);
        auto back = RectNode::create(cw, ch);
        back->setFillColour({0.3f, 0.25f, 0.2f, 1});
        w.scene->group()->insert(back);
        w.inner = SnapshotNode::create(100, 60);
        w.inner->x = -80;
        w.inner->clearColour = {0.1f, 0.1f, 0.3f, 1};
        w.scene->group()->insert(w.inner);
        w.box = RectNode::create(20, 20, 4);
        w.box->setFillColour({1, 0.2f, 0.2f, 0.8f});
        w.inner->group()->insert(w.box);
        w.picture = ImageNode::create("picture.png");
        w.picture->x = 90;
        w.picture->y = -40;
        w.scene->group()->insert(w.picture);
        TextNode::Params params;
        params.text = "frame";
        params.font = "fonts/sans.ttf";
        params.fontSize = 14;
        w.text = TextNode::create(params);
        w.text->y = 70;
        w.scene->group()->insert(w.text);
        w.sprite = SpriteNode::create("sheet.png", 10, 10, 2);
        w.sprite->x = 120;
        w.sprite->y = 60;
        w.scene->group()->insert(w.sprite);
        auto cursor = CircleNode::create(5);
        cursor->x = 30;
        cursor->y = 30;
        root()->insert(cursor);
        return w;
    }

    static Frame screen() {
        Frame f;
        Capture::screenPixels(f.rgba, f.width, f.height);
        return f;
    }
};

TEST_P(FrameCacheTest, EveryFrameIsThePictureOfAFullDraw) {
    World w = build();
    for (int frame = 0; frame < 10; ++frame) {
        GetParam().change(w, frame);
        Frame cached = testsupport::renderFrame();
        Stage::setCaching(false);
        Stage::render();
        Stage::setCaching(true);
        Frame full = screen();
        ASSERT_EQ(cached.rgba.size(), full.rgba.size());
        std::size_t differing = 0, first = 0;
        for (std::size_t i = 0; i < cached.rgba.size(); ++i)
            if (cached.rgba[i] != full.rgba[i] && differing++ == 0) first = i / 4;
        ASSERT_EQ(differing, 0u) << "frame " << frame << ": first difference at pixel "
                                 << first % static_cast<std::size_t>(full.width) << ", "
                                 << first / static_cast<std::size_t>(full.width);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, FrameCacheTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameCacheTest, UnchangedFramesDrawNothingAndChangesRedrawOnlyTheirSnapshot) {
    World w = build();
    testsupport::renderFrame();
    testsupport::renderFrame();
    EXPECT_FALSE(Stage::lastFrameStats().drawn);
    EXPECT_EQ(Stage::lastFrameStats().drawCalls, 0);

    w.box->x += 1;  // inside the nested snapshot: it and the scene around it are drawn again
    testsupport::renderFrame();
    EXPECT_TRUE(Stage::lastFrameStats().drawn);
    EXPECT_EQ(Stage::lastFrameStats().snapshotsRedrawn, 2);
    EXPECT_EQ(Stage::lastFrameStats().screenPasses, 1) << "redrawn before the screen is begun, not in between";

    w.scene->alpha = 0.5f;  // the scene's picture is shown fainter, not drawn again
    testsupport::renderFrame();
    EXPECT_TRUE(Stage::lastFrameStats().drawn);
    EXPECT_EQ(Stage::lastFrameStats().snapshotsRedrawn, 0);

    w.scene->alpha = 1;
    w.inner->isVisible = false;
    w.box->x += 5;  // hidden: its moves do not matter
    testsupport::renderFrame();
    w.box->x += 5;
    testsupport::renderFrame();
    EXPECT_FALSE(Stage::lastFrameStats().drawn);
}

// A snapshot whose first draw is an opaque picture over all of it has no see-through pixel: at
// full opacity it is shown without blending, the very pixels of the full draw. One whose picture
// leaves a margin keeps blending (the screen's own colour shows through the margin), and so does
// either one shown fainter.
TEST_F(FrameCacheTest, ASnapshotCoveredByAnOpaquePictureIsShownWithoutBlendingAndOneWithAMarginIsNot) {
    testsupport::writePng(resource("ground.png"), 160, 120, [](int x, int y) {
        return testsupport::Rgba{x, y * 2, 120, 255};
    });
    const Colour clear = detail::stageClearColour();
    Stage::setClearColour({0.2f, 0.4f, 0.6f, 1});
    const float cw = Window::visibleContentWidth(), ch = Window::visibleContentHeight();
    for (const float margin : {0.0f, 24.0f}) {
        root()->removeAll();
        auto scene = SnapshotNode::create(cw, ch);
        scene->x = Window::contentCentreX();
        scene->y = Window::contentCentreY();
        auto ground = ImageNode::create("ground.png", cw - margin, ch - margin);
        ASSERT_NE(ground, nullptr);
        scene->group()->insert(ground);
        auto spot = CircleNode::create(20);
        spot->setFillColour({0.9f, 0.1f, 0.1f, 0.5f});
        scene->group()->insert(spot);
        root()->insert(scene);
        for (const float alpha : {1.0f, 0.6f}) {
            scene->alpha = alpha;
            spot->x += 3;  // redrawn each time
            Frame cached = testsupport::renderFrame();
            // The ground inside the snapshot, then (covered, at full opacity) the snapshot itself.
            const int expected = margin == 0 && alpha >= 1 ? 2 : 1;
            EXPECT_EQ(detail::lastFrameCounters().opaqueDrawCalls, expected) << "margin " << margin << ", alpha " << alpha;
            Stage::setCaching(false);
            Stage::render();
            Stage::setCaching(true);
            Frame full = screen();
            EXPECT_TRUE(cached.rgba == full.rgba) << "margin " << margin << ", alpha " << alpha;
        }
    }
    Stage::setClearColour(clear);
}

}  // namespace

// A snapshot shown texel for pixel (the scenes of a cross-fade) shows each of its pixels exactly,
// however it is sampled; moved by half a pixel it is still filtered between its texels.
TEST_F(FrameCacheTest, ASnapshotAtItsOwnSizeShowsItsPixelsExactlyAndOneBetweenPixelsIsFiltered) {
    // One pixel squares: any sampling off the texel centres shows as grey.
    testsupport::writePng(resource("checker.png"), 200, 120, [](int x, int y) {
        const int v = (x + y) % 2 ? 255 : 0;
        return testsupport::Rgba{v, v, 255 - v, 255};
    });
    auto snapshot = SnapshotNode::create(100, 60);
    snapshot->group()->insert(ImageNode::create("checker.png", 100, 60));
    snapshot->x = Window::contentCentreX();
    snapshot->y = Window::contentCentreY();
    root()->insert(snapshot);
    const float scale = Window::contentScale();
    const int left = static_cast<int>(std::lround((snapshot->x - 50 - Window::visibleOriginX()) * scale));
    const int top = static_cast<int>(std::lround((snapshot->y - 30 - Window::visibleOriginY()) * scale));

    Frame aligned = testsupport::renderFrame();
    int wrong = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const int v = (x + y) % 2 ? 255 : 0;
            const auto c = aligned.pixel(left + x, top + y);
            if (c.r != v || c.g != v || c.b != 255 - v || c.a != 255) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "pixels of the snapshot shown other than its own";

    snapshot->x += 0.5f / scale;
    Frame between = testsupport::renderFrame();
    int grey = 0;
    for (int x = 20; x < 180; ++x) {
        const auto c = between.pixel(left + x, top + 60);
        if (c.r > 40 && c.r < 215) ++grey;
    }
    EXPECT_GT(grey, 150) << "half a pixel off, neighbouring texels are blended";
}
