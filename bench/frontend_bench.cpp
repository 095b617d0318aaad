// A frame with the menu layer open over the game, beside a frame that draws one full-screen
// image, in the same run at 1280x720 offscreen on the build's resources: the menu's cost in
// full-screen quads is the ratio of the two. Also the opening itself (the one blur of the
// still game) and a frame of play with the menu closed.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "platform/storage/Storage.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"

namespace fs = std::filesystem;

namespace {

std::string g_documents;

bool startGame() {
    if (platform::Runtime::isInitialised()) return true;
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    g_documents = (fs::temp_directory_path() / ("lidomere-frontend-bench-" + std::to_string(::getpid()))).string();
    fs::create_directories(g_documents);
    platform::Options options;
    options.headless = true;
    options.seed = 1;
    options.windowWidth = 1280;
    options.windowHeight = 720;
    options.resourceDir = (exe.parent_path().parent_path() / "res").string();
    options.documentsDir = g_documents;
    std::string error;
    if (!platform::Runtime::init(options, &error)) {
        std::fprintf(stderr, "frontend bench: %s\n", error.c_str());
        return false;
    }
    vantor::Vantor::configure(60);
    vantor::Vantor::instance().postInit();
    platform::Runtime::setHeadlessFrameDrawing(true);
    for (int i = 0; i < 3; ++i) platform::Runtime::step();
    return true;
}

vantor::Frontend& frontend() {
    return *vantor::Vantor::instance().Frontend;
}

void frame() {
    platform::Runtime::step();
    glFinish();  // the GPU's work, not only its queueing
}

void BM_FullScreenImage(benchmark::State& state) {
    if (!startGame()) return state.SkipWithError("no headless runtime");
    auto& root = platform::Stage::root();
    for (const auto& child : root->children()) child->isVisible = false;
    auto image = platform::ImageNode::create("game/frontend/images/mainMenu.jpg", platform::Window::visibleContentWidth(),
                                             platform::Window::visibleContentHeight());
    if (!image) return state.SkipWithError("no menu image");
    image->x = platform::Window::contentCentreX();
    image->y = platform::Window::contentCentreY();
    root->insert(image);
    frame();
    for (auto _ : state) frame();
    image->removeSelf();
    for (const auto& child : root->children()) child->isVisible = true;
}
BENCHMARK(BM_FullScreenImage)->Unit(benchmark::kMillisecond);

void BM_FrameWithTheMenuOpen(benchmark::State& state) {
    if (!startGame()) return state.SkipWithError("no headless runtime");
    frontend().showScreen("mainMenu");
    frame();
    for (auto _ : state) frame();
    state.counters["draw_calls"] = platform::Stage::lastFrameStats().drawCalls;
}
BENCHMARK(BM_FrameWithTheMenuOpen)->Unit(benchmark::kMillisecond);

void BM_FrameOfPlay(benchmark::State& state) {
    if (!startGame()) return state.SkipWithError("no headless runtime");
    frontend().close();
    frame();
    for (auto _ : state) frame();
    state.counters["draw_calls"] = platform::Stage::lastFrameStats().drawCalls;
    frontend().open();
}
BENCHMARK(BM_FrameOfPlay)->Unit(benchmark::kMillisecond);

// Opening: the still game is blurred once, then the first frame with the menu.
void BM_OpenTheMenu(benchmark::State& state) {
    if (!startGame()) return state.SkipWithError("no headless runtime");
    for (auto _ : state) {
        state.PauseTiming();
        frontend().close();
        frame();
        state.ResumeTiming();
        frontend().open();
        frame();
    }
}
BENCHMARK(BM_OpenTheMenu)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (platform::Runtime::isInitialised()) {
        vantor::Vantor::instance().destroy();
        vantor::Vantor::resetInstance();
        vantor::EventBus::clear();
        platform::Runtime::shutdown();
    }
    std::error_code ec;
    if (!g_documents.empty()) fs::remove_all(g_documents, ec);
    return 0;
}
