// The camera's cost on the main thread and the filters' cost per frame, at 1280x720 offscreen
// with the game's own art (the build's resource tree):
// - takePhoto in chapter 1's main room: what the frame that takes the photo pays (drawing the
//   layer, reading it back, starting the print and the flash); the JPEG's encoding and writing
//   in the background is reported beside it as a counter.
// - one whole frame of that room, for scale;
// - opening the album over 50 photos, and one frame of the notes editor while a long stroke
//   is being drawn;
// - one frame with a full-screen picture, plainly and with each of the game's filters, so the
//   filters' share is the difference from the plain quad measured in the same run.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <vector>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/core/Background.h"
#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/input/Input.h"
#include "platform/display/Image.h"
#include "platform/storage/Storage.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Camera.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/ui/Photo.h"
#include "vantor/ui/PhotoAlbumView.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Keyboard.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/shaders/Filters.h"

namespace fs = std::filesystem;

namespace {

std::string g_documents;

bool startRuntime() {
    if (platform::Runtime::isInitialised()) return true;
    const fs::path resources = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "res";
    g_documents = (fs::temp_directory_path() / ("lidomere-camera-bench-" + std::to_string(::getpid()))).string();
    fs::create_directories(g_documents);
    platform::Options options;
    options.headless = true;
    options.audio = false;
    options.seed = 1;
    options.windowWidth = 1280;
    options.windowHeight = 720;
    options.resourceDir = resources.string();
    options.documentsDir = g_documents;
    std::string error;
    if (!platform::Runtime::init(options, &error)) {
        std::fprintf(stderr, "camera bench: %s\n", error.c_str());
        return false;
    }
    // Offscreen frames are drawn only when asked; these benchmarks measure drawing.
    platform::Runtime::setHeadlessFrameDrawing(true);
    vantor::Vantor::configure(60);
    return true;
}

// A background picture of the game, stretched over the visible screen.
std::shared_ptr<platform::ImageNode> fullScreenPicture() {
    auto image = platform::ImageNode::create("game/scenes/chapter1/back.jpg", platform::Window::visibleContentWidth(),
                                             platform::Window::visibleContentHeight());
    if (!image) return nullptr;
    image->x = platform::Window::visibleOriginX() + platform::Window::visibleContentWidth() / 2;
    image->y = platform::Window::visibleOriginY() + platform::Window::visibleContentHeight() / 2;
    platform::Stage::root()->insert(image);
    return image;
}

// Argument: 0 no filter, 1 photo, 2 crt, 3 tv.
void BM_FullScreenFrame(benchmark::State& state) {
    if (!startRuntime()) {
        state.SkipWithError("no headless runtime");
        return;
    }
    const vantor::FilterDefinition* filters[] = {nullptr, &vantor::Filters::photo(), &vantor::Filters::crt(),
                                                 &vantor::Filters::tv()};
    const auto* filter = filters[state.range(0)];
    auto image = fullScreenPicture();
    if (!image) {
        state.SkipWithError("no chapter 1 background in the resource tree (build the game first)");
        return;
    }
    if (filter) {
        vantor::Filters::define(*filter);
        image->setEffect(filter->name);
    }
    state.SetLabel(filter ? filter->name : "plain quad");
    platform::Runtime::step();  // upload and compile once
    glFinish();
    const float x = image->x;
    bool odd = false;
    for (auto _ : state) {
        // Moved by a hair each time: a still picture would be a repeated frame that draws nothing.
        odd = !odd;
        image->x = x + (odd ? 0.0f : 0.001f);
        platform::Runtime::step();
        glFinish();  // the GPU's work, not only its queueing
    }
    image->x = x;
    state.counters["draw_calls"] = platform::Stage::lastFrameStats().drawCalls;
    image->removeSelf();
}
BENCHMARK(BM_FullScreenFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The scene manager with chapter 1's main room and the camera, ticked by the real frame loop.
class Game {
public:
    Game() {
        vantor::EventBus::clear();
        vantor::Vantor::resetInstance();
        auto& app = vantor::Vantor::instance();
        app.Device = std::make_unique<vantor::Device>();
        app.Mouse = std::make_unique<vantor::Mouse>();
        app.Keyboard = std::make_unique<vantor::Keyboard>();
        app.SceneManager = std::make_unique<vantor::SceneManager>();
        app.Camera = std::make_unique<vantor::Camera>();
        app.PhotoAlbum = std::make_unique<vantor::PhotoAlbum>();
        app.SceneManager->postInit();
        app.Mouse->postInit();
        app.Camera->postInit();
        app.PhotoAlbum->postInit();
        _tick = platform::Runtime::addFrameListener([] { vantor::Vantor::instance().update(); });
        app.SceneManager->goToScene("chapter1", true);
        for (int i = 0; i < 5; ++i) platform::Runtime::step();
    }
    ~Game() {
        platform::Background::finishAll();
        platform::Runtime::removeFrameListener(_tick);
        vantor::Vantor::instance().destroy();
        vantor::Vantor::resetInstance();
    }
    static vantor::Camera& camera() { return *vantor::Vantor::instance().Camera; }
    static vantor::PhotoAlbum& album() { return *vantor::Vantor::instance().PhotoAlbum; }
    // `n` photo records, each a copy of one real capture.
    static void havePhotos(int n) {
        camera().takePhoto();
        platform::Background::finishAll();
        while (camera().isBusy()) platform::Runtime::step();
        const std::string first = camera().getPhotos()[0].filename;
        vantor::Json list = vantor::Json::array();
        for (int i = 1; i <= n; ++i) {
            const std::string name = vantor::PhotoRecord::filenameFor(1000 + i);
            fs::copy_file(g_documents + "/" + first, g_documents + "/" + name, fs::copy_options::overwrite_existing);
            list.push_back(vantor::PhotoRecord{1000 + i, name, "chapter1"}.toJson());
        }
        camera().import(list);
    }

private:
    platform::FrameListenerId _tick = 0;
};

void BM_TakePhotoMainThread(benchmark::State& state) {
    if (!startRuntime()) {
        state.SkipWithError("no headless runtime");
        return;
    }
    Game game;
    double backgroundMs = 0;
    int photos = 0;
    for (auto _ : state) {
        Game::camera().takePhoto();
        glFinish();
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        platform::Background::finishAll();  // the encoding and writing the worker does meanwhile
        backgroundMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++photos;
        // Past the flash, so the next call takes a photo again.
        while (Game::camera().isBusy()) platform::Runtime::step();
        state.ResumeTiming();
    }
    state.counters["photos"] = Game::camera().countPhotos();
    state.counters["background_write_ms"] = photos ? backgroundMs / photos : 0;
    if (Game::camera().countPhotos() != photos) state.SkipWithError("a photo was not written");
}
BENCHMARK(BM_TakePhotoMainThread)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

// Main-thread wall and CPU time of one frame (Runtime::step, which also waits for the frame
// before it, as a window's swap would), with the background work not waited for.
struct FrameCost {
    double wallMs = 0, cpuMs = 0;
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Frames after the one measured come at 60 fps, as in a window, so that "frames until" counts
// what a player would see.
FrameCost timedStep() {
    const double cpu = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    platform::Runtime::step();
    const auto end = std::chrono::steady_clock::now();
    const FrameCost cost{std::chrono::duration<double, std::milli>(end - start).count(), threadCpuMs() - cpu};
    std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
    return cost;
}

// The reference for the frames below: one full-screen picture moved by a hair each frame (so
// each is really drawn), timed the same way, nothing else on the stage.
FrameCost quadFrame(int frames) {
    auto& root = platform::Stage::root();
    std::vector<std::shared_ptr<platform::Node>> others = root->children();
    root->removeAll();
    FrameCost total;
    if (auto quad = fullScreenPicture()) {
        const float x = quad->x;
        for (int i = 0; i < frames + 5; ++i) {
            quad->x = x + (i % 2 ? 0.001f : 0.0f);
            const FrameCost c = timedStep();
            if (i < 5) continue;  // upload and warm-up
            total.wallMs += c.wallMs / frames;
            total.cpuMs += c.cpuMs / frames;
        }
        quad->removeSelf();
    }
    for (const auto& node : others) root->insert(node);
    return total;
}

// The frame in which the player presses space, and every frame after it until the photo's
// record exists, in chapter 1's main room. Argument 0: pixels read back synchronously (the
// capture waits for the drawing); 1: through a pixel buffer read frames later.
void BM_PhotoFrames(benchmark::State& state) {
    if (!startRuntime()) {
        state.SkipWithError("no headless runtime");
        return;
    }
    const bool buffered = state.range(0) == 1;
    state.SetLabel(buffered ? "pixel buffer" : "synchronous read-back");
    platform::Capture::setBufferedReadback(buffered);
    platform::Runtime::setHeadlessBackgroundWaits(false);
    Game game;
    bool armed = false;
    const auto press = platform::Runtime::addFrameListener([&armed] {
        if (!armed) return;
        armed = false;
        Game::camera().takePhoto();
    });
    const FrameCost quad = quadFrame(60);
    double pressCpu = 0, afterWallMax = 0, afterCpuMax = 0, afterWall = 0, afterFrames = 0;
    int taken = 0;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) timedStep();
        const int before = Game::camera().countPhotos();
        armed = true;
        const FrameCost p = timedStep();
        state.SetIterationTime(p.wallMs / 1e3);
        pressCpu += p.cpuMs;
        int frames = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Game::camera().countPhotos() == before && std::chrono::steady_clock::now() < giveUp) {
            const FrameCost c = timedStep();
            ++frames;
            afterWallMax = std::max(afterWallMax, c.wallMs);
            afterCpuMax = std::max(afterCpuMax, c.cpuMs);
            afterWall += c.wallMs;
        }
        afterFrames += frames;
        taken += Game::camera().countPhotos() > before;
        while (Game::camera().isBusy()) platform::Runtime::step();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["quad_wall_ms"] = quad.wallMs;
    state.counters["quad_cpu_ms"] = quad.cpuMs;
    state.counters["press_cpu_ms"] = pressCpu / n;
    state.counters["frames_to_record"] = afterFrames / n;
    state.counters["after_wall_mean_ms"] = afterFrames > 0 ? afterWall / afterFrames : 0;
    state.counters["after_wall_max_ms"] = afterWallMax;
    state.counters["after_cpu_max_ms"] = afterCpuMax;
    platform::Runtime::removeFrameListener(press);
    platform::Runtime::setHeadlessBackgroundWaits(true);
    platform::Capture::setBufferedReadback(true);
    if (taken != state.iterations()) state.SkipWithError("a photo was not written");
}
BENCHMARK(BM_PhotoFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace

namespace {

// One whole frame of the same room (update and render), for scale.
void BM_GameFrame(benchmark::State& state) {
    if (!startRuntime()) {
        state.SkipWithError("no headless runtime");
        return;
    }
    Game game;
    for (auto _ : state) {
        platform::Runtime::step();
        glFinish();
    }
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

namespace {

// Opening the album over 50 photos: only the page shown loads its pictures.
void BM_OpenAlbumOf50(benchmark::State& state) {
    if (!startRuntime()) {
        state.SkipWithError("no headless runtime");
        return;
    }
    Game game;
    Game::havePhotos(50);
    int loaded = 0;
    for (auto _ : state) {
        Game::album().open();
        platform::Runtime::step();
        glFinish();
        state.PauseTiming();
        loaded = 0;
        for (const auto& slot : vantor::PhotoAlbumView::of(Game::album())->slots()) loaded += slot->image() != nullptr;
        Game::album().close();
        for (int i = 0; i < 10; ++i) platform::Runtime::step();
        state.ResumeTiming();
    }
    state.counters["photos"] = Game::camera().countPhotos();
    state.counters["pictures_loaded"] = loaded;
    state.counters["slots"] = static_cast<double>(vantor::PhotoAlbumView::of(Game::album())->slots().size());
}
BENCHMARK(BM_OpenAlbumOf50)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The frame that opens the album over 50 photos (argument 0) or turns its page (1), and every
// frame after it until each slot shows its picture, timed as BM_PhotoFrames times its frames,
// with the same full-screen picture for reference.
void BM_AlbumFrames(benchmark::State& state) {
    if (!startRuntime()) {
        state.SkipWithError("no headless runtime");
        return;
    }
    const bool turning = state.range(0) == 1;
    state.SetLabel(turning ? "turn a page" : "open");
    Game game;
    Game::havePhotos(50);
    platform::Runtime::setHeadlessBackgroundWaits(false);
    const FrameCost quad = quadFrame(60);
    auto& view = *vantor::PhotoAlbumView::of(Game::album());
    auto allShown = [&view] {
        for (const auto& slot : view.slots())
            if (slot->record() && !slot->image()) return false;
        return true;
    };
    double cpu = 0, afterWallMax = 0, afterCpuMax = 0, afterFrames = 0, shownWall = 0, shownCpu = 0;
    bool complete = true;
    for (auto _ : state) {
        if (turning) {
            Game::album().open();
            while (!allShown()) platform::Runtime::step();
            for (int i = 0; i < 10; ++i) timedStep();
        }
        // A page whose pictures are not loaded yet: the one after the page last shown.
        if (!turning) view.nextPage();
        FrameCost first;
        {
            const double c0 = threadCpuMs();
            const auto start = std::chrono::steady_clock::now();
            turning ? view.nextPage() : Game::album().open();
            platform::Runtime::step();
            first = {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
                     threadCpuMs() - c0};
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        }
        state.SetIterationTime(first.wallMs / 1e3);
        cpu += first.cpuMs;
        int frames = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!allShown() && std::chrono::steady_clock::now() < giveUp) {
            const FrameCost c = timedStep();
            ++frames;
            afterWallMax = std::max(afterWallMax, c.wallMs);
            afterCpuMax = std::max(afterCpuMax, c.cpuMs);
        }
        complete = complete && allShown();
        afterFrames += frames;
        for (int i = 0; i < 5; ++i) {
            const FrameCost c = timedStep();
            shownWall += c.wallMs / 5;
            shownCpu += c.cpuMs / 5;
        }
        Game::album().close();
        for (int i = 0; i < 10; ++i) platform::Runtime::step();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["quad_wall_ms"] = quad.wallMs;
    state.counters["quad_cpu_ms"] = quad.cpuMs;
    state.counters["first_cpu_ms"] = cpu / n;
    state.counters["frames_to_pictures"] = afterFrames / n;
    // A frame of the open page once every picture shows, for comparison.
    state.counters["shown_wall_ms"] = shownWall / n;
    state.counters["shown_cpu_ms"] = shownCpu / n;
    state.counters["after_wall_max_ms"] = afterWallMax;
    state.counters["after_cpu_max_ms"] = afterCpuMax;
    platform::Runtime::setHeadlessBackgroundWaits(true);
    if (!complete) state.SkipWithError("a picture never showed");
}
BENCHMARK(BM_AlbumFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

// One frame of the notes editor while a stroke of `points` points is being drawn: each frame
// adds one point; what was drawn before is not drawn again differently.
void BM_EditorStrokeFrame(benchmark::State& state) {
    if (!startRuntime()) {
        state.SkipWithError("no headless runtime");
        return;
    }
    Game game;
    Game::havePhotos(1);
    Game::album().open();
    vantor::Photo& photo = *vantor::PhotoAlbumView::of(Game::album())->slots()[0];
    photo.openInEditor();
    for (int i = 0; i < 12; ++i) platform::Runtime::step();
    auto pointer = [](float x, float y, bool down) {
        platform::MouseEvent e;
        e.x = x + platform::Window::contentCentreX();
        e.y = y + platform::Window::contentCentreY();
        e.primary = down;
        platform::Input::injectMouse(e);
    };
    const int points = static_cast<int>(state.range(0));
    auto at = [](int i) { return platform::Point{-200 + static_cast<float>(i % 400), -100 + 60 * std::sin(i * 0.05f)}; };
    pointer(at(0).x, at(0).y, false);
    platform::Runtime::step();
    pointer(at(0).x, at(0).y, true);
    for (int i = 1; i <= points; ++i) {
        pointer(at(i).x, at(i).y, true);
        platform::Runtime::step();
    }
    int i = points;
    for (auto _ : state) {
        ++i;
        pointer(at(i).x, at(i).y, true);
        platform::Runtime::step();
        glFinish();
    }
    state.counters["stroke_points"] = static_cast<double>(photo.strokePoints());
    pointer(at(i).x, at(i).y, false);
    platform::Runtime::step();
    platform::Runtime::step();
}
BENCHMARK(BM_EditorStrokeFrame)->Arg(0)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(120)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (platform::Runtime::isInitialised()) platform::Runtime::shutdown();
    std::error_code ec;
    if (!g_documents.empty()) fs::remove_all(g_documents, ec);
    return 0;
}
