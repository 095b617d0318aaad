// One frame of the retained renderer with 500 mixed nodes at 1280x720 offscreen: 50 texts,
// 100 images, one full-screen snapshot with a Gaussian blur, and shapes, lines and sprites.
// Reports milliseconds per frame, draw calls, and that a still frame does no rasterising or
// uploading.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/display/Text.h"
#include "platform/storage/Storage.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// What a benchmark must keep hold of once the nodes are built: the snapshot, to invalidate it
// before a frame, and the root, to take everything off the stage at the end.
struct Scene {
    std::shared_ptr<Group> root;
    std::shared_ptr<SnapshotNode> snapshot;
    // Raised only by place(), so the groups are not counted. With every picture, text and sprite
    // loaded it comes to 500: the snapshot and its 174 inner nodes, then 325 over it.
    int nodes = 0;
};

// Empty until startRuntime() has picked a folder, which is how main() knows whether there is one
// to remove.
std::string g_workDir;

// The benchmark library may call a benchmark function several times while it settles on an
// iteration count, so later calls find the runtime up and return at once. The process id in the
// folder name keeps runs going on at the same time apart.
bool startRuntime() {
    if (Runtime::isInitialised()) return true;
    g_workDir =
        (fs::temp_directory_path() / ("lidomere-render-bench-" + std::to_string(::getpid()))).string();
    fs::create_directories(g_workDir + "/res/fonts");
    fs::create_directories(g_workDir + "/documents");
    std::error_code ec;
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", g_workDir + "/res/fonts/sans.ttf",
                  fs::copy_options::overwrite_existing, ec);
    Options options;
    options.headless = true;
    options.audio = false;
    options.seed = 1;
    options.windowWidth = 1280;
    options.windowHeight = 720;
    options.resourceDir = g_workDir + "/res";
    options.documentsDir = g_workDir + "/documents";
    std::string error;
    if (!Runtime::init(options, &error)) {
        std::fprintf(stderr, "render bench: %s\n", error.c_str());
        return false;
    }
    // 1280/569 and 720/320 are both about 2.25, so the content area has the window's shape. The
    // positions in buildScene() are in these units.
    Window::setContentSize(569, 320);
    return true;
}

// Small pictures made with the renderer itself, saved where images are loaded from.
void makeImages() {
    const Colour colours[] = {
        {0.9f, 0.3f, 0.3f, 1}, {0.3f, 0.8f, 0.4f, 1}, {0.3f, 0.5f, 0.9f, 1}, {0.9f, 0.8f, 0.2f, 1}};
    // Writes image0.png to image3.png, which buildScene() picks from with i % 4, so this has to
    // run before it.
    for (int i = 0; i < 4; ++i) {
        auto g = Group::create();
        auto back = RectNode::create(32, 32, 6);
        back->setFillColour(colours[i]);
        g->insert(back);
        auto dot = CircleNode::create(8 + static_cast<float>(i));
        dot->setFillColour({1, 1, 1, 0.8f});
        g->insert(dot);
        g->x = 100;
        g->y = 100;
        Capture::SaveOptions o;
        o.transparentBackground = true;
        Capture::save(g, "bench/image" + std::to_string(i) + ".png", Directory::Temporary, o);
    }
    auto sheet = Group::create();
    auto extent = RectNode::create(96, 24);  // fixes the sheet's size: four 24-unit frames
    // Centres the 96-unit strip on its four circles: it runs from -12 to 84, and the circles at 0,
    // 24, 48 and 72 each sit in the middle of a 24-unit frame.
    extent->x = 36;
    extent->fill = Paint::none();
    sheet->insert(extent);
    for (int i = 0; i < 4; ++i) {
        auto c = CircleNode::create(10);
        c->x = 24.0f * static_cast<float>(i);
        c->setFillColour(colours[i]);
        sheet->insert(c);
    }
    sheet->x = 100;
    sheet->y = 100;
    Capture::SaveOptions o;
    o.transparentBackground = true;
    // Cancels the content scale so that one unit becomes one pixel, matching the 24 by 24 frames
    // that buildScene() asks of the sheet.
    o.scale = 1 / Window::contentScale();
    Capture::save(sheet, "bench/sheet.png", Directory::Temporary, o);
}

// Returns the node under its own type, so the caller can go on to set fills or strokes. The node
// is dereferenced at once and must not be null, hence the checks in the image, text and sprite
// loops before they call this.
template <typename T>
std::shared_ptr<T> place(const std::shared_ptr<Group>& parent, std::shared_ptr<T> n, float x, float y,
                         int& count) {
    n->x = x;
    n->y = y;
    parent->insert(n);
    ++count;
    return n;
}

