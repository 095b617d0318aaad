#include "vantor/game/GameWorld.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "platform/core/Background.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/Settings.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Keyboard.h"
#include "vantor/lib/input/Mouse.h"

namespace fs = std::filesystem;

namespace gametest {

const char* const kInventoryJson = R"({
  "items": {
    "token": { "name": "|brass token|", "frame": 1 },
    "torch": { "name": "|torch|", "prefix": "|my trusty|", "frame": 2 },
    "coin": { "name": "|coin|", "frame": 3 },
    "nameless": { "name": 7, "frame": 4 }
  },
  "initialItems": ["coin", "nothingLikeThis"],
  "sheets": [{ "path": "items.png", "frameWidth": 40, "frameHeight": 40, "numFrames": 20 }]
})";

const char* const kChaptersJson = R"([
  { "quote": "The water waits.", "author": "A. Keeper" },
  {},
  { "title": "The Deep End", "quote": "Mind the drop." },
  { "quote": "Out at last.", "author": "B. Keeper" }
])";

void GameWorld::SetUp() {
    resourceDir = testsupport::makeTempDir("game-resources");
    fs::copy(scenetest::fixtureResources(), resourceDir, fs::copy_options::recursive);
    // The chapter card's faces, as the asset build places them.
    fs::copy_file("/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf",
                  resourceDir + "/vantor/fonts/LTAfficherNeue-Display.otf",
                  fs::copy_options::overwrite_existing);
    fs::copy_file("/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Italic.otf",
                  resourceDir + "/vantor/fonts/LTAfficherNeue-Subhead.otf",
                  fs::copy_options::overwrite_existing);
    writeResource("game/data/inventory.json", kInventoryJson);
    writeResource("game/data/chapters.json", kChaptersJson);
    SceneWorld::SetUp();

    _previousSink = platform::setLogSink([this](const std::string& line) { console.push_back(line); });
    documents = testsupport::makeTempDir("game-documents");
    _previousDocuments = platform::Storage::directory(platform::Directory::Documents);
    platform::Storage::setDirectory(platform::Directory::Documents, documents);
}

void GameWorld::TearDown() {
    stopFullGame();
    SceneWorld::TearDown();
    platform::setLogSink(_previousSink);
    platform::Storage::setDirectory(platform::Directory::Documents, _previousDocuments);
    std::error_code ec;
    fs::remove_all(resourceDir, ec);
    fs::remove_all(documents, ec);
}

void GameWorld::startFullGame() {
    auto& app = vantor::Vantor::instance();
    app.Device = std::make_unique<vantor::Device>();
    app.Mouse = std::make_unique<vantor::Mouse>();
    app.Keyboard = std::make_unique<vantor::Keyboard>();
    app.SaveManager = std::make_unique<vantor::SaveManager>();
    app.Puzzles = std::make_unique<vantor::Puzzles>();
    app.SceneManager = std::make_unique<vantor::SceneManager>();
    app.Captions = std::make_unique<vantor::Captions>();
    app.Inventory = std::make_unique<vantor::Inventory>();
    app.Flags = std::make_unique<vantor::Flags>();
    app.Settings = std::make_unique<vantor::Settings>();
    app.Camera = std::make_unique<vantor::Camera>();
    app.PhotoAlbum = std::make_unique<vantor::PhotoAlbum>();
    app.Chapters = std::make_unique<vantor::Chapters>();

    app.SceneManager->postInit();
    app.Puzzles->postInit();
    app.SaveManager->postInit();
    app.Captions->postInit();
    app.Inventory->postInit();
    app.Flags->postInit();
    app.Settings->postInit();
    app.Mouse->postInit();
    app.Camera->postInit();
    app.PhotoAlbum->postInit();
    app.Chapters->postInit();
    _running = true;
    _tick = platform::Runtime::addFrameListener([] { vantor::Vantor::instance().update(); });
}

void GameWorld::stopFullGame() {
    if (!_running) return;
    _running = false;
    platform::Runtime::removeFrameListener(_tick);
    _tick = 0;
    auto& app = vantor::Vantor::instance();
    // As the game ends: files still being written land first.
    platform::Background::finishAll();
    // The game's tear-down order, then the members go before the application object does.
    for (vantor::Manager* m : std::initializer_list<vantor::Manager*>{
             app.SaveManager.get(), app.SceneManager.get(), app.Camera.get(), app.Inventory.get(),
             app.Flags.get(), app.Settings.get(), app.PhotoAlbum.get(), app.Chapters.get(), app.Captions.get()})
        if (m) m->destroy();
    app.SaveManager.reset();
    app.Camera.reset();
    app.PhotoAlbum.reset();
    app.Chapters.reset();
    app.Settings.reset();
    app.Inventory.reset();
    app.Captions.reset();
    SceneWorld::stopGame();
}

void GameWorld::restart() {
    stopFullGame();
    startFullGame();
}

int GameWorld::consoleLinesWith(const std::string& needle) const {
    return static_cast<int>(std::count_if(console.begin(), console.end(), [&](const std::string& line) {
        return line.find(needle) != std::string::npos;
    }));
}

void GameWorld::writeResource(const std::string& path, const std::string& contents) const {
    fs::create_directories(fs::path(resourceDir + "/" + path).parent_path());
    std::ofstream(resourceDir + "/" + path, std::ios::binary) << contents;
}

void GameWorld::removeResource(const std::string& path) const {
    fs::remove(resourceDir + "/" + path);
}

void GameWorld::writeDocument(const std::string& path, const std::string& contents) const {
    std::ofstream(documents + "/" + path, std::ios::binary) << contents;
}

namespace {

// The save is written at the end of a frame, off the main thread: a reader flushes first.
void flushSave(const std::string& path) {
    auto& saves = vantor::Vantor::instance().SaveManager;
    if (path == vantor::SaveManager::kSaveFile && saves) saves->flush();
}

}  // namespace

std::string GameWorld::readDocument(const std::string& path) const {
    flushSave(path);
    std::ifstream in(documents + "/" + path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool GameWorld::documentExists(const std::string& path) const {
    flushSave(path);
    return fs::is_regular_file(documents + "/" + path);
}

std::vector<std::string> GameWorld::documentsStartingWith(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(documents)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace gametest
