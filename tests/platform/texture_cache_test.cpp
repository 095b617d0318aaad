// The picture cache: pictures no node uses are kept for reuse up to a budget of bytes, least
// recently used dropped first, and a picture a node holds is never dropped.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/display/Image.h"
#include "platform/render/Texture.h"
#include "tests/platform/ImageFixtures.h"

using namespace platform;

namespace {

constexpr std::size_t kPicture = 100 * 100 * 4;

class TextureCacheTest : public testsupport::ResourceStageTest {
protected:
    void SetUp() override {
        ResourceStageTest::SetUp();
        for (const char* name : {"a", "b", "c", "d"})
            testsupport::writeSolidPng(resource(std::string(name) + ".png"), 100, 100, {200, 40, 40, 255});
        ImageNode::purgeCache();
        _before = ImageNode::cacheBytes();
    }
    void TearDown() override {
        ImageNode::setCacheBudget(detail::kDefaultTextureCacheBudget);
        ResourceStageTest::TearDown();
    }
    // Loads the picture, lets the node go, and keeps an eye on the texture.
    static std::weak_ptr<Texture> loadAndDrop(const std::string& name) {
        auto node = ImageNode::create(name);
        EXPECT_NE(node, nullptr);
        return node ? node->texture() : nullptr;
    }
    std::size_t _before = 0;
};

TEST_F(TextureCacheTest, UnusedPicturesGoLeastRecentlyUsedFirstAndPicturesInUseStay) {
    ImageNode::setCacheBudget(_before + 3 * kPicture);
    auto a = ImageNode::create("a.png");  // held all along
    ASSERT_NE(a, nullptr);
    auto b = loadAndDrop("b.png");
    auto c = loadAndDrop("c.png");
    EXPECT_FALSE(b.expired()) << "within the budget, unused pictures are kept";
    EXPECT_EQ(loadAndDrop("b.png").lock(), b.lock()) << "and given out again";
    auto d = ImageNode::create("d.png");  // over the budget: c is the least recently used
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(c.expired());
    EXPECT_FALSE(b.expired());
    EXPECT_EQ(ImageNode::cacheBytes(), _before + 3 * kPicture);

    ImageNode::setCacheBudget(0);
    EXPECT_TRUE(b.expired()) << "every unused picture goes";
    EXPECT_EQ(ImageNode::cacheBytes(), _before + 2 * kPicture) << "pictures in use stay";
    auto again = ImageNode::create("a.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->texture(), a->texture()) << "a picture in use is still shared";
}

}  // namespace