// Ten points 36 degrees apart, the odd ones pulled in to 0.45 of the radius, which gives five
// tips. With r = 8, point 0 is (8, 0) and point 1 lies 3.6 from the centre, at about (2.9, 2.1).
std::vector<Point> star(float r) {
    std::vector<Point> v;
    for (int i = 0; i < 10; ++i) {
        float a = static_cast<float>(i) * 3.14159265f / 5;
        float k = i % 2 ? 0.45f : 1.0f;
        v.push_back({std::cos(a) * r * k, std::sin(a) * r * k});
    }
    return v;
}

// Needs a started runtime and the files from makeImages(). The new root goes straight onto the
// stage, so the caller must remove it, or the next scene would be drawn together with this one.
Scene buildScene(bool blur) {
    Scene s;
    s.root = Group::create();
    Stage::root()->insert(s.root);
    float vw = Window::visibleContentWidth(), vh = Window::visibleContentHeight();
    float cx = Window::contentCentreX(), cy = Window::contentCentreY();

    // The scene: a full-screen snapshot redrawn every frame, blurred as behind a menu.
    s.snapshot = place(s.root, SnapshotNode::create(vw, vh), cx, cy, s.nodes);
    s.snapshot->clearColour = {0.1f, 0.12f, 0.15f, 1};
    if (blur) s.snapshot->setEffect("filter.blurGaussian");
    for (const char* p : {"horizontal.blurSize", "vertical.blurSize"}) s.snapshot->setEffectParam(p, 10);
    for (const char* p : {"horizontal.sigma", "vertical.sigma"}) s.snapshot->setEffectParam(p, 70);
    auto inner = s.snapshot->group();
    // Positions inside the snapshot count from its centre, so -vw / 2 is the left edge. The grid
    // has 20 columns and 5 rows: i = 45 falls in column 5, row 2, which is 150 from the left edge
    // and 80 from the top.
    for (int i = 0; i < 100; ++i) {
        auto r = place(inner, RectNode::create(20, 12, i % 3 ? 0.0f : 4.0f),
                       -vw / 2 + 10 + static_cast<float>(i % 20) * 28,
                       -vh / 2 + 20 + static_cast<float>(i / 20) * 30, s.nodes);
        r->setFillColour({0.2f + 0.006f * static_cast<float>(i), 0.4f, 0.6f, 1});
    }
    for (int i = 0; i < 50; ++i) {
        auto c = place(inner, CircleNode::create(6), -vw / 2 + 14 + static_cast<float>(i % 25) * 22,
                       40 + static_cast<float>(i / 25) * 20, s.nodes);
        c->setFillColour({0.9f, 0.6f, 0.2f, 1});
        c->strokeWidth = 1;
    }
    for (int i = 0; i < 24; ++i)
        place(inner, PolygonNode::create(star(8)), -vw / 2 + 16 + static_cast<float>(i) * 23, 100, s.nodes);

    // Over it: the interface.
    for (int i = 0; i < 100; ++i) {
        auto img = ImageNode::create("bench/image" + std::to_string(i % 4) + ".png", Directory::Temporary);
        // A picture that fails to load is left out and not counted, so the reported node count
        // drops below 500.
        if (!img) continue;
        place(s.root, img, 10 + static_cast<float>(i % 25) * 22, 20 + static_cast<float>(i / 25) * 22,
              s.nodes);
        img->rotation = static_cast<float>(i % 7) * 5;
        img->alpha = 0.9f;
    }
    for (int i = 0; i < 50; ++i) {
        // Every text is different because of its number. Sizes cycle through 8, 10, 12 and 14, and
        // every fifth label is long and gets a width of 90: i = 10 has size 12 and wraps, i = 7
        // has size 14 and width 0.
        TextNode::Params p;
        p.text = "Label " + std::to_string(i) + (i % 5 == 0 ? " with a longer line that wraps" : "");
        p.font = "fonts/sans.ttf";
        p.fontSize = 8 + static_cast<float>(i % 4) * 2;
        p.width = i % 5 == 0 ? 90.0f : 0.0f;
        auto t = TextNode::create(p);
        if (!t) continue;
        place(s.root, t, 40 + static_cast<float>(i % 10) * 52, 130 + static_cast<float>(i / 10) * 24,
              s.nodes);
    }
    for (int i = 0; i < 60; ++i) {
        auto r = place(s.root, RectNode::create(14, 8, 2), 10 + static_cast<float>(i % 30) * 18,
                       260 + static_cast<float>(i / 30) * 12, s.nodes);
        r->fill = Paint::gradient({1, 1, 1, 1}, {0.3f, 0.3f, 0.8f, 1});
    }
    for (int i = 0; i < 40; ++i)
        place(s.root, CircleNode::create(4), 10 + static_cast<float>(i) * 13, 290, s.nodes);
    for (int i = 0; i < 25; ++i) {
        auto l = place(s.root, LineNode::create({{0, 0}, {8, 6}, {16, 0}}), 10 + static_cast<float>(i) * 21,
                       300, s.nodes);
        l->strokeWidth = 2;
        l->strokeColour = {1, 1, 1, 1};
    }
    for (int i = 0; i < 25; ++i)
        place(s.root, PolygonNode::create(star(5)), 10 + static_cast<float>(i) * 21, 310, s.nodes);
    // Rows of 12, 12 and 1. They are 6 units apart while a frame is 24 high, so the rows overlap.
    for (int i = 0; i < 25; ++i) {
        auto sp = SpriteNode::create("bench/sheet.png", 24, 24, 4, Directory::Temporary);
        if (!sp) continue;
        sp->setFrame(i % 4);
        place(s.root, sp, 300 + static_cast<float>(i % 12) * 22, 300 + static_cast<float>(i / 12) * 6,
              s.nodes);
    }
    return s;
}

