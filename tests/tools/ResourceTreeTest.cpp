// Every file the framework, the splash and the data files name must be in the build's resource
// tree, at the size the framework lays it out at, with its high-resolution variants.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/AssetFiles.h"

using assetfiles::imageSize;

namespace {

std::string res(const std::string& rel) { return assetfiles::resourceDir() + "/" + rel; }

std::string variant(const std::string& rel, int scale) {
    auto dot = rel.rfind('.');
    return rel.substr(0, dot) + "@" + std::to_string(scale) + "x" + rel.substr(dot);
}

struct Picture {
    const char* path;
    int w, h;  // 1x pixels; 0 where the framework takes the natural size, whatever it is
};

// Sizes the framework fixes: the cursor's 20 by 20 states, the bar and its arrows, the tapes'
// unit sizes rounded, the social icons' unit sizes rounded, the splash segments loaded at 300.
const Picture kPictures[] = {
    {"vantor/images/cursor/default.png", 20, 20},
    {"vantor/images/cursor/highlight.png", 20, 20},
    {"vantor/images/cursor/pencil.png", 20, 20},
    {"vantor/images/inventory/bar.png", 346, 53},
    {"vantor/images/inventory/previous-default.png", 39, 53},
    {"vantor/images/inventory/previous-highlighted.png", 39, 53},
    {"vantor/images/inventory/next-default.png", 39, 53},
    {"vantor/images/inventory/next-highlighted.png", 39, 53},
    {"vantor/images/photoAlbum/paper_back_2.png", 0, 0},
    {"vantor/images/photoAlbum/paper.png", 0, 0},
    {"vantor/images/photoAlbum/mask.jpg", 0, 0},
    {"vantor/images/photoAlbum/tapeLeft.png", 59, 58},
    {"vantor/images/photoAlbum/tapeRight.png", 74, 52},
    {"vantor/images/photoAlbum/ui/delete.png", 0, 0},
    {"vantor/images/photoAlbum/ui/edit.png", 0, 0},
    {"vantor/images/photoAlbum/ui/popout.png", 0, 0},
    {"vantor/images/photoAlbum/ui/clear.png", 0, 0},
    {"vantor/images/photoAlbum/ui/close.png", 0, 0},
    {"vantor/images/photoAlbum/ui/rotate.png", 0, 0},
    {"vantor/images/photoAlbum/ui/scale.png", 0, 0},
    {"vantor/images/icons/news.png", 22, 22},
    {"vantor/images/icons/email.png", 36, 26},
    {"vantor/images/icons/quazz.png", 26, 26},
    {"vantor/images/icons/discord.png", 33, 26},
    {"vantor/images/icons/facebook.png", 26, 26},
    {"vantor/images/icons/bluesky.png", 29, 26},
    {"vantor/lib/tumbler/images/logo/1.png", 300, 300},
    {"vantor/lib/tumbler/images/logo/2.png", 300, 300},
    {"vantor/lib/tumbler/images/logo/3.png", 300, 300},
    {"vantor/lib/tumbler/images/logo/4.png", 300, 300},
    {"vantor/lib/tumbler/images/logo/5.png", 300, 300},
    {"vantor/lib/tumbler/images/logo/6.png", 300, 300},
    {"game/inventory/items.png", 200, 160},
};

const char* kHudButtons[] = {"menu", "hints", "back", "inventory-closed", "inventory-open", "camera",
                             "photoAlbum-closed", "photoAlbum-open", "previousPage", "nextPage"};

}  // namespace

TEST(ResourceTree, FrameworkPicturesExistAtTheirSizes) {
    for (const auto& p : kPictures) {
        SCOPED_TRACE(p.path);
        auto s = imageSize(res(p.path));
        ASSERT_TRUE(s) << "missing or not an image";
        if (p.w > 0) {
            EXPECT_EQ(s->w, p.w);
            EXPECT_EQ(s->h, p.h);
        }
    }
}

TEST(ResourceTree, HudButtonsHaveMatchingDefaultAndOverImages) {
    for (const char* name : kHudButtons) {
        SCOPED_TRACE(name);
        std::string base = std::string("vantor/images/hud/button-") + name;
        auto def = imageSize(res(base + "-default.png"));
        auto over = imageSize(res(base + "-over.png"));
        ASSERT_TRUE(def && over);
        // The button swaps one for the other in place, so they must be the same size.
        EXPECT_EQ(def->w, over->w);
        EXPECT_EQ(def->h, over->h);
        EXPECT_GE(def->w, 24);
    }
}

