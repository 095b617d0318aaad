// The picture cache: pictures no node uses are kept for reuse up to a budget of bytes, least
// recently used dropped first, and a picture a node holds is never dropped.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <tuple>
#include <memory>
#include <string>

#include "platform/core/Prefetch.h"
#include "platform/core/Runtime.h"
#include "platform/display/Capture.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/storage/Storage.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/support/Headless.h"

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

// Holds the prefetch worker until released, so what is queued behind it has not started.
class WorkerHold {
public:
    WorkerHold() {
        auto released = _release.get_future().share();
        Prefetch::run([released] { released.wait(); });
    }
    ~WorkerHold() { release(); }
    void release() {
        if (_released) return;
        _released = true;
        _release.set_value();
    }

private:
    std::promise<void> _release;
    bool _released = false;
};

int decodesOnTheMainThread(const std::function<void()>& work) {
    Runtime::step();  // counters start at the frame's beginning
    work();
    Stage::render();
    return Stage::lastFrameStats().imageDecodes;
}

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

TEST_F(TextureCacheTest, PicturesReadAheadAreShownWithoutADecodeAndLookTheSame) {
    testsupport::writePng(resource("grad.png"), 64, 32, [](int x, int y) {
        return testsupport::Rgba{x * 4, y * 8, 90, (x + y) % 2 ? 255 : 128};
    });
    ImageNode::prefetch({"grad.png", "missing.png"});
    Prefetch::finishAll();
    Runtime::step();  // its upload
    std::shared_ptr<ImageNode> ahead;
    EXPECT_EQ(decodesOnTheMainThread([&] {
                  ahead = ImageNode::create("grad.png");
                  ASSERT_NE(ahead, nullptr);
                  ahead->x = 100;
                  ahead->y = 100;
                  root()->insert(ahead);
              }),
              0);
    EXPECT_NE(ahead->texture()->id, 0u) << "uploaded before the frame that first shows it";
    std::vector<std::uint8_t> fromAhead, fromFile;
    int w = 0, h = 0;
    ASSERT_TRUE(Capture::screenPixels(fromAhead, w, h));
    root()->removeAll();
    ahead.reset();
    ImageNode::purgeCache();
    EXPECT_EQ(decodesOnTheMainThread([&] {
                  auto direct = ImageNode::create("grad.png");
                  ASSERT_NE(direct, nullptr);
                  direct->x = 100;
                  direct->y = 100;
                  root()->insert(direct);
              }),
              1);
    ASSERT_TRUE(Capture::screenPixels(fromFile, w, h));
    EXPECT_TRUE(fromAhead == fromFile) << "the same picture either way";
}

TEST_F(TextureCacheTest, ANewWishDropsTheDecodesNotStartedAndALoadDoesNotWaitForThem) {
    {
        WorkerHold hold;
        ImageNode::prefetch({"a.png", "b.png", "c.png"});
        EXPECT_EQ(detail::prefetchesInFlight(), 3u);
        ImageNode::prefetch({"c.png"});  // the player has moved on
        EXPECT_EQ(detail::prefetchesInFlight(), 1u);
        // Wanted now, while its decode waits behind other work: decoded on the spot.
        EXPECT_EQ(decodesOnTheMainThread([] { EXPECT_NE(ImageNode::create("c.png"), nullptr); }), 1);
        EXPECT_EQ(detail::prefetchesInFlight(), 0u);
    }
    Prefetch::finishAll();
    Runtime::step();
    EXPECT_EQ(ImageNode::cacheBytes(), _before + kPicture) << "only c, and only once";
    EXPECT_EQ(decodesOnTheMainThread([] { EXPECT_NE(ImageNode::create("a.png"), nullptr); }), 1)
        << "a's decode was dropped";
}

