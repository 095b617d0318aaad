// The generator itself: the same sources give the same bytes however many threads run, the
// build's resource tree is what the sources give, and broken art sources are reported clearly.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/AssetFiles.h"

namespace fs = std::filesystem;

namespace {

// The quotes keep a path with spaces together as one word of the argument string handed to
// runGenerator.
std::string shellArg(const std::string& s) { return "'" + s + "'"; }

// Names are compared before contents, so a file present in only one tree fails here. The lists
// come sorted, which lets them be compared directly, and the check for an empty list keeps two
// runs that wrote nothing from passing as equal. An ASSERT leaves only this helper; the calling
// test goes on.
void expectSameTrees(const std::string& a, const std::string& b) {
    auto fa = assetfiles::listFiles(a), fb = assetfiles::listFiles(b);
    ASSERT_FALSE(fa.empty());
    ASSERT_EQ(fa, fb);
    // EXPECT rather than ASSERT, so one run names each file that differs.
    for (const auto& f : fa) EXPECT_EQ(assetfiles::read(a + "/" + f), assetfiles::read(b + "/" + f)) << f << " differs";
}

// An output stream creates no folders, so the parents are made first. Opening truncates, so a
// second call for the same path replaces the text. The temporary stream closes at the end of its
// statement, which puts the text on disk before the generator is started.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace

TEST(AssetGenerator, SameSourcesGiveTheSameBytesOnAnyNumberOfThreads) {
    // Both folders are deleted when the test ends; the references below point into these objects
    // and must not outlive them.
    assetfiles::ScopedDir oneDir("gen-one"), manyDir("gen-many");
    const std::string& one = oneDir.path();
    const std::string& many = manyDir.path();
    // Shared by both runs, so that only the job count and the output folder differ between them.
    const std::string groups = "items sounds scene:sample/pool --source " + shellArg(assetfiles::sourceDir());
    auto a = assetfiles::runGenerator(groups + " --jobs 1 --out " + shellArg(one));
    ASSERT_EQ(a.exitCode, 0) << a.output;
    auto b = assetfiles::runGenerator(groups + " --jobs 6 --out " + shellArg(many));
    ASSERT_EQ(b.exitCode, 0) << b.output;
    expectSameTrees(one, many);
}

// The comparison runs one way: each freshly generated file must match its counterpart in the
// resource tree. Files found only in the resource tree are ignored, since this run makes just the
// items and one scene.
TEST(AssetGenerator, ResourceTreeMatchesWhatTheSourcesGive) {
    // Catches a resource tree left stale by a build that skipped the generator.
    assetfiles::ScopedDir freshDir("gen-fresh");
    const std::string& fresh = freshDir.path();
    auto r = assetfiles::runGenerator("items scene:sample/hall --source " + shellArg(assetfiles::sourceDir()) + " --out " + shellArg(fresh));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const auto& f : assetfiles::listFiles(fresh))
        EXPECT_EQ(assetfiles::read(fresh + "/" + f), assetfiles::read(assetfiles::resourceDir() + "/" + f)) << f;
}

