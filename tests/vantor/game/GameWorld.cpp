/*
 * Gives each test private resource and documents folders and runs the game's managers over them.
 * SetUp fills the resource folder before the scene world starts, then points the log and the
 * documents directory at this test; TearDown stops the game first and puts both back afterwards. A
 * test calls startFullGame() once SetUp is done, and restart() keeps both folders, so the second
 * run loads what the first one saved. The file helpers work on the same folders, and those that
 * read the save file have pending writes finished first.
 */
#include "vantor/game/GameWorld.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "support/TestApp.h"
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

// Two entries do not fit the rest: the name of "nameless" is a number, and "nothingLikeThis" is
// listed as an initial item although no such item exists.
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
    // Like the copy above, this needs the font installed on the system: copy_file throws when the
    // source is missing, and SetUp fails there.
    fs::copy_file("/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Italic.otf",
                  resourceDir + "/vantor/fonts/LTAfficherNeue-Subhead.otf",
                  fs::copy_options::overwrite_existing);
    // Both data files have to be in place before SceneWorld::SetUp(), because resources() names
    // this folder as the one to load from.
    writeResource("game/data/inventory.json", kInventoryJson);
    writeResource("game/data/chapters.json", kChaptersJson);
    SceneWorld::SetUp();

    // Set after SceneWorld::SetUp(), so lines printed during it are not in `console`. The sink
    // holds `this` and passes nothing on to the previous one; TearDown must put the old sink back
    // before the fixture goes away.
    _previousSink = platform::setLogSink([this](const std::string& line) { console.push_back(line); });
    documents = testsupport::makeTempDir("game-documents");
    _previousDocuments = platform::Storage::directory(platform::Directory::Documents);
    platform::Storage::setDirectory(platform::Directory::Documents, documents);
}

void GameWorld::TearDown() {
    // The managers stop while the documents directory is still this test's, so a save or photo
    // finished on quitting lands in the folder that is deleted below.
    stopFullGame();
    SceneWorld::TearDown();
    platform::setLogSink(_previousSink);
    platform::Storage::setDirectory(platform::Directory::Documents, _previousDocuments);
    // With an error code remove_all reports a failure instead of throwing, so a folder that will
    // not go away does not fail the test.
    std::error_code ec;
    fs::remove_all(resourceDir, ec);
    fs::remove_all(documents, ec);
}

void GameWorld::startFullGame() {
    using Part = testsupport::AppPart;
    // Every manager but the audio and the menu layer.
    testsupport::TestApp::start({Part::SaveManager, Part::Puzzles, Part::SceneManager, Part::Captions,
                                 Part::Inventory, Part::Flags, Part::Settings, Part::Camera, Part::PhotoAlbum,
                                 Part::Chapters});
    // Set once the start has returned: if it throws, stopFullGame() has nothing to stop.
    _running = true;
}

void GameWorld::stopFullGame() {
    // Lets TearDown and restart() call this whether or not the game was started or has already
    // been stopped.
    if (!_running) return;
    _running = false;
    testsupport::TestApp::stop();
}

void GameWorld::restart() {
    stopFullGame();
    startFullGame();
}

int GameWorld::consoleLinesWith(const std::string& needle) const {
    // Counts lines, not occurrences: a line that holds the needle twice counts once.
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

// Unlike writeResource(), this creates no folders, so the parent of `path` must exist.
void GameWorld::writeDocument(const std::string& path, const std::string& contents) const {
    std::ofstream(documents + "/" + path, std::ios::binary) << contents;
}

namespace {

// The save is written at the end of a frame, off the main thread: a reader flushes first.
void flushSave(const std::string& path) {
    // Without a save manager there is nothing to flush, and the file is read as it stands. Other
    // documents are never flushed.
    auto& saves = vantor::Vantor::instance().SaveManager;
    if (path == vantor::SaveManager::kSaveFile && saves) saves->flush();
}

}  // namespace

std::string GameWorld::readDocument(const std::string& path) const {
    flushSave(path);
    // A missing file reads as an empty string; use documentExists() to tell it from an empty one.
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
    // Looks at the top level alone, and folders are listed along with files.
    for (const auto& entry : fs::directory_iterator(documents)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    // The iterator promises no order, so the names are sorted to let tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace gametest