TEST_F(TextureCacheTest, ReadingAheadKeepsTheBudgetAndNeverDropsAPictureInUse) {
    ImageNode::setCacheBudget(_before + 2 * kPicture);
    auto shown = ImageNode::create("a.png");
    ASSERT_NE(shown, nullptr);
    root()->insert(shown);
    ImageNode::prefetch({"b.png", "c.png", "d.png"});
    Prefetch::finishAll();
    for (int i = 0; i < 4; ++i) Runtime::step();
    EXPECT_LE(ImageNode::cacheBytes(), _before + 2 * kPicture);
    auto again = ImageNode::create("a.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->texture(), shown->texture()) << "the picture on screen stayed";
    EXPECT_EQ(decodesOnTheMainThread([] { EXPECT_NE(ImageNode::create("d.png"), nullptr); }), 0)
        << "the most recent wish is kept";
}

// A picture file saved again under the same name (a note, a mask) is read again, whether it is
// asked for by itself or was read ahead before it changed; one that has gone is not found.
TEST_F(TextureCacheTest, AFileSavedAgainIsReadAgainAndOneThatWentIsNotFound) {
    auto first = loadAndDrop("a.png");
    ASSERT_FALSE(first.expired());
    ImageNode::prefetch({"b.png"});
    Prefetch::finishAll();
    testsupport::writeSolidPng(resource("a.png"), 50, 40, {20, 200, 40, 255});
    testsupport::writeSolidPng(resource("b.png"), 30, 20, {20, 200, 40, 255});
    for (const char* name : {"a.png", "b.png"}) {
        auto again = ImageNode::create(name);
        ASSERT_NE(again, nullptr) << name;
        EXPECT_EQ(again->texture()->width, std::string(name) == "a.png" ? 50 : 30) << name << " read again";
    }
    std::filesystem::remove(resource("c.png"));
    EXPECT_EQ(ImageNode::create("c.png"), nullptr);
}

// While read-ahead is held (a cross-fade runs) a picture already decoded ahead is not uploaded
// and queued work does not start; both go on by themselves once the platform clock has passed
// the hold, without anyone waiting for them.
TEST_F(TextureCacheTest, AHoldKeepsReadAheadBackUntilItsTimeIsUp) {
    ImageNode::prefetch({"a.png"});
    Prefetch::finishAll();
    auto decoded = ImageNode::create("a.png");  // from the cache, its upload still to come
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->texture()->id, 0u);

    Prefetch::holdFor(100);
    std::atomic<bool> started{false};
    std::promise<void> ran;
    auto done = ran.get_future();
    Prefetch::run([&started, &ran] {
        started = true;
        ran.set_value();
    });
    const double heldUntil = Runtime::nowMs() + 100;
    const double frameMs = 1000.0 / Runtime::options().fps;
    int heldFrames = 0;
    while (Runtime::nowMs() + frameMs < heldUntil) {
        Runtime::step();
        EXPECT_TRUE(Prefetch::holding());
        ++heldFrames;
    }
    ASSERT_GE(heldFrames, 2);
    EXPECT_EQ(decoded->texture()->id, 0u) << "nothing uploaded while held";
    EXPECT_FALSE(started) << "nothing started while held";

    for (int i = 0; i < 3; ++i) Runtime::step();  // past the hold's end
    EXPECT_FALSE(Prefetch::holding());
    EXPECT_NE(decoded->texture()->id, 0u) << "the upload comes once the hold is over";
    EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "and the queued work runs";
    Prefetch::finishAll();
}

// A picture without a see-through pixel is drawn without blending: the same pixels for less
// work, whether it lies straight, turned, scaled, under a translucent shape or in a snapshot.
TEST_F(TextureCacheTest, OpaquePicturesDrawnWithoutBlendingLookTheSame) {
    testsupport::writePng(resource("opaque.png"), 40, 30,
                          [](int x, int y) { return testsupport::Rgba{x * 6, y * 8, 120, 255}; });
    testsupport::writePng(resource("holes.png"), 40, 30,
                          [](int x, int y) { return testsupport::Rgba{200, 90, x * 6, (x + y) % 3 ? 255 : 60}; });
    root()->insert(RectNode::create(640, 360));
    root()->children().back()->fill = Paint::solid({0.2f, 0.5f, 0.3f, 1});
    root()->children().back()->x = 320;
    root()->children().back()->y = 180;
    std::vector<std::shared_ptr<ImageNode>> pictures;
    for (int i = 0; i < 4; ++i) {
        auto picture = ImageNode::create(i == 2 ? "holes.png" : "opaque.png", 40.0f + 13.0f * i, 30.0f + 7.0f * i);
        ASSERT_NE(picture, nullptr);
        picture->x = 60.0f + 110.0f * i;
        picture->y = 90.0f + 20.0f * i;
        picture->rotation = 17.0f * i;
        root()->insert(picture);
        pictures.push_back(picture);
    }
    pictures[3]->alpha = 0.6f;  // see-through by its opacity: blended
    auto veil = RectNode::create(200, 60);
    veil->fill = Paint::solid({1, 1, 1, 0.4f});
    veil->x = 200;
    veil->y = 110;
    root()->insert(veil);

    EXPECT_TRUE(pictures[0]->texture()->opaque);
    EXPECT_FALSE(pictures[2]->texture()->opaque);
    Stage::setCaching(false);
    Stage::render();
    EXPECT_GT(detail::lastFrameCounters().opaqueDrawCalls, 0);
    std::vector<std::uint8_t> unblended, blended;
    int w = 0, h = 0;
    ASSERT_TRUE(Capture::screenPixels(unblended, w, h));
    pictures[0]->texture()->opaque = false;  // the same texture drawn the general way
    Stage::render();
    EXPECT_EQ(detail::lastFrameCounters().opaqueDrawCalls, 0);
    ASSERT_TRUE(Capture::screenPixels(blended, w, h));
    Stage::setCaching(true);
    EXPECT_TRUE(unblended == blended);
}

