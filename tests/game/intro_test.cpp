// The intro in the whole running game, for what the automation scripts cannot see: the
// typed messages byte by byte (their pace and final text), the letter tiles' order,
// where the letterbox bars stand, and the shake of the drive.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/ContentWorld.h"
#include "game/scripts/IntroMessages.h"
#include "game/scripts/LetterboxBars.h"
#include "game/scripts/NodeShaker.h"
#include "game/scripts/Typewriter.h"
#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Node.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Flags.h"
#include "vantor/game/content/Scene.h"

namespace {

class IntroTest : public contenttest::WholeGame {
protected:
    [[nodiscard]] std::string requiredFile() const override {
        return "game/scenes/intro/inside/computer/scene.json";
    }

    static void setFlag(const std::string& name, const vantor::Json& value) {
        vantor::Vantor::instance().Flags->set(name, value);
    }
    static platform::Node& node(const std::string& id) {
        auto* object = scene().getObject(id);
        EXPECT_TRUE(object && object->getVisual()) << id;
        return *object->getVisual();
    }
    static std::string label() {
        return static_cast<platform::TextNode&>(node("label")).text();
    }
    struct Typed {
        std::vector<int> gaps;         // frames between successive bytes
        std::size_t bytesSeen = 0;     // bytes seen arriving
        std::set<float> tops;          // top edge of the label while it grows
        bool hatchOpenAfterFirst = false;
    };
    // Steps frame by frame until the label holds the whole message (or a minute passes).
    static Typed typeOut(const std::string& message) {
        Typed typed;
        std::size_t shown = label().size();
        int last = -1;
        // The scene types its first byte as it loads, so that one may already be there.
        if (shown == 1) {
            typed.hatchOpenAfterFirst = vantor::Vantor::instance().Flags->get("intro-hatchOpen") == vantor::Json(true);
            typed.bytesSeen = 1;
        }
        for (int frame = 1; frame <= 3600 && label() != message; ++frame) {
            testsupport::runFrames(1);
            const std::string now = label();
            if (now.size() == shown) continue;
            EXPECT_EQ(now.size(), shown + 1) << "one byte at a time";
            if (shown == 0)
                typed.hatchOpenAfterFirst = vantor::Vantor::instance().Flags->get("intro-hatchOpen") == vantor::Json(true);
            else if (last >= 0)
                typed.gaps.push_back(frame - last);
            last = frame;
            shown = now.size();
            typed.bytesSeen++;
            auto& text = node("label");
            typed.tops.insert(std::round((text.y - text.height() / 2) * 100) / 100);
        }
        return typed;
    }
    static void afterTheCard() { play("wait 8.2\nexpect card hidden\n"); }
};

TEST_F(IntroTest, TheFirstVisitTypesTheMessageOneByteAtATimeAtItsPace) {
    afterTheCard();
    play("goto intro/inside/computer\n");
    const std::string message = lidomere::intro::kNormalMessage;
    const Typed typed = typeOut(message);
    ASSERT_EQ(label(), message);
    EXPECT_TRUE(typed.hatchOpenAfterFirst) << "the first byte opens the hatch";

    // 0.1, 0.2 or 0.3 s between bytes: 6, 12 or 18 frames at 60 per second, each of them seen.
    std::map<int, int> gapCounts;
    for (int gap : typed.gaps) gapCounts[gap]++;
    EXPECT_EQ(gapCounts.size(), 3u);
    for (const auto& [gap, count] : gapCounts) EXPECT_TRUE(gap == 6 || gap == 12 || gap == 18) << gap;

    EXPECT_EQ(typed.bytesSeen, message.size());
    // The message grows down from a fixed top edge instead of climbing the screen.
    EXPECT_EQ(typed.tops.size(), 1u);
}

TEST_F(IntroTest, ASecondVisitShowsTheWholeMessageAtOnceWithTheBarsOut) {
    afterTheCard();
    setFlag("intro-wordShown", true);
    setFlag("intro-hatchOpen", true);
    play("goto intro/inside/computer\n");
    EXPECT_EQ(label(), lidomere::intro::kNormalMessage);
    const float designHeight = platform::Window::contentHeight();
    EXPECT_FLOAT_EQ(node("blackBarTop").y, -designHeight / 2 - 40);
    EXPECT_FLOAT_EQ(node("blackBarBottom").y, designHeight / 2 + 40);
    EXPECT_LT(node("p").x, node("o1").x);
    EXPECT_LT(node("o2").x, node("l").x);
    const float top = node("label").y - node("label").height() / 2;
    testsupport::runFrames(120);
    EXPECT_EQ(label(), lidomere::intro::kNormalMessage);
    EXPECT_TRUE(node("p").isVisible);
    EXPECT_EQ(scene().getName(), "intro/inside/computer") << "no reveal, no trip back to the room";
    // Typed or shown at once, the finished message stands in the same place.
    EXPECT_FLOAT_EQ(node("label").y - node("label").height() / 2, top);
}

TEST_F(IntroTest, AfterTheEndingTheComputerSpellsLoopAndTheRoomRepeatsIt) {
    afterTheCard();
    setFlag("intro-wordShown", true);
    setFlag("intro-hatchOpen", true);
    setFlag("endingJustSeen", true);
    play("goto intro/inside/computer\n");
    // The bars stay in while the ending message is typed (bottom factor 0.5).
    const float fullHeight = platform::Window::visibleContentHeight();
    EXPECT_FLOAT_EQ(node("blackBarTop").y, -fullHeight / 2 + 20);
    EXPECT_FLOAT_EQ(node("blackBarBottom").y, fullHeight / 2 - 20);
    const std::string message = lidomere::intro::kEndingMessage;
    typeOut(message);
    ASSERT_EQ(label(), message);
    // L O O P, left to right.
    EXPECT_LT(node("l").x, node("o1").x);
    EXPECT_LT(node("o1").x, node("o2").x);
    EXPECT_LT(node("o2").x, node("p").x);

    for (const char* room : {"intro/inside", "intro/inside/mid"}) {
        play(std::string("goto ") + room + "\n");
        EXPECT_EQ(label(), message) << room;
        EXPECT_LT(node("l").x, node("o1").x) << room;
        EXPECT_LT(node("o2").x, node("p").x) << room;
    }
}

TEST_F(IntroTest, TheEggMessageSaysGoodbyeBehindTheBars) {
    afterTheCard();
    setFlag("intro-wordShown", true);
    setFlag("intro-eggCollected", true);
    setFlag("intro-eggJustCollected", true);
    play("goto intro/inside/computer\n");
    const float fullHeight = platform::Window::visibleContentHeight();
    EXPECT_FLOAT_EQ(node("blackBarTop").y, -fullHeight / 2 + 20);
    EXPECT_FLOAT_EQ(node("blackBarBottom").y, fullHeight / 2 - 20);
    typeOut(lidomere::intro::kEggMessage);
    EXPECT_EQ(label(), lidomere::intro::kEggMessage);
    EXPECT_FALSE(node("p").isVisible) << "the egg message spells no word";
}

TEST_F(IntroTest, TheBarsFrameTheDriveAndLeaveWhenThePlayerTakesOver) {
    // First frame of a new game: bars shown (bottom factor 0.4), the side bars at the screen's edges.
    const float fullHeight = platform::Window::visibleContentHeight();
    const float fullWidth = platform::Window::visibleContentWidth();
    EXPECT_FLOAT_EQ(node("blackBarTop").y, -fullHeight / 2 + 20);
    EXPECT_FLOAT_EQ(node("blackBarBottom").y, fullHeight / 2 - 0.4f * 40);
    EXPECT_FLOAT_EQ(node("blackBarLeft").x, -fullWidth / 2);
    EXPECT_FLOAT_EQ(node("blackBarRight").x, fullWidth / 2);

    // The drive: the ground zooms but keeps its place (its shake is too weak to move it), the
    // buggy jiggles by whole units.
    afterTheCard();
    std::set<float> buggyX, groundY;
    for (int i = 0; i < 180; ++i) {
        testsupport::runFrames(1);
        buggyX.insert(node("buggy").x);
        groundY.insert(node("ground").y);
    }
    EXPECT_EQ(groundY, std::set<float>({0}));
    EXPECT_GT(node("ground").xScale, 1.05f);
    EXPECT_EQ(buggyX, std::set<float>({-1, 0, 1}));

    play("wait 8\nexpect flag intro-playerEnabled true\n");
    const float designHeight = platform::Window::contentHeight();
    EXPECT_FLOAT_EQ(node("blackBarTop").y, -designHeight / 2 - 40);
    EXPECT_FLOAT_EQ(node("blackBarBottom").y, designHeight / 2 + 40);
    EXPECT_FLOAT_EQ(node("ground").xScale, 1.15f);
}

// Silent for spaces and line breaks; every other byte 0.50 to 1.00 in hundredths, all of them
// drawn now and then; 0.1, 0.2 or 0.3 s to the next byte.
TEST(TypewriterTest, KeySoundVolumesAndStepsAreDrawnFromTheirRanges) {
    EXPECT_EQ(lidomere::Typewriter::volumeFor(' '), 0);
    EXPECT_EQ(lidomere::Typewriter::volumeFor('\n'), 0);
    std::set<long> hundredths;
    std::set<long> steps;
    for (int i = 0; i < 5000; ++i) {
        const double v = lidomere::Typewriter::volumeFor(i % 2 ? 'A' : '.');
        EXPECT_NEAR(v * 100, std::round(v * 100), 1e-9);
        hundredths.insert(std::lround(v * 100));
        steps.insert(std::lround(lidomere::Typewriter::nextStep() * 10));
    }
    EXPECT_EQ(*hundredths.begin(), 50);
    EXPECT_EQ(*hundredths.rbegin(), 100);
    EXPECT_EQ(hundredths.size(), 51u);
    EXPECT_EQ(steps, std::set<long>({1, 2, 3}));
}

class NodeShakerTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ensureRuntime(); }
};

