// Scenes: building a scene of 60 elements with 10 images, cold (first load: images read from
// disk and uploaded) and warm (images already cached), and one frame of the 250 ms
// cross-fade between two such scenes at 1280x720 offscreen, through the real scene manager.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "platform/storage/Storage.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/content/Scene.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Keyboard.h"
#include "vantor/lib/input/Mouse.h"

namespace fs = std::filesystem;
using vantor::Json;

namespace {

// Generates two scenes on disk, runs the real scene code on them offscreen and times it with
// Google Benchmark. start() stores the path of the temporary tree in this variable, writes the
// tree and initialises the platform, so it has to succeed before a benchmark runs. The build
// benchmarks create Scene objects on one shared layer, while the frame benchmarks set up the whole
// application through Game and advance it with Runtime::step(). main() deletes the tree after the
// platform has shut down.
std::string g_workDir;

// Writes an uncompressed 24-bit BMP with a gradient that depends on the seed. BMP rows are padded
// to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16, while 96 needs 288 and
// gets no padding.
void writeBmp(const std::string& path, int w, int h, int seed) {
    const int rowBytes = (w * 3 + 3) & ~3;
    std::vector<unsigned char> file(54 + static_cast<std::size_t>(rowBytes * h), 0);
    // BMP header numbers are little-endian, so the low byte goes first: 640 is stored as the bytes
    // 128, 2, 0, 0.
    auto put32 = [&](int at, int v) {
        for (int i = 0; i < 4; ++i)
            file[static_cast<std::size_t>(at + i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B', file[1] = 'M';
    put32(2, static_cast<int>(file.size()));
    // The pixels start at byte 54, after a 14-byte file header and a 40-byte info header. Fields
    // left at zero keep their meaning, among them compression, where zero means none.
    put32(10, 54), put32(14, 40), put32(18, w), put32(22, h);
    file[26] = 1, file[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels are stored as blue, green, red, and a positive height means that row 0 is the
            // bottom row of the picture.
            auto* p = &file[54 + static_cast<std::size_t>(y * rowBytes + x * 3)];
            p[0] = static_cast<unsigned char>((x * 3 + seed * 40) & 255);
            p[1] = static_cast<unsigned char>((y * 2 + seed * 20) & 255);
            p[2] = static_cast<unsigned char>((x + y + seed * 60) & 255);
        }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// 60 elements: a background and 9 more pictures, 35 shapes and texts of scenery, 15 hotspots.
Json sceneFile() {
    // The loops below must keep adding up to the advertised size: 9 pictures, 15 rectangles, 8
    // lights, 7 shapes and 5 labels make 44, and the background and 15 hotspots bring it to 60.
    Json scenery = Json::array();
    for (int i = 1; i <= 9; ++i)
        scenery.push_back({{"id", "picture" + std::to_string(i)},
                           {"path", "picture" + std::to_string(i) + ".bmp"},
                           {"x", -200 + i * 40},
                           {"y", -60 + (i % 3) * 50}});
    // The red part runs from 0.2 to 0.2 + 14 * 0.05 = 0.9, so more than 17 rectangles would push
    // it past 1.
    for (int i = 0; i < 15; ++i)
        scenery.push_back({{"id", "rect" + std::to_string(i)},
                           {"x", -220 + i * 30},
                           {"y", 120},
                           {"width", 24},
                           {"height", 16},
                           {"fillColour", {0.2 + i * 0.05, 0.4, 0.5}}});
    for (int i = 0; i < 8; ++i)
        scenery.push_back({{"id", "light" + std::to_string(i)},
                           {"x", -200 + i * 55},
                           {"y", -140},
                           {"radius", 6},
                           {"fillColour", {1, 1, 0.9, 0.8}}});
    for (int i = 0; i < 7; ++i)
        scenery.push_back({{"id", "shape" + std::to_string(i)},
                           {"x", -180 + i * 60},
                           {"y", 80},
                           {"vertices", {0, 0, 20, 0, 10, 14}},
                           {"fillColour", {0.3, 0.3, 0.35}}});
    for (int i = 0; i < 5; ++i)
        scenery.push_back({{"id", "label" + std::to_string(i)},
                           {"x", -160 + i * 80},
                           {"y", -110},
                           {"text", "|Label " + std::to_string(i) + "|"},
                           {"fontSize", 12}});
    Json hotspots = Json::array();
    for (int i = 0; i < 15; ++i)
        hotspots.push_back({{"id", "spot" + std::to_string(i)},
                            {"x", -210 + i * 30},
                            {"y", 0},
                            {"width", 26},
                            {"height", 40},
                            {"scene", "bench/b"}});
    return {{"background", "back.bmp"}, {"scenery", scenery}, {"hotspots", hotspots}};
}

bool start() {
    // The process id in the name keeps runs at the same time out of each other's files.
    g_workDir = (fs::temp_directory_path() / ("lidomere-scene-bench-" + std::to_string(::getpid()))).string();
    // Both scenes get the same JSON and differ only in their pixels: the letter's character code
    // is the seed, 97 for "a" and 98 for "b", and picture i adds i to it.
    for (const char* name : {"a", "b"}) {
        const std::string dir = g_workDir + "/res/game/scenes/bench/" + name;
        fs::create_directories(dir);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it.
        std::ofstream(dir + "/scene.json") << sceneFile().dump(1);
        writeBmp(dir + "/back.bmp", 640, 360, name[0]);
        for (int i = 1; i <= 9; ++i)
            writeBmp(dir + "/picture" + std::to_string(i) + ".bmp", 96, 72, i + name[0]);
    }
    fs::create_directories(g_workDir + "/res/vantor/fonts");
    fs::create_directories(g_workDir + "/res/game/data");
    fs::create_directories(g_workDir + "/documents");
    std::ofstream(g_workDir + "/res/game/data/scenes.json") << R"({"initialScene": "bench/a"})";
    // A failed font copy lands in ec instead of throwing, and the run goes on without that file.
    std::error_code ec;
    fs::copy_file("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
                  g_workDir + "/res/vantor/fonts/Comfortaa-Regular.otf", ec);

    platform::Options options;
    options.headless = true;
    options.audio = false;
    options.seed = 1;
    options.windowWidth = 1280;
    options.windowHeight = 720;
    options.resourceDir = g_workDir + "/res";
    options.documentsDir = g_workDir + "/documents";
    std::string error;
    if (!platform::Runtime::init(options, &error)) {
        std::fprintf(stderr, "scene bench: %s\n", error.c_str());
        return false;
    }
    // These numbers must match the window size in the options above. The content size is set
    // before the visible size is read back for the snapshots.
    auto config = vantor::Vantor::contentAreaFor(1280, 720);
    platform::Window::setContentSize(config.contentWidth, config.contentHeight);
    vantor::Vantor::snapshotWidth = platform::Window::visibleContentWidth();
    vantor::Vantor::snapshotHeight = platform::Window::visibleContentHeight();
    return true;
}

std::shared_ptr<platform::Group> benchLayer() {
    // The group is created once, on the first call, and keeps the centre it read then, so start()
    // must have set the content size before.
    static auto layer = [] {
        auto g = platform::Group::create();
        g->x = platform::Window::contentCentreX();
        g->y = platform::Window::contentCentreY();
        return g;
    }();
    return layer;
}

// Times only the constructor and load(); purging and destroying happen with the clock paused. The
// operating system may still serve the image files from its own file cache, so cold refers to the
// program's cache, not the disk's.
void BM_BuildSceneCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        platform::ImageNode::purgeCache();
        state.ResumeTiming();
        vantor::Scene scene("bench/a", benchLayer());
        scene.load();
        benchmark::DoNotOptimize(scene.hotspots().size());
        state.PauseTiming();
        scene.destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildSceneCold)->Unit(benchmark::kMillisecond);

// Times the same two calls as the cold benchmark but purges nothing between passes, which makes
// the two results directly comparable.
void BM_BuildSceneWarm(benchmark::State& state) {
    // A live copy keeps every image of the scene in the cache.
    vantor::Scene keeper("bench/a", benchLayer());
    for (auto _ : state) {
        vantor::Scene scene("bench/a", benchLayer());
        scene.load();
        benchmark::DoNotOptimize(scene.hotspots().size());
        state.PauseTiming();
        scene.destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildSceneWarm)->Unit(benchmark::kMillisecond);

// The scene manager with its layer, cursor and first scene, ticked by the real frame loop.
class Game {
public:
    Game() {
        // Google Benchmark may call a benchmark function several times while it looks for an
        // iteration count, and each call builds a new Game, so global state is cleared first.
        vantor::EventBus::clear();
        vantor::Vantor::resetInstance();
        auto& app = vantor::Vantor::instance();
        app.Device = std::make_unique<vantor::Device>();
        app.Mouse = std::make_unique<vantor::Mouse>();
        app.Keyboard = std::make_unique<vantor::Keyboard>();
        app.SceneManager = std::make_unique<vantor::SceneManager>();
        app.SceneManager->postInit();
        app.Mouse->postInit();
        // The id is kept because the destructor needs it to take the listener off again.
        _tick = platform::Runtime::addFrameListener([] { vantor::Vantor::instance().update(); });
        app.SceneManager->import(std::nullopt);
        // Both scenes' images cached, so the frames measure updating and drawing only.
        app.SceneManager->goToScene("bench/b", true);
        // Ending on "bench/a" matters: the cross-fade benchmark starts by going to "bench/b".
        app.SceneManager->goToScene("bench/a", true);
        for (int i = 0; i < 5; ++i) platform::Runtime::step();
    }
    ~Game() {
        auto& app = vantor::Vantor::instance();
        // The listener goes first, so no later frame can call update() on managers that are being
        // taken down. The scene manager follows while the input objects still exist.
        platform::Runtime::removeFrameListener(_tick);
        app.SceneManager->destroy();
        app.SceneManager.reset();
        app.Mouse->destroy();
        app.Keyboard->destroy();
        app.Mouse.reset();
        app.Keyboard.reset();
        app.Device.reset();
        vantor::Vantor::resetInstance();
    }
    // Dereferences the manager without a check, so it may be called only while a Game is alive.
    static vantor::SceneManager& scenes() { return *vantor::Vantor::instance().SceneManager; }

private:
    platform::FrameListenerId _tick = 0;
};

// One frame (update and render) with one scene on screen, for comparison; argument 1 draws
// the scenes as plain groups instead of snapshots.
void BM_SceneFrame(benchmark::State& state) {
    // Set before Game is built, so its first scenes already see the setting. The inner block ends
    // the Game before the flag is put back for later benchmarks.
    vantor::Vantor::disableSnapshots = state.range(0) != 0;
    {
        Game game;
        for (auto _ : state) platform::Runtime::step();
        state.counters["drawCalls"] = platform::Stage::lastFrameStats().drawCalls;
    }
    vantor::Vantor::disableSnapshots = false;
}
// The renderer works on threads of its own, so frames are timed by the wall clock.
BENCHMARK(BM_SceneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// One frame (update and render) while two 60-element scenes cross-fade.
void BM_CrossFadeFrame(benchmark::State& state) {
    Game game;
    bool toB = true;
    int framesInFade = 0;
    std::size_t most = 0;
    for (auto _ : state) {
        // The counter runs from 0 to 13, so a new fade starts before measured frames 1, 15, 29 and
        // so on, in alternating directions. A fade of 250 ms lasts 15 frames at 60 per second, and
        // 14 stays just below that.
        if (framesInFade == 0) {
            state.PauseTiming();
            Game::scenes().goToScene(toB ? "bench/b" : "bench/a");
            toB = !toB;
            state.ResumeTiming();
        }
        platform::Runtime::step();
        // Keeps the largest child count seen after a step, which tells whether two scenes were
        // ever in the layer together.
        most = std::max(most, Game::scenes().sceneLayer()->numChildren());
        // 250 ms at 60 frames per second; every measured frame shows two scenes.
        framesInFade = (framesInFade + 1) % 14;
    }
    state.counters["scenesInLayer"] = static_cast<double>(most);
    // Describes the last frame only, not an average over the fade.
    state.counters["drawCalls"] = platform::Stage::lastFrameStats().drawCalls;
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Initialize removes the flags it knows from argv, so whatever is left is a mistake and ends
    // the run before start() writes files.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!start()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::Runtime::shutdown();
    std::error_code ec;
    fs::remove_all(g_workDir, ec);
    return 0;
}