// Pictures decoded side by side on the decode threads: what is asked for gives the same pixels
// as a decode on the spot, what nobody asked for goes into the cache, and a later wish to read
// other pictures ahead does not call them off.
TEST_F(TextureCacheTest, PicturesDecodedSoonLookTheSameAndAreKeptWhenNobodyAsksYet) {
    testsupport::writePng(resource("grad.png"), 64, 32, [](int x, int y) {
        return testsupport::Rgba{x * 4, y * 8, 90, (x + y) % 2 ? 255 : 128};
    });
    auto show = [this](std::vector<std::uint8_t>& pixels) {
        auto node = ImageNode::create("grad.png");
        ASSERT_NE(node, nullptr);
        node->x = 100;
        node->y = 100;
        root()->insert(node);
        Runtime::step();
        int w = 0, h = 0;
        ASSERT_TRUE(Capture::screenPixels(pixels, w, h));
        root()->removeAll();
    };
    std::vector<std::uint8_t> direct, soon;
    show(direct);
    ImageNode::purgeCache();
    ImageNode::decodeSoon({"grad.png"});
    show(soon);  // taken from its decode, whether running or done
    EXPECT_TRUE(direct == soon);

    ImageNode::purgeCache();
    {
        WorkerHold hold;
        ImageNode::decodeSoon({"a.png", "b.png", "missing.png"});
        ImageNode::prefetch({"c.png"});  // the read-ahead moves on: a and b are still wanted
        EXPECT_EQ(detail::prefetchesInFlight(), 3u);
        detail::finishDecodesSoon();
    }
    Prefetch::finishAll();
    Runtime::step();
    EXPECT_EQ(ImageNode::cacheBytes(), _before + 3 * kPicture) << "a, b and c, each once";
    EXPECT_EQ(decodesOnTheMainThread([] {
                  EXPECT_NE(ImageNode::create("a.png"), nullptr);
                  EXPECT_NE(ImageNode::create("b.png"), nullptr);
              }),
              0);
}

// Decodes run on other threads and add to memory before their pictures join the cache: the
// cache makes room for them (from the sizes the files' headers give) before they start, keeping
// what is in use and what is wished for.
TEST_F(TextureCacheTest, PicturesAboutToBeDecodedMakeRoomBeforeTheirDecodesRun) {
    {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 30, 90, 160, 255));
        ASSERT_EQ(IMG_SaveJPG(surface, resource("e.jpg").c_str(), 90), 0) << IMG_GetError();
        SDL_FreeSurface(surface);
    }
    struct Case {
        const char* incoming;
        bool soon;  // wanted now by a scene being built, rather than read ahead
    };
    for (const Case& c : {Case{"d.png", false}, Case{"e.jpg", false}, Case{"d.png", true}, Case{"e.jpg", true}}) {
        ImageNode::purgeCache();
        ImageNode::setCacheBudget(_before + 3 * kPicture);
        auto a = loadAndDrop("a.png");  // the least recently used
        auto b = loadAndDrop("b.png");
        auto held = ImageNode::create("c.png");
        ASSERT_NE(held, nullptr);
        {
            WorkerHold hold;
            if (c.soon) {
                ImageNode::decodeSoon({c.incoming});
            } else {
                ImageNode::prefetch({"a.png", c.incoming});  // a is wished for: b goes instead
            }
            EXPECT_EQ(c.soon, a.expired()) << c.incoming;
            EXPECT_NE(c.soon, b.expired()) << c.incoming;
            EXPECT_EQ(ImageNode::cacheBytes(), _before + 2 * kPicture) << c.incoming << ": room for one more";
        }
        Prefetch::finishAll();
        detail::finishDecodesSoon();
        Runtime::step();
        EXPECT_EQ(ImageNode::cacheBytes(), _before + 3 * kPicture) << c.incoming << " joined the cache";
        EXPECT_EQ(decodesOnTheMainThread([&] { EXPECT_NE(ImageNode::create(c.incoming), nullptr); }), 0);
    }
    // Unreadable headers promise nothing, and nothing is dropped for them.
    testsupport::writeText(resource("garbled.png"), "not a picture at all");
    ImageNode::purgeCache();
    auto a = loadAndDrop("a.png");
    ImageNode::setCacheBudget(ImageNode::cacheBytes());
    {
        WorkerHold hold;
        ImageNode::prefetch({"garbled.png", "missing.jpg"});
        EXPECT_FALSE(a.expired());
    }
    Prefetch::finishAll();
}