TEST_F(NodeShakerTest, OffsetsAreWholeNumbersWithinTheStrengthAndTheNodeComesBackToRest) {
    auto node = platform::RectNode::create(10, 10);
    node->x = 5;
    node->y = -3;
    lidomere::NodeShaker shaker;
    ASSERT_TRUE(shaker.shake(node, 500, 2.5));
    EXPECT_FALSE(shaker.shake(node, 5000, 9)) << "one shake per node at a time";
    std::set<float> xs, ys;
    for (int i = 0; i < 29; ++i) {
        testsupport::runFrames(1);
        xs.insert(node->x - 5);
        ys.insert(node->y + 3);
    }
    for (float v : xs) EXPECT_TRUE(v >= -2 && v <= 2 && v == std::round(v)) << v;
    EXPECT_GE(xs.size(), 4u);
    EXPECT_GE(ys.size(), 4u);
    EXPECT_TRUE(shaker.isShaking(node.get()));
    // A little more than 500 ms on the platform clock: back where it was, and still.
    testsupport::runFrames(3);
    EXPECT_FALSE(shaker.isShaking(node.get()));
    EXPECT_FLOAT_EQ(node->x, 5);
    EXPECT_FLOAT_EQ(node->y, -3);
    testsupport::runFrames(5);
    EXPECT_FLOAT_EQ(node->x, 5);
    // Free again for a new shake.
    EXPECT_TRUE(shaker.shake(node, 100, 1));
}

TEST_F(NodeShakerTest, StoppingOrLosingTheShakerPutsTheNodeBack) {
    auto node = platform::RectNode::create(10, 10);
    {
        lidomere::NodeShaker shaker;
        shaker.shake(node, 10000, 3);
        testsupport::runFrames(10);
    }
    EXPECT_FLOAT_EQ(node->x, 0);
    EXPECT_FLOAT_EQ(node->y, 0);
    testsupport::runFrames(2);
    EXPECT_FLOAT_EQ(node->x, 0);
    // A node that goes away mid-shake ends its shake.
    lidomere::NodeShaker shaker;
    auto gone = platform::RectNode::create(4, 4);
    shaker.shake(gone, 10000, 3);
    const platform::Node* key = gone.get();
    gone.reset();
    testsupport::runFrames(2);
    EXPECT_FALSE(shaker.isShaking(key));
}

}  // namespace