TEST(AssetGenerator, DrawsEachImageAtEachScaleAndRemovesWhatIsNoLongerDescribed) {
    assetfiles::ScopedDir srcDir("gen-src"), outDir("gen-out");
    fs::path src = srcDir.path();
    const std::string& out = outDir.path();
    std::string stamp = out + "/stamp";
    writeFile(src / "game/scenes/test/room/art/art.json", R"({
      "images": [
        { "file": "back.jpg", "size": [600, 330], "layers": [ { "type": "fill", "colour": "#336666" } ] },
        { "file": "lamp.png", "size": [50, 30], "at": [10, -20], "scales": [1, 2, 3],
          "layers": [ { "type": "light", "box": [10, -20, 30, 6] } ] }
      ] })");
    // Kept in a variable because the second run must use the same output folder and stamp, where
    // the first run's files still lie.
    std::string args = "scene:test/room --source " + shellArg(src.string()) + " --out " + shellArg(out) + " --stamp " + shellArg(stamp);
    auto r = assetfiles::runGenerator(args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Sizes in the source are 1x pixels, multiplied by each scale: the lamp's 50 by 30 becomes 100
    // by 60 at 2x and 150 by 90 at 3x. The background lists no scales and is still expected at all
    // three.
    struct { const char* file; int w, h; } expected[] = {
        {"back.jpg", 600, 330}, {"back@2x.jpg", 1200, 660}, {"back@3x.jpg", 1800, 990},
        {"lamp.png", 50, 30},   {"lamp@2x.png", 100, 60},   {"lamp@3x.png", 150, 90},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        auto s = assetfiles::imageSize(out + "/game/scenes/test/room/" + e.file);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->w, e.w);
        EXPECT_EQ(s->h, e.h);
    }
    // Dropping the lamp from the source removes its files on the next run.
    writeFile(src / "game/scenes/test/room/art/art.json",
              R"({ "images": [ { "file": "back.jpg", "size": [600, 330], "layers": [ { "type": "fill", "colour": "#336666" } ] } ] })");
    r = assetfiles::runGenerator(args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(fs::exists(out + "/game/scenes/test/room/lamp.png"));
    EXPECT_FALSE(fs::exists(out + "/game/scenes/test/room/lamp@3x.png"));
    // Removal must stop at the lamp: a variant of the picture that is still described has to
    // survive the second run.
    EXPECT_TRUE(fs::exists(out + "/game/scenes/test/room/back@2x.jpg"));
}

TEST(AssetGenerator, ReportsBrokenArtSourcesWithTheirPlace) {
    // Some cases depend on arithmetic. A width of 4000 fits at 2x (8000) but not at 3x (12000
    // against 8192). Boxes are given by centre and size, so the grouped clue's [0,8,10,8] spans y
    // 4 to 12; doubled and moved by 90 it spans 98 to 114, the range the message must quote.
    struct Case {
        const char* name;
        const char* source;
        const char* expected;  // part of the message
    } cases[] = {
        {"not JSON", "{ images: ", "not valid JSON"},
        {"unknown layer type", R"({"images":[{"file":"a.png","size":[10,10],"layers":[{"type":"doorz"}]}]})",
         "layers[0]: unknown layer type \"doorz\""},
        {"misspelt key", R"({"images":[{"file":"a.png","size":[10,10],"layers":[{"type":"rect","box":[0,0,4,4],"colur":"#ffffff"}]}]})",
         "unknown key \"colur\""},
        {"bad colour", R"({"images":[{"file":"a.png","size":[10,10],"layers":[{"type":"rect","box":[0,0,4,4],"colour":"teal"}]}]})",
         "\"teal\" is not a colour"},
        {"missing palette name", R"({"images":[{"file":"a.png","size":[10,10],"layers":[{"type":"fill","colour":"$nope"}]}]})",
         "no palette colour \"nope\""},
        {"bad size", R"({"images":[{"file":"a.png","size":[0,10],"layers":[]}]})", "\"size\""},
        {"image too big to draw", R"({"images":[{"file":"a.png","size":[4000,10],"layers":[]}]})", "exceeds 8192 pixels"},
        {"endless tile grid", R"({"images":[{"file":"a.png","size":[40,10],"layers":[{"type":"tiles","box":[0,0,4,4],"grid":[100000,2]}]}]})",
         "at most 400 by 400"},
        {"path outside the scene", R"({"images":[{"file":"../a.png","size":[10,10],"layers":[]}]})", "plain file name"},
        {"clue under the caption band", R"({"images":[{"file":"a.png","size":[10,10],"layers":[{"type":"rect","box":[0,-140,40,20],"colour":"#ffffff","clue":true}]}]})",
         "caption band and the inventory bar"},
        {"clue moved under the bar by its group", R"({"images":[{"file":"a.png","size":[10,10],"layers":[{"type":"group","offset":[0,90],"scale":[2],"layers":[{"type":"text","at":[0,0],"text":"3","clue":[0,8,10,8]}]}]}]})",
         "y 98 to 114"},
        {"clue without a box", R"({"images":[{"file":"a.png","size":[10,10],"layers":[{"type":"fill","colour":"#ffffff","clue":true}]}]})",
         "give the clue's box instead"},
        {"def that uses itself", R"({"defs":{"loop":[{"type":"use","def":"loop"}]},"images":[{"file":"a.png","size":[10,10],"layers":[{"type":"use","def":"loop"}]}]})",
         "def \"loop\" uses itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New folders for each case, so no output or source of an earlier case can affect the
        // next.
        assetfiles::ScopedDir srcDir("gen-bad"), outDir("gen-bad-out");
        fs::path src = srcDir.path();
        writeFile(src / "game/scenes/broken/art/art.json", c.source);
        const std::string& out = outDir.path();
        auto r = assetfiles::runGenerator("scene:broken --source " + shellArg(src.string()) + " --out " + shellArg(out));
        EXPECT_EQ(r.exitCode, 1) << r.output;
        // The message has to name the faulty file as well as the fault; the path is matched from
        // game/ on because the temporary folder in front of it varies.
        EXPECT_NE(r.output.find("game/scenes/broken/art/art.json"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    }
}

// A clue drawn inside the free area passes, wherever its group's transform takes its own
// coordinates from.
TEST(AssetGenerator, DrawsCluesThatLieInTheFreeArea) {
    assetfiles::ScopedDir srcDir("gen-clue"), outDir("gen-clue-out");
    fs::path src = srcDir.path();
    // The rectangle spans y -127 to -109. The ellipse's own centre, 120, lies below the free area,
    // but its group puts it at 4 * 120 - 400 = 80 with a radius of 20, so y 60 to 100. It passes
    // only if the check uses the transformed position.
    writeFile(src / "game/scenes/clue/art/art.json",
              R"({"images":[{"file":"a.png","size":[480,240],"layers":[)"
              R"({"type":"rect","box":[0,-118,470,18],"colour":"#ffffff","clue":true},)"
              R"({"type":"group","offset":[0,-400],"scale":[4],"layers":[{"type":"ellipse","centre":[0,120],"radius":5,"colour":"#000000","clue":true}]}]}]})");
    auto r = assetfiles::runGenerator("scene:clue --source " + shellArg(src.string()) + " --out " + shellArg(outDir.path()));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::exists(outDir.path() + "/game/scenes/clue/a.png"));
}

// Exit code 2 stands for a group name that is not known, 1 for a known kind of group whose scene
// cannot be used.
TEST(AssetGenerator, RefusesUnknownGroupsAndMissingScenes) {
    assetfiles::ScopedDir outDir("gen-args");
    const std::string& out = outDir.path();
    auto r = assetfiles::runGenerator("pictures --out " + shellArg(out));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("unknown group pictures"), std::string::npos) << r.output;
    r = assetfiles::runGenerator("scene:no/such --source " + shellArg(assetfiles::sourceDir()) + " --out " + shellArg(out));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("no art sources"), std::string::npos) << r.output;
    // From game/scenes this path climbs to the source root. The expected message differs from the
    // missing scene's, so the refusal must come from where the path leads, not from a lack of art
    // there.
    r = assetfiles::runGenerator("scene:../../etc --source " + shellArg(assetfiles::sourceDir()) + " --out " + shellArg(out));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("not a folder below game/scenes"), std::string::npos) << r.output;
}