// The pictures of the resource folder that a start needed before its first frame are listed in
// the caches folder, and the next start decodes that list from the outset. A list that names
// files outside the resource folder or is garbled decodes nothing it should not.
TEST_F(TextureCacheTest, AStartDecodesFromTheOutsetWhatTheLastStartShowedFirst) {
    const std::string savedCaches = Storage::directory(Directory::Caches);
    Storage::setDirectory(Directory::Caches, testsupport::makeTempDir("caches"));
    testsupport::writeSolidPng(resource("sub/e@2x.png"), 100, 100, {10, 200, 40, 255});

    detail::beginStartList();  // nothing listed yet
    {
        auto a = ImageNode::create("a.png");
        auto again = ImageNode::create("a.png");
        auto e = ImageNode::create("sub/e.png");
        EXPECT_NE(e, nullptr);
    }
    detail::endStartList();
    const auto list = Storage::read("start-pictures.txt", Directory::Caches);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, "1\ta.png\n2\tsub/e@2x.png\n") << "each once, in the order asked for, by the file decoded";
    (void)ImageNode::create("b.png");  // after the first frame: not listed
    detail::endStartList();
    EXPECT_EQ(*Storage::read("start-pictures.txt", Directory::Caches), *list);

    ImageNode::purgeCache();
    detail::beginStartList();
    detail::finishDecodesSoon();
    EXPECT_EQ(ImageNode::cacheBytes(), _before + 2 * kPicture);
    EXPECT_EQ(decodesOnTheMainThread([] { EXPECT_NE(ImageNode::create("a.png"), nullptr); }), 0);
    detail::endStartList();

    ImageNode::purgeCache();
    const std::string outside = testsupport::makeTempDir("outside");
    testsupport::writeSolidPng(outside + "/x.png", 100, 100, {1, 2, 3, 255});
    ASSERT_TRUE(Storage::write("start-pictures.txt", Directory::Caches,
                               "1\t../outside/x.png\n1\t" + outside + "/x.png\n9\tb.png\n12\tb.png\nb.png\n\t\n1\tnone.png\n"));
    detail::beginStartList();
    detail::finishDecodesSoon();
    EXPECT_EQ(ImageNode::cacheBytes(), _before);
    detail::endStartList();

    // A start of another kind keeps a list of its own and leaves this one alone.
    const auto before = Storage::read("start-pictures.txt", Directory::Caches);
    detail::beginStartList("start-pictures-other.txt");
    EXPECT_EQ(ImageNode::cacheBytes(), _before) << "nothing of the other list is decoded";
    (void)ImageNode::create("sub/e.png");
    detail::endStartList();
    EXPECT_EQ(Storage::read("start-pictures-other.txt", Directory::Caches).value_or(""), "2\tsub/e@2x.png\n");
    EXPECT_EQ(Storage::read("start-pictures.txt", Directory::Caches), before);
    Storage::setDirectory(Directory::Caches, savedCaches);
}

// Adds the "trIm" chunk after the header of a PNG: the whole picture's size and where the
// stored pixels lie in it, as the asset pipeline writes pictures without their margins.
void addCropChunk(const std::string& file, std::uint32_t w, std::uint32_t h, std::uint32_t left, std::uint32_t top) {
    std::ifstream in(file, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    auto be = [](std::string& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
    };
    std::string body = "trIm";
    for (auto v : {w, h, left, top}) be(body, v);
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char c : body) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    std::string chunk;
    be(chunk, 16);
    chunk += body;
    be(chunk, crc ^ 0xffffffffu);
    png.insert(33, chunk);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << png;
}

