// Frames of the game drawn from cached pictures (snapshots redrawn only when what they show
// changed, unchanged frames shown again, the scene layer drawn straight through) against the
// same frames drawn in full: every frame of a still scene, of a moving pointer, of a cross-fade
// and of the intro's animated drive must be the same picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/ContentWorld.h"
#include "support/Headless.h"
#include "platform/core/Prefetch.h"
#include "platform/core/Runtime.h"
#include "platform/display/Capture.h"
#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "platform/input/Input.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Chapters.h"

namespace {

struct Difference {
    int worst = 0;         // largest difference of one channel
    int pixels = 0;        // pixels that differ at all
    int x = -1, y = -1;    // the first of them
};

Difference differenceFromFullDraw() {
    std::vector<std::uint8_t> cached, full;
    int w = 0, h = 0, fw = 0, fh = 0;
    EXPECT_TRUE(platform::Capture::screenPixels(cached, w, h));
    platform::Stage::setCaching(false);
    platform::Stage::render();
    platform::Stage::setCaching(true);
    EXPECT_TRUE(platform::Capture::screenPixels(full, fw, fh));
    Difference d;
    if (w != fw || h != fh || cached.size() != full.size()) {
        d.worst = 256;
        return d;
    }
    for (std::size_t i = 0; i < cached.size(); i += 4) {
        int most = 0;
        for (std::size_t k = 0; k < 4; ++k) most = std::max(most, std::abs(cached[i + k] - full[i + k]));
        if (most == 0) continue;
        if (d.pixels++ == 0) {
            d.x = static_cast<int>((i / 4) % static_cast<std::size_t>(w));
            d.y = static_cast<int>((i / 4) / static_cast<std::size_t>(w));
        }
        d.worst = std::max(d.worst, most);
    }
    return d;
}

void pointerAt(float x, float y) {
    platform::MouseEvent move;
    move.x = x;
    move.y = y;
    platform::Input::injectMouse(move);
}

vantor::SceneManager& scenes() { return *vantor::Vantor::instance().SceneManager; }

struct Scenario {
    const char* name;
    // Brings the game to where the frames are compared (drawing off).
    std::function<void()> prepare;
    // Called before each compared frame with its number.
    std::function<void(int)> beforeFrame;
    int frames;
};

// Long enough for the scene's arrival remark to have been read and faded.
void settleOn(const std::string& name) {
    scenes().goToScene(name, true);
    testsupport::runFrames(60 * 12);
}

const Scenario kScenarios[] = {
    {"StillScene", [] { settleOn("chapter2"); }, [](int) {}, 4},
    {"PointerMovingOverHotspots", [] { settleOn("chapter2"); },
     [](int frame) { pointerAt(40.0f + 37.0f * static_cast<float>(frame), 170); }, 14},
    {"CrossFadeAndBack",
     [] {
         settleOn("chapter2/showers");
         settleOn("chapter2");
     },
     [](int frame) {
         if (frame == 1) scenes().goToScene("chapter2/showers");
         // Back again halfway, so three scenes' pictures take turns.
         if (frame == 9) scenes().goToScene("chapter2/lockers");
     },
     22},
    {"IntroDriveAnimated",
     [] {
         // A new game opens on the prologue's title card; the drive starts when it has gone.
         auto& app = vantor::Vantor::instance();
         for (int i = 0; i < 60 * 20 && app.Chapters->beingShown(); ++i) testsupport::runFrames(1);
         testsupport::runFrames(10);
     },
     [](int) {}, 20},
};

class FrameCacheTest : public contenttest::WholeGame, public ::testing::WithParamInterface<Scenario> {
protected:
    [[nodiscard]] std::string requiredFile() const override { return "game/scenes/chapter2/lockers/scene.json"; }
};

TEST_P(FrameCacheTest, EveryFrameEqualsTheFullDraw) {
    const Scenario& scenario = GetParam();
    scenario.prepare();
    platform::Runtime::setHeadlessFrameDrawing(true);
    int repeated = 0;
    for (int frame = 0; frame < scenario.frames; ++frame) {
        scenario.beforeFrame(frame);
        platform::Runtime::step();
        if (!platform::Stage::lastFrameStats().drawn) ++repeated;

        Difference d = differenceFromFullDraw();
        ASSERT_EQ(d.pixels, 0) << "frame " << frame << ": " << d.pixels << " pixels differ by up to " << d.worst
                               << ", the first at " << d.x << ", " << d.y;
    }
    // The first compared frame is the first one drawn since the game got there.
    if (std::string(scenario.name) == "StillScene")
        EXPECT_EQ(repeated, scenario.frames - 1) << "a still scene draws nothing new";
    else
        EXPECT_LT(repeated, scenario.frames) << "something changed, so something was drawn";
    platform::Runtime::setHeadlessFrameDrawing(false);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FrameCacheTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// The frames of a change to a scene the last one links to, once built from what was read
// ahead while the player looked around and once decoded in the frame of the change: the same
// pictures, and only the second decodes anything on the main thread.
class SceneReadAheadTest : public contenttest::WholeGame {
protected:
    [[nodiscard]] std::string requiredFile() const override { return "game/scenes/chapter2/lockers/scene.json"; }

    struct Change {
        std::vector<std::vector<std::uint8_t>> frames;
        int decodes = 0;  // in the frame of the change
    };
    static Change changeToLockers(bool readAhead) {
        platform::ImageNode::purgeCache();
        settleOn("chapter2");
        platform::Prefetch::finishAll();
        testsupport::runFrames(30);  // the uploads, one a frame
        if (!readAhead) platform::ImageNode::purgeCache();
        platform::Runtime::setHeadlessFrameDrawing(true);
        platform::Runtime::step();  // the frame's counters start here
        Change change;
        scenes().goToScene("chapter2/lockers");
        for (int frame = 0; frame < 6; ++frame) {
            platform::Runtime::step();
            if (frame == 0) change.decodes = platform::Stage::lastFrameStats().imageDecodes;
            std::vector<std::uint8_t> pixels;
            int w = 0, h = 0;
            EXPECT_TRUE(platform::Capture::screenPixels(pixels, w, h));
            change.frames.push_back(std::move(pixels));
        }
        platform::Runtime::setHeadlessFrameDrawing(false);
        return change;
    }
};

TEST_F(SceneReadAheadTest, AChangeBuiltFromWhatWasReadAheadLooksTheSameAndDecodesNothing) {
    const Change ahead = changeToLockers(true);
    const Change inFrame = changeToLockers(false);
    EXPECT_EQ(ahead.decodes, 0);
    EXPECT_GT(inFrame.decodes, 0);
    ASSERT_EQ(ahead.frames.size(), inFrame.frames.size());
    for (std::size_t i = 0; i < ahead.frames.size(); ++i)
        EXPECT_TRUE(ahead.frames[i] == inFrame.frames[i]) << "frame " << i << " of the fade differs";
}

// Scenes that scripts go to by themselves (no hotspot links to them) are read ahead as well:
// the change to one decodes nothing in its first frame. Arrived at without a history, so the
// way back (the intro, where a new game starts) is not read ahead beside it.
class ScriptLinkReadAheadTest : public contenttest::WholeGame,
                                public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    [[nodiscard]] std::string requiredFile() const override { return "game/scenes/chapter2/lockers/scene.json"; }
};

TEST_P(ScriptLinkReadAheadTest, TheChangeDecodesNothingInItsFrame) {
    const auto& [from, to] = GetParam();
    scenes().clearSceneHistory();
    scenes().goToScene(from, true, true);
    platform::ImageNode::purgeCache();
    testsupport::runFrames(60 * 3);
    platform::Prefetch::finishAll();
    testsupport::runFrames(30);
    platform::Runtime::setHeadlessFrameDrawing(true);
    platform::Runtime::step();
    scenes().goToScene(to);
    platform::Runtime::step();
    EXPECT_EQ(platform::Stage::lastFrameStats().imageDecodes, 0) << from << " -> " << to;
    EXPECT_EQ(scenes().getCurrentSceneName(), std::optional<std::string>(to));
    platform::Runtime::setHeadlessFrameDrawing(false);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptLinkReadAheadTest,
                         ::testing::Values(std::pair{"intro/inside/mid", "intro/inside/computer"},
                                           std::pair{"chapter4/corridor", "chapter4/corridor/changing"},
                                           std::pair{"chapter5/pool", "chapter5/pool/close"}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.first) + "_to_" + info.param.second;
                             for (char& c : name)
                                 if (c == '/') c = '_';
                             return name;
                         });

}  // namespace
