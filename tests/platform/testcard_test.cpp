/*
 * Builds the test card into a group and judges it by walking the resulting node tree: which kinds
 * of node it holds, and whether they change as frames run. The walk goes through groups and into
 * snapshots, so nested nodes count as well. Console output is captured around each build, because
 * a problem while building shows up as a logged line rather than as a return value.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/display/Effect.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/display/Text.h"
#include "platform/testcard/TestCard.h"
#include "tests/platform/ConsoleCapture.h"
#include "tests/platform/ImageFixtures.h"

using namespace platform;

namespace {

class TestCardTest : public testsupport::ResourceStageTest {
protected:
    // Visits a node before its descendants and children in their stored order. As long as the tree
    // keeps its shape, two walks therefore meet the same nodes in the same order.
    void forEach(const std::shared_ptr<Node>& n, const std::function<void(const std::shared_ptr<Node>&)>& f) {
        f(n);
        if (auto g = std::dynamic_pointer_cast<Group>(n))
            for (const auto& c : g->children()) forEach(c, f);
        if (auto s = std::dynamic_pointer_cast<SnapshotNode>(n)) forEach(s->group(), f);
    }
};

TEST_F(TestCardTest, ShowsEveryKindOfNodeAndKeepsMoving) {
    Window::setContentSize(569, 320);
    auto card = Group::create();
    root()->insert(card);
    testsupport::ConsoleCapture console;
    buildTestCard(card, "fonts/sans.ttf");
    testsupport::renderFrame();
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_EQ(console.linesWith("rror"), 0) << console.finish();

    int rects = 0, circles = 0, polygons = 0, lines = 0, texts = 0, masked = 0;
    std::shared_ptr<SpriteNode> sprite;
    std::shared_ptr<ImageNode> kernelImage;
    std::shared_ptr<SnapshotNode> blurred;
    forEach(card, [&](const std::shared_ptr<Node>& n) {
        if (std::dynamic_pointer_cast<RectNode>(n)) ++rects;
        if (std::dynamic_pointer_cast<CircleNode>(n)) ++circles;
        if (std::dynamic_pointer_cast<PolygonNode>(n)) ++polygons;
        if (std::dynamic_pointer_cast<LineNode>(n)) ++lines;
        if (std::dynamic_pointer_cast<TextNode>(n)) ++texts;
        if (n->mask()) ++masked;
        // Each pointer ends up at the last match of the walk, not the first.
        if (auto s = std::dynamic_pointer_cast<SpriteNode>(n)) sprite = s;
        if (auto i = std::dynamic_pointer_cast<ImageNode>(n); i && !i->effect().empty()) kernelImage = i;
        if (auto s = std::dynamic_pointer_cast<SnapshotNode>(n); s && s->effect() == "filter.blurGaussian")
            blurred = s;
    });
    EXPECT_GT(rects, 0);
    EXPECT_GT(circles, 0);
    EXPECT_GT(polygons, 0);
    EXPECT_GT(lines, 0);
    EXPECT_GT(texts, 3);
    EXPECT_EQ(masked, 1);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(kernelImage, nullptr);
    EXPECT_TRUE(Effect::isDefined(kernelImage->effect()));
    ASSERT_NE(blurred, nullptr);

    std::vector<std::pair<float, float>> before;
    // Only x and rotation are recorded, so a change in y, scale or opacity alone would not count
    // as movement. The comparison below pairs entries by walk order.
    forEach(card, [&](const std::shared_ptr<Node>& n) { before.emplace_back(n->x, n->rotation); });
    int firstFrame = sprite->frame();
    testsupport::runFrames(30);  // half a second
    EXPECT_NE(sprite->frame(), firstFrame);
    std::vector<std::pair<float, float>> after;
    forEach(card, [&](const std::shared_ptr<Node>& n) { after.emplace_back(n->x, n->rotation); });
    EXPECT_NE(before, after) << "the tween moves something";
    card->removeSelf();
}

TEST_F(TestCardTest, WithoutAFontTheCardStillBuilds) {
    auto card = Group::create();
    root()->insert(card);
    testsupport::ConsoleCapture console;
    buildTestCard(card);  // the test resource folder's own font is found
    EXPECT_EQ(console.linesWith("rror"), 0) << console.finish();
    // Must follow the first build, which relies on this font. The second build then has none to
    // find, yet still has to fill its group, which is not on the stage.
    std::filesystem::remove(resource("fonts/sans.ttf"));
    auto bare = Group::create();
    testsupport::ConsoleCapture second;
    buildTestCard(bare);
    EXPECT_EQ(second.linesWith("no font"), 1) << second.finish();
    EXPECT_GT(bare->numChildren(), 5u);
}

}  // namespace