// A picture stored without its see-through margins lands on exactly the pixels of the whole
// picture, however it is placed: at its natural size, scaled, turned, faded, in a snapshot,
// and the node keeps the whole picture's size.
TEST_F(TextureCacheTest, APictureStoredWithoutItsMarginsDrawsExactlyLikeTheWholePicture) {
    constexpr int kW = 90, kH = 60, kLeft = 23, kTop = 14, kBoxW = 41, kBoxH = 29;
    auto colour = [](int x, int y) {
        const bool inside = x > kLeft && x < kLeft + kBoxW - 1 && y > kTop && y < kTop + kBoxH - 1;
        if (!inside) return testsupport::Rgba{0, 0, 0, 0};
        return testsupport::Rgba{x * 5 % 256, y * 7 % 256, 140, (x * y) % 3 ? 255 : 90};
    };
    testsupport::writePng(resource("whole@2x.png"), kW, kH, colour);
    testsupport::writePng(resource("cropped@2x.png"), kBoxW, kBoxH,
                          [&](int x, int y) { return colour(x + kLeft, y + kTop); });
    addCropChunk(resource("cropped@2x.png"), kW, kH, kLeft, kTop);

    auto scene = [this](const std::string& file, std::vector<std::uint8_t>& pixels) {
        root()->removeAll();
        struct Placement {
            float x, y, scale, rotation, alpha;
        };
        const Placement placements[] = {
            {80, 60, 1, 0, 1}, {203.25f, 71.6f, 1.37f, 0, 1}, {330, 90, 0.8f, 23, 1}, {450.5f, 70, 1, 0, 0.6f}};
        for (const auto& p : placements) {
            auto node = ImageNode::create(file);
            ASSERT_NE(node, nullptr);
            EXPECT_FLOAT_EQ(node->w, kW / 2.0f);
            EXPECT_FLOAT_EQ(node->h, kH / 2.0f);
            node->x = p.x;
            node->y = p.y;
            node->xScale = node->yScale = p.scale;
            node->rotation = p.rotation;
            node->alpha = p.alpha;
            root()->insert(node);
        }
        auto snapshot = SnapshotNode::create(120, 80);
        snapshot->x = 300;
        snapshot->y = 250;
        auto inside = ImageNode::create(file, 70, 44);  // stretched to another size
        ASSERT_NE(inside, nullptr);
        inside->x = 7.5f;
        snapshot->group()->insert(inside);
        root()->insert(snapshot);
        Stage::render();
        int w = 0, h = 0;
        ASSERT_TRUE(Capture::screenPixels(pixels, w, h));
    };
    std::vector<std::uint8_t> empty, whole, cropped;
    {
        root()->removeAll();
        Stage::render();
        int w = 0, h = 0;
        ASSERT_TRUE(Capture::screenPixels(empty, w, h));
    }
    scene("whole.png", whole);
    scene("cropped.png", cropped);
    ASSERT_EQ(whole.size(), cropped.size());
    ASSERT_EQ(whole.size(), empty.size());
    // The same pixels are covered; a colour may differ by the last bit where the quad's own
    // interpolation rounds the other way (scaled and turned placements).
    std::size_t drawn = 0, coverageDiffers = 0, offByMore = 0;
    for (std::size_t px = 0; px + 3 < whole.size(); px += 4) {
        auto covered = [&](const std::vector<std::uint8_t>& frame) {
            return !std::equal(frame.begin() + static_cast<std::ptrdiff_t>(px),
                               frame.begin() + static_cast<std::ptrdiff_t>(px + 4),
                               empty.begin() + static_cast<std::ptrdiff_t>(px));
        };
        const bool inWhole = covered(whole), inCropped = covered(cropped);
        drawn += inWhole;
        coverageDiffers += inWhole != inCropped;
        for (std::size_t c = 0; c < 4; ++c)
            offByMore += std::abs(int{whole[px + c]} - int{cropped[px + c]}) > 1;
    }
    EXPECT_GT(drawn, 1000u);
    EXPECT_EQ(coverageDiffers, 0u);
    EXPECT_EQ(offByMore, 0u);
    auto texture = ImageNode::create("cropped.png")->texture();
    EXPECT_EQ(texture->width, kBoxW) << "only the box is kept";
    EXPECT_EQ(ImageNode::cacheBytes() - _before, static_cast<std::size_t>(kW * kH + kBoxW * kBoxH) * 4);
}

// A chunk that does not fit the stored pixels is ignored: the picture is what the file holds.
TEST_F(TextureCacheTest, ACropChunkThatDoesNotFitIsIgnored) {
    for (const auto& [name, w, h, left, top] :
         std::vector<std::tuple<std::string, int, int, int, int>>{{"narrow", 30, 60, 0, 0},
                                                                 {"offside", 90, 60, 60, 0},
                                                                 {"huge", 20000, 60, 0, 0}}) {
        SCOPED_TRACE(name);
        testsupport::writeSolidPng(resource(name + ".png"), 40, 20, {9, 9, 9, 255});
        addCropChunk(resource(name + ".png"), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                     static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top));
        auto node = ImageNode::create(name + ".png");
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->texture()->cropped());
        EXPECT_FLOAT_EQ(node->w, 40);
    }
}

}  // namespace