TEST(ResourceTree, HighResolutionVariantsAreTwiceAndThriceTheNaturalSize) {
    std::vector<std::string> all;
    for (const auto& p : kPictures) all.emplace_back(p.path);
    for (const char* name : kHudButtons) {
        all.push_back(std::string("vantor/images/hud/button-") + name + "-default.png");
        all.push_back(std::string("vantor/images/hud/button-") + name + "-over.png");
    }
    for (const auto& rel : all) {
        auto one = imageSize(res(rel));
        auto two = imageSize(res(variant(rel, 2)));
        if (!one || !two) continue;  // masks have no variant; missing 1x files fail above
        SCOPED_TRACE(rel);
        // Fractional unit sizes round separately at each scale, hence the one pixel of slack.
        EXPECT_NEAR(two->w, 2 * one->w, 1);
        EXPECT_NEAR(two->h, 2 * one->h, 1);
        if (auto three = imageSize(res(variant(rel, 3)))) {
            EXPECT_NEAR(three->w, 3 * one->w, 2);
            EXPECT_NEAR(three->h, 3 * one->h, 2);
        }
    }
    // The interface is crisp on large screens too.
    EXPECT_TRUE(imageSize(res("vantor/images/cursor/default@3x.png")));
    EXPECT_TRUE(imageSize(res("vantor/images/inventory/bar@3x.png")));
}

TEST(ResourceTree, BackgroundsCoverTheWidestContentArea) {
    // The content area is 320 units high and up to 569 wide (16:9) or wider; a background is
    // centred at its natural size, so it must be at least that big.
    std::vector<std::string> backs = {"game/frontend/images/mainMenu.jpg", "game/frontend/images/mainMenu_dark.jpg"};
    for (const auto& f : assetfiles::listFiles(res("game/scenes")))
        if (f.size() >= 8 && f.substr(f.size() - 8) == "back.jpg") backs.push_back("game/scenes/" + f);
    EXPECT_GE(backs.size(), 5u) << "the sample scenes' backgrounds are missing";
    for (const auto& b : backs) {
        SCOPED_TRACE(b);
        auto s = imageSize(res(b));
        ASSERT_TRUE(s);
        EXPECT_GE(s->w, 570);
        EXPECT_GE(s->h, 320);
        auto big = imageSize(res(variant(b, 3)));
        ASSERT_TRUE(big) << "large art has a @3x variant";
        EXPECT_EQ(big->w, 3 * s->w);
    }
}

TEST(ResourceTree, FontsAreFontFilesAtTheNamedPaths) {
    const char* fonts[] = {
        "vantor/fonts/Comfortaa-Regular.otf",      "vantor/fonts/LTAfficherNeue-Display.otf",
        "vantor/fonts/LTAfficherNeue-Subhead.otf", "vantor/fonts/IMFellDWPica-Regular.ttf",
        "vantor/fonts/Russo_One.ttf",              "vantor/fonts/SemiCoder.otf",
        "vantor/lib/tumbler/fonts/Hacked-KerX.ttf", "vantor/lib/tumbler/fonts/Oswald-Regular.ttf",
    };
    for (const char* f : fonts) {
        SCOPED_TRACE(f);
        auto d = assetfiles::read(res(f));
        ASSERT_TRUE(d && d->size() > 1000);
        // TrueType (00 01 00 00) or OpenType with CFF outlines ("OTTO").
        bool sfnt = d->compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || d->compare(0, 4, "OTTO") == 0;
        EXPECT_TRUE(sfnt);
    }
    auto note = assetfiles::read(res("vantor/fonts/FONTS.txt"));
    ASSERT_TRUE(note);
    EXPECT_NE(note->find("licence"), std::string::npos);
}

TEST(ResourceTree, ItemSheetMapsEveryItemToOneOfItsTwentyFrames) {
    auto text = assetfiles::read(res("game/inventory/items.json"));
    ASSERT_TRUE(text);
    auto j = nlohmann::json::parse(*text, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["frameWidth"], 40);
    EXPECT_EQ(j["frameHeight"], 40);
    EXPECT_EQ(j["numFrames"], 20);
    auto sheet = imageSize(res("game/inventory/" + j["path"].get<std::string>()));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->w / 40 * (sheet->h / 40), 20);

    // Every item id the game's scenes use, and the three patterns they are matched by.
    const std::set<std::string> items = {
        "coin", "quazzCube2", "quazzCubes", "towels", "wetTowels", "cageKey", "quazzCube4", "torch", "net", "ten",
        "changingRoomKey", "doubleCube", "quazzCube5", "quazzCube6", "quazzCube8", "fridgeKey", "cog", "stone",
        "litterPicker", "star1", "pianoKey", "mannequinKey", "saw", "leftTreasure", "rightTreasure", "easterEgg",
        "chapter5Key*", "chapter5_quazzCube_*"};
    std::set<std::string> seen;
    std::set<int> frames;
    for (const auto& f : j["frames"]) {
        int n = f["frame"];
        EXPECT_TRUE(frames.insert(n).second) << "frame " << n << " listed twice";
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 20);
        for (const auto& id : f["items"]) {
            EXPECT_TRUE(seen.insert(id.get<std::string>()).second) << id << " has two frames";
        }
    }
    EXPECT_EQ(seen, items);
    EXPECT_EQ(frames.size(), 20u);
}

