// A save follows every flag set, item change and scene change, so its cost is paid many times a
// minute: 500 flags, 50 photos and a full inventory, as late in the game. The frame pays for
// storing the exports into the document; the encoding and the write run on the worker.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Background.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/Settings.h"
#include "vantor/lib/Utils.h"

namespace {

using vantor::Json;

// The documents folder: $LIDOMERE_BENCH_DOCUMENTS, else a fresh folder beside the build.
std::string documentsFolder() {
    if (const char* dir = std::getenv("LIDOMERE_BENCH_DOCUMENTS")) return dir;
    auto dir = std::filesystem::current_path() / ("save-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

Json lateGameDocument() {
    Json camera = Json::array();
    Json album = Json::object();
    for (int i = 0; i < 50; ++i) {
        const long long time = 1700000000LL + i * 37;
        const std::string file = "camera/photos/" + std::to_string(time) + ".jpg";
        camera.push_back({{"time", time}, {"filename", file}, {"scene", "chapter3/corridor/keypadRight"}});
        album[file] = Json::array({"camera/notes/" + std::to_string(time) + "-1.png"});
    }
    Json history = Json::array();
    Json visited = Json::object();
    for (int i = 0; i < 120; ++i) {
        const std::string scene = "chapter" + std::to_string(i % 6 + 1) + "/room" + std::to_string(i);
        if (i < 25) history.push_back(scene);
        visited[scene] = true;
    }
    return {{"frames", 1234567},
            {"camera", camera},
            {"photoAlbum", album},
            {"scene", {{"sceneHistory", history}, {"current", "chapter6/room119"}, {"visited", visited}}}};
}

// The managers of a late game, over a fresh documents folder.
std::string setUpLateGame() {
    const std::string folder = documentsFolder();
    platform::Storage::setDirectory(platform::Directory::Documents, folder);
    auto& app = vantor::Vantor::instance();
    app.SaveManager = std::make_unique<vantor::SaveManager>();
    app.Flags = std::make_unique<vantor::Flags>();
    app.Settings = std::make_unique<vantor::Settings>();
    app.Puzzles = std::make_unique<vantor::Puzzles>();
    app.Inventory = std::make_unique<vantor::Inventory>();
    // The parts no manager here writes; loading first, as the imports below would be undone.
    app.SaveManager->load(lateGameDocument());

    Json flags = Json::object();
    for (int i = 0; i < 500; ++i) {
        const std::string name = "chapter" + std::to_string(i % 6 + 1) + "-flag" + std::to_string(i);
        // A mix of the values the scripts store: booleans, numbers, codes and small objects.
        switch (i % 4) {
            case 0:
                flags[name] = true;
                break;
            case 1:
                flags[name] = i;
                break;
            case 2:
                flags[name] = Json::array({i % 10, (i + 3) % 10, (i + 7) % 10});
                break;
            default:
                flags[name] = {{"seen", true}, {"count", i}};
                break;
        }
    }
    app.Flags->import(flags);
    Json solved = Json::object();
    for (int i = 0; i < 60; ++i) solved["puzzle" + std::to_string(i)] = 1;
    app.Puzzles->import(solved);
    // Every icon of the sheet's 20 frames several times over: the whole item list of the game.
    Json collected = Json::object(), held = Json::object(), dropped = Json::object();
    for (int i = 0; i < 60; ++i) {
        const std::string id = "item" + std::to_string(i);
        collected[id] = true;
        held[id] = i % 3 != 0;
        if (i % 3 == 0) dropped[id] = true;
    }
    app.Inventory->import(Json{{"collected", collected}, {"held", held}, {"dropped", dropped}});
    app.Settings->import(Json{{"volume-music", 0.6}, {"display-fullscreen", true}});
    return folder;
}

void tearDown(const std::string& folder) {
    vantor::Vantor::resetInstance();
    platform::Background::shutdown();
    if (!std::getenv("LIDOMERE_BENCH_DOCUMENTS")) std::filesystem::remove_all(folder);
}

// A whole save done on the spot (as when the game quits): exports, encoding and the write.
void BM_Save(benchmark::State& state) {
    const std::string folder = setUpLateGame();
    auto& saves = *vantor::Vantor::instance().SaveManager;
    for (auto _ : state) {
        saves.save();
        if (!saves.flush()) state.SkipWithError("the save file could not be written");
    }
    auto text = platform::Storage::read(vantor::SaveManager::kSaveFile, platform::Directory::Documents);
    state.counters["fileBytes"] = text ? static_cast<double>(text->size()) : 0;
    tearDown(folder);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

// As in play: one flag changes and asks for a save (a code digit entered, a switch flipped),
// and the frame ends, handing the save to the worker. What the main thread pays; the worker's
// write is waited for outside the timing.
void BM_SaveAfterFlagSet(benchmark::State& state) {
    const std::string folder = setUpLateGame();
    auto& app = vantor::Vantor::instance();
    int digit = 0;
    for (auto _ : state) {
        app.Flags->set("chapter3-flag2", Json::array({digit % 10, 3, 7}));
        ++digit;
        app.SaveManager->save();
        app.SaveManager->endFrame();
        state.PauseTiming();
        platform::Background::finishAll();
        state.ResumeTiming();
    }
    if (!app.SaveManager->flush()) state.SkipWithError("the save file could not be written");
    tearDown(folder);
}
BENCHMARK(BM_SaveAfterFlagSet)->Unit(benchmark::kMicrosecond);

// The two halves of a save: building and encoding the document, and putting it on disk.
void BM_SaveEncodeOnly(benchmark::State& state) {
    const std::string folder = setUpLateGame();
    auto& app = vantor::Vantor::instance();
    for (auto _ : state) {
        Json document = app.SaveManager->get();
        document["flags"] = app.Flags->exportData();
        document["inventory"] = app.Inventory->exportData();
        document["puzzles"] = app.Puzzles->exportData();
        benchmark::DoNotOptimize(vantor::Utils::jsonEncode(document));
    }
    tearDown(folder);
}
BENCHMARK(BM_SaveEncodeOnly)->Unit(benchmark::kMicrosecond);

void BM_SaveWriteOnly(benchmark::State& state) {
    const std::string folder = setUpLateGame();
    auto& saves = *vantor::Vantor::instance().SaveManager;
    saves.save();
    const std::string text = vantor::Utils::jsonEncode(saves.get());
    for (auto _ : state) {
        // As save() writes: a temporary file renamed over the save.
        if (!platform::Storage::write(vantor::SaveManager::kTempFile, platform::Directory::Documents, text) ||
            !platform::Storage::rename(vantor::SaveManager::kTempFile, vantor::SaveManager::kSaveFile,
                                       platform::Directory::Documents))
            state.SkipWithError("the save file could not be written");
    }
    tearDown(folder);
}
BENCHMARK(BM_SaveWriteOnly)->Unit(benchmark::kMicrosecond);

// The same write flushed to the disk before the rename, for comparison.
void BM_SaveWriteFlushed(benchmark::State& state) {
    const std::string folder = setUpLateGame();
    auto& saves = *vantor::Vantor::instance().SaveManager;
    saves.save();
    const std::string text = vantor::Utils::jsonEncode(saves.get());
    for (auto _ : state) {
        if (!platform::Storage::writeAtomically(vantor::SaveManager::kSaveFile,
                                                platform::Directory::Documents, text))
            state.SkipWithError("the save file could not be written");
    }
    tearDown(folder);
}
BENCHMARK(BM_SaveWriteFlushed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