// The draw figures describe the latest frame alone, so this is called after the timed loop, with
// no other frame in between.
void report(benchmark::State& state, const Scene& scene) {
    auto stats = Stage::lastFrameStats();
    state.counters["nodes"] = scene.nodes;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["nodes_drawn"] = stats.nodesDrawn;
    state.counters["text_rasterisations"] = stats.textRasterisations;
    state.counters["texture_uploads"] = stats.textureUploads;
}

// A frame as the game draws it: the scene's snapshot is re-rendered every frame. The argument
// says whether the snapshot is blurred (as behind the menu), so the blur's share shows.
void BM_Frame500Nodes(benchmark::State& state) {
    if (!startRuntime()) {
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return is needed.
        state.SkipWithError("no headless runtime");
        return;
    }
    makeImages();
    Scene scene = buildScene(state.range(0) != 0);
    Runtime::step();  // first frame: rasterise and upload once
    for (auto _ : state) {
        // Without this the snapshot could keep its finished picture, and the loop would time a
        // still frame instead.
        scene.snapshot->invalidate();
        Runtime::step();
        glFinish();  // count the GPU's work, not only the queueing
    }
    report(state, scene);
    scene.root->removeSelf();
}
BENCHMARK(BM_Frame500Nodes)->ArgName("blur")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Nothing changes: the frame must not touch text or textures again.
void BM_StillFrame500Nodes(benchmark::State& state) {
    if (!startRuntime()) {
        state.SkipWithError("no headless runtime");
        return;
    }
    makeImages();
    Scene scene = buildScene(true);
    // These frames take the first-use work before counting starts; whatever was left over would
    // enter the sums below and fail the run.
    Runtime::step();
    Runtime::step();
    int rasterised = 0, uploaded = 0;
    for (auto _ : state) {
        Runtime::step();
        glFinish();
        // Added up after each step because the statistics cover one frame: a single upload in the
        // middle of the run would not show in the last frame's figures.
        rasterised += Stage::lastFrameStats().textRasterisations;
        uploaded += Stage::lastFrameStats().textureUploads;
    }
    report(state, scene);
    // Replaces the last-frame values set by report() with the totals over all timed frames.
    state.counters["text_rasterisations"] = rasterised;
    state.counters["texture_uploads"] = uploaded;
    if (rasterised != 0 || uploaded != 0)
        state.SkipWithError("a still frame rasterised text or uploaded a texture");
    scene.root->removeSelf();
}
BENCHMARK(BM_StillFrame500Nodes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The runtime goes down before its resource and documents folders are deleted. It may never
    // have started, for instance when a filter selects no benchmark.
    if (Runtime::isInitialised()) Runtime::shutdown();
    if (!g_workDir.empty()) {
        std::error_code ec;
        // The folder is set even if the runtime failed to start, so it is removed then too. The
        // error code form keeps a failed removal from throwing.
        fs::remove_all(g_workDir, ec);
    }
    return 0;
}
