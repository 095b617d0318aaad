// Frame cost of the game itself, at 1280x720 offscreen, on the game's own scenes: the whole
// application started as the game starts it, ticked by the real frame loop. Every iteration
// waits for the GL driver to finish its work, so wall times are what the frame really costs.
//
// Absolute times on a software rasteriser swing with the machine's load; compare each figure
// with BM_FullScreenQuad of the same run (one full-screen textured picture drawn and finished).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <sys/resource.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Prefetch.h"
#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "platform/input/Input.h"
#include "platform/storage/Storage.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/frontend/Frontend.h"

namespace fs = std::filesystem;

namespace {

// A still scene of the game with several layers, and two scenes it links to.
constexpr const char* kStillScene = "chapter2";
constexpr const char* kLinkedScenes[] = {"chapter2/showers", "chapter2/lockers"};
// Scenes the still scene's hotspots lead to, for the frames of a change.
constexpr const char* kChangeTargets[] = {"chapter2/lockers", "chapter2/seatingArea"};
// 250 ms at 60 frames per second.
constexpr int kFadeFrames = 15;

std::string g_workDir;

// CPU time of every thread of the process so far (the GL driver's rasterising threads and the
// read-ahead workers with the main thread), in milliseconds.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The work done per frame, which a loaded machine stretches far less than the wall time.
void reportProcessCpu(benchmark::State& state, double cpuMs) {
    if (state.iterations() > 0)
        state.counters["allThreadsCpuMs"] = cpuMs / static_cast<double>(state.iterations());
}

std::string resourceDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path().parent_path() / "res").string();
}

bool start() {
    g_workDir = (fs::temp_directory_path() / ("lidomere-frame-bench-" + std::to_string(::getpid()))).string();
    fs::create_directories(g_workDir);
    platform::Options options;
    options.headless = true;
    options.audio = false;
    options.seed = 1;
    options.windowWidth = 1280;
    options.windowHeight = 720;
    options.resourceDir = resourceDir();
    options.documentsDir = g_workDir;
    std::string error;
    if (!platform::Runtime::init(options, &error)) {
        std::fprintf(stderr, "frame bench: %s\n", error.c_str());
        return false;
    }
    if (!platform::Storage::isFile(std::string("game/scenes/") + kStillScene + "/scene.json",
                                   platform::Directory::Resource)) {
        std::fprintf(stderr, "frame bench: no game content under %s\n", options.resourceDir.c_str());
        return false;
    }
    vantor::Vantor::configure(60);
    vantor::Vantor::instance().postInit();
    // The game starts on the main menu; the scene benchmarks play with it closed.
    if (auto& frontend = vantor::Vantor::instance().Frontend) frontend->close();
    platform::Runtime::setHeadlessFrameDrawing(true);
    return true;
}

void finishedStep() {
    platform::Runtime::step();
    glFinish();
}

vantor::SceneManager& scenes() { return *vantor::Vantor::instance().SceneManager; }

// Goes to `name` instantly and lets twelve seconds pass (drawing nothing), so its arrival
// remark and fades are over, then draws it once.
void settleOn(const std::string& name) {
    scenes().goToScene(name, true);
    platform::Runtime::setHeadlessFrameDrawing(false);
    for (int i = 0; i < 60 * 12; ++i) platform::Runtime::step();
    platform::Runtime::setHeadlessFrameDrawing(true);
    finishedStep();
}