TEST(ResourceTree, MusicPlaylistNamesTracksThatExist) {
    auto text = assetfiles::read(res("game/data/music.json"));
    ASSERT_TRUE(text) << "music.json is copied from the source tree";
    auto list = nlohmann::json::parse(*text, nullptr, false);
    ASSERT_TRUE(list.is_array());
    EXPECT_GE(list.size(), 3u);
    for (const auto& name : list) {
        SCOPED_TRACE(name.get<std::string>());
        auto v = assetfiles::readOggVorbis(res("game/audio/music/" + name.get<std::string>()));
        ASSERT_TRUE(v) << "not an Ogg Vorbis file";
        EXPECT_EQ(v->channels, 2);
        EXPECT_GE(v->seconds, 60);
        EXPECT_LE(v->seconds, 120);
    }
    auto credits = assetfiles::mp3Seconds(res("game/audio/music/credits.mp3"));
    ASSERT_TRUE(credits) << "credits.mp3 is not an MP3";
    EXPECT_GE(*credits, 60);
    EXPECT_LE(*credits, 120);
}

namespace {

std::uint32_t bigEndian32(const std::string& s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

}  // namespace

// Scene pictures are stored without their see-through margins only where the scene lays them
// out as scenery or hotspots (the game draws those where the whole picture would be); the
// chunk after the header keeps the whole size, which is the size of the same picture left whole
// at the other scales, and the stored box lies inside it.
TEST(ResourceTree, OnlyTheLayersOfAScenesLayoutAreStoredWithoutTheirMargins) {
    const std::string scenes = res("game/scenes");
    int cropped = 0;
    for (const auto& f : assetfiles::listFiles(scenes)) {
        if (f.size() < 4 || f.substr(f.size() - 4) != ".png") continue;
        auto bytes = assetfiles::read(scenes + "/" + f);
        ASSERT_TRUE(bytes && bytes->size() > 33);
        if (bytes->compare(37, 4, "trIm") != 0) continue;
        SCOPED_TRACE(f);
        ++cropped;
        const auto w = bigEndian32(*bytes, 16), h = bigEndian32(*bytes, 20);
        const auto wholeW = bigEndian32(*bytes, 41), wholeH = bigEndian32(*bytes, 45);
        const auto left = bigEndian32(*bytes, 49), top = bigEndian32(*bytes, 53);
        EXPECT_LE(left + w, wholeW);
        EXPECT_LE(top + h, wholeH);
        EXPECT_LE(static_cast<double>(w) * h, 0.9 * wholeW * wholeH) << "cropped for little gain";

        const auto slash = f.rfind('/');
        const std::string folder = f.substr(0, slash), file = f.substr(slash + 1);
        std::string plain = file;
        if (auto at = plain.find('@'); at != std::string::npos) plain.erase(at, plain.find('.') - at);
        auto layout = assetfiles::read(assetfiles::sourceDir() + "/game/scenes/" + folder + "/scene.json");
        ASSERT_TRUE(layout) << "a cropped picture outside any scene layout";
        auto scene = nlohmann::json::parse(*layout, nullptr, false);
        bool laidOut = false;
        for (const char* key : {"scenery", "hotspots"})
            for (const auto& entry : scene.value(key, nlohmann::json::array()))
                laidOut = laidOut || (entry.is_object() && entry.value("path", "") == plain);
        EXPECT_TRUE(laidOut) << plain << " is not a scenery or hotspot picture of its scene";
    }
    EXPECT_GT(cropped, 20) << "the scenes' layers are stored without their margins";
    // The intro's ground: a 640 by 360 layer whose upper half is sky.
    auto ground = assetfiles::read(res("game/scenes/intro/ground@2x.png"));
    ASSERT_TRUE(ground && ground->compare(37, 4, "trIm") == 0);
    EXPECT_EQ(bigEndian32(*ground, 41), 1280u);
    EXPECT_EQ(bigEndian32(*ground, 45), 720u);
}