// The reference: the window cleared and one full-screen picture (the still scene's background)
// drawn over it, nothing else on the stage.
void BM_FullScreenQuad(benchmark::State& state) {
    auto& root = platform::Stage::root();
    std::vector<std::shared_ptr<platform::Node>> game = root->children();
    root->removeAll();
    auto quad = platform::ImageNode::create(std::string("game/scenes/") + kStillScene + "/back.jpg",
                                            platform::Window::visibleContentWidth(),
                                            platform::Window::visibleContentHeight());
    if (!quad) {
        state.SkipWithError("no background picture");
    } else {
        quad->x = platform::Window::contentCentreX();
        quad->y = platform::Window::contentCentreY();
        root->insert(quad);
        bool odd = false;
        const double cpuStart = processCpuMs();
        for (auto _ : state) {
            // Moved by a hair each time: a real draw every iteration, never a repeated frame.
            odd = !odd;
            quad->x = platform::Window::contentCentreX() + (odd ? 0.0f : 0.001f);
            platform::Stage::render();
            glFinish();
        }
        reportProcessCpu(state, processCpuMs() - cpuStart);
        quad->removeSelf();
    }
    for (const auto& node : game) root->insert(node);
}
BENCHMARK(BM_FullScreenQuad)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// A frame of the game on a still scene: nothing moves, the pointer rests.
void BM_StillScene(benchmark::State& state) {
    settleOn(kStillScene);
    for (auto _ : state) finishedStep();
    state.counters["drawCalls"] = platform::Stage::lastFrameStats().drawCalls;
}
BENCHMARK(BM_StillScene)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// A frame of the game on a still scene while the pointer moves across it (the cursor follows).
void BM_StillScenePointerMoving(benchmark::State& state) {
    settleOn(kStillScene);
    float x = 20;
    for (auto _ : state) {
        x = x > 540 ? 20 : x + 3;
        platform::MouseEvent move;
        move.x = x;
        move.y = 160;
        platform::Input::injectMouse(move);
        finishedStep();
    }
    state.counters["drawCalls"] = platform::Stage::lastFrameStats().drawCalls;
    state.counters["snapshotsRedrawn"] = platform::Stage::lastFrameStats().snapshotsRedrawn;
}
BENCHMARK(BM_StillScenePointerMoving)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// A frame with the menu layer open over the blurred still scene: the pointer resting, and the
// pointer moving over the menu.
void BM_MenuOpen(benchmark::State& state) {
    settleOn(kStillScene);
    auto& app = vantor::Vantor::instance();
    app.Frontend->showScreen("mainMenu");
    for (int i = 0; i < 60; ++i) finishedStep();
    const bool moving = state.range(0) != 0;
    float x = 20;
    for (auto _ : state) {
        if (moving) {
            x = x > 540 ? 20 : x + 3;
            platform::MouseEvent move;
            move.x = x;
            move.y = 160;
            platform::Input::injectMouse(move);
        }
        finishedStep();
    }
    state.counters["menuOpen"] = app.Frontend->isOpen() ? 1 : 0;
    state.counters["drawCalls"] = platform::Stage::lastFrameStats().drawCalls;
    state.counters["snapshotsRedrawn"] = platform::Stage::lastFrameStats().snapshotsRedrawn;
    app.Frontend->close();
    for (int i = 0; i < 30; ++i) finishedStep();
}
BENCHMARK(BM_MenuOpen)->ArgName("pointerMoving")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Every frame of 250 ms cross-fades between the still scene and the scenes it links to; the
// change itself (building the new scene) is left out, its first frame is not.
void BM_CrossFade(benchmark::State& state) {
    settleOn(kStillScene);
    // Each scene once, so their pictures are loaded.
    for (const char* name : kLinkedScenes) settleOn(name);
    settleOn(kStillScene);
    int frame = 0, next = 0;
    bool away = true;
    double cpu = 0;
    for (auto _ : state) {
        if (frame == 0) {
            state.PauseTiming();
            scenes().goToScene(away ? kLinkedScenes[next] : kStillScene, false, true);
            if (!away) next = (next + 1) % 2;
            away = !away;
            state.ResumeTiming();
        }
        const double before = processCpuMs();
        finishedStep();
        cpu += processCpuMs() - before;
        frame = (frame + 1) % kFadeFrames;
    }
    reportProcessCpu(state, cpu);
    state.counters["scenesInLayer"] = static_cast<double>(scenes().sceneLayer()->numChildren());
    state.counters["snapshotsRedrawn"] = platform::Stage::lastFrameStats().snapshotsRedrawn;
}
BENCHMARK(BM_CrossFade)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The frame a tap changes scene in: building the new scene (its file, its pictures, its script)
// and drawing the first frame of the fade, with the pictures of the new scene not yet loaded
// (a first visit).
void BM_SceneChangeFirstVisit(benchmark::State& state) {
    settleOn(kStillScene);
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settleOn(kStillScene);
        // What was read ahead goes too: the pictures are decoded in the frame of the change.
        platform::Prefetch::finishAll();
        platform::ImageNode::purgeCache();
        state.ResumeTiming();
        scenes().goToScene(kChangeTargets[next], false, true);
        finishedStep();
        next = (next + 1) % 2;
    }
    state.counters["imageDecodes"] = platform::Stage::lastFrameStats().imageDecodes;
}
BENCHMARK(BM_SceneChangeFirstVisit)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The same first visit as a player makes it: the still scene has been on screen for a while,
// so the scenes it links to have been read ahead, and the frame of the change builds from memory.
void BM_SceneChangeReadAhead(benchmark::State& state) {
    settleOn(kStillScene);
    int next = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::ImageNode::purgeCache();
        settleOn(kStillScene);
        platform::Prefetch::finishAll();
        // A frame each for the uploads.
        for (int i = 0; i < 40; ++i) platform::Runtime::step();
        state.ResumeTiming();
        const double before = processCpuMs();
        scenes().goToScene(kChangeTargets[next], false, true);
        finishedStep();
        cpu += processCpuMs() - before;
        next = (next + 1) % 2;
    }
    reportProcessCpu(state, cpu);
    state.counters["imageDecodes"] = platform::Stage::lastFrameStats().imageDecodes;
    state.counters["textureUploads"] = platform::Stage::lastFrameStats().textureUploads;
    state.counters["drawCalls"] = platform::Stage::lastFrameStats().drawCalls;
    state.counters["snapshotsRedrawn"] = platform::Stage::lastFrameStats().snapshotsRedrawn;
    state.counters["screenPasses"] = platform::Stage::lastFrameStats().screenPasses;
}
BENCHMARK(BM_SceneChangeReadAhead)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!start()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vantor::Vantor::instance().destroy();
    vantor::Vantor::resetInstance();
    vantor::EventBus::clear();
    platform::Runtime::shutdown();
    std::error_code ec;
    fs::remove_all(g_workDir, ec);
    return 0;
}
