/*
 * Runs the small game that the scene tests share. SetUp points resource storage at the test's
 * tree, empties the stage, the event bus and the application object, then starts collecting
 * errors; startGame builds the managers, so it has to follow SetUp and come before a test uses
 * them. The input helpers inject an event and then run frames to deliver it. Storage, window and
 * bus belong to the whole process, so TearDown puts back or clears what the next test would
 * otherwise inherit.
 */
#include "vantor/scenes/SceneWorld.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/Window.h"
#include "platform/display/Node.h"
#include "platform/input/Input.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "support/TestApp.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Puzzles.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Keyboard.h"
#include "vantor/lib/input/Mouse.h"

namespace fs = std::filesystem;

namespace scenetest {

void writeBmp(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    // Rows of a BMP are padded to a multiple of four bytes: a width of 30 needs 90 bytes of pixels
    // and gets a row of 92.
    const int rowBytes = (w * 3 + 3) & ~3;
    const int dataSize = rowBytes * h;
    // The pixels start after 54 bytes, a 14-byte file header and a 40-byte info header. Filling
    // with zeros also sets the row padding and the header fields that are not written below.
    std::vector<unsigned char> file(54 + static_cast<std::size_t>(dataSize), 0);
    // Stores the lowest byte first, as the format requires, whatever the byte order of the
    // machine.
    auto put32 = [&](int at, int v) {
        for (int i = 0; i < 4; ++i)
            file[static_cast<std::size_t>(at + i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<int>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    // A positive height means that rows are stored from the bottom up; with a single colour the
    // order makes no difference.
    put32(22, h);
    file[26] = 1;
    file[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &file[54 + static_cast<std::size_t>(y * rowBytes + x * 3)];
            p[0] = b, p[1] = g, p[2] = r;
        }
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

const std::string& fixtureResources() {
    // The static runs the lambda on the first call only. If a copy throws, for example because the
    // font is not installed, the static stays uninitialised and the next call builds a new tree
    // from the start.
    static const std::string dir = [] {
        std::string root = testsupport::makeTempDir("scene-resources");
        const char* source = std::getenv("LIDOMERE_SOURCE_DIR");
        fs::path fixtures = fs::path(source ? source : ".") / "tests/vantor/fixtures";
        fs::create_directories(fs::path(root) / "game");
        fs::copy(fixtures / "scenes", fs::path(root) / "game/scenes", fs::copy_options::recursive);
        fs::copy(fixtures / "data", fs::path(root) / "game/data", fs::copy_options::recursive);
        // Every fixture scene gets a dark background; a few get pictures of known sizes.
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / "game/scenes"))
            if (entry.path().filename() == "scene.json")
                writeBmp((entry.path().parent_path() / "back.bmp").string(), 48, 32, 20, 24, 28);
        // An invalid file cannot name its background, so that one uses the default name.
        writeBmp(root + "/game/scenes/fixture/invalid/back.jpg", 48, 32, 20, 24, 28);
        writeBmp(root + "/game/scenes/fixture/hits/square.bmp", 40, 40, 200, 40, 40);
        writeBmp(root + "/game/scenes/fixture/kinds/square.bmp", 40, 40, 200, 40, 40);
        writeBmp(root + "/game/scenes/fixture/kinds/wide.bmp", 30, 12, 40, 200, 40);
        fs::create_directories(root + "/vantor/fonts");
        fs::copy_file("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
                      root + "/vantor/fonts/Comfortaa-Regular.otf");
        return root;
    }();
    // Removed when the test program ends.
    static const struct Cleanup {
        // This static is constructed after the directory string and so destroyed before it, which
        // keeps the path valid here. The error_code overload reports a failed removal without
        // throwing from a destructor.
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup;
    return dir;
}

void SceneWorld::SetUp() {
    testsupport::ensureRuntime();
    // Kept so that TearDown can restore it; it must be read before the next line replaces it.
    _previousResources = platform::Storage::directory(platform::Directory::Resource);
    platform::Storage::setDirectory(platform::Directory::Resource, resources());
    // A small window: these tests are about scenes, not pixels, and the software renderer's
    // time grows with the pixel count.
    platform::Window::setSize(480, 320);
    platform::Window::setContentSize(480, 320);
    platform::Stage::root()->removeAll();
    // Clearing comes before the error listener is added below, since it would remove that listener
    // as well.
    vantor::EventBus::clear();
    vantor::Vantor::resetInstance();
    vantor::Vantor::disableSnapshots = false;
    vantor::Vantor::snapshotWidth = platform::Window::visibleContentWidth();
    vantor::Vantor::snapshotHeight = platform::Window::visibleContentHeight();
    // The handler and the listener below capture this fixture, so TearDown has to detach both
    // before the fixture is destroyed.
    platform::Runtime::setUnhandledErrorHandler(
        [this](const std::string& message, const std::string&) { platformErrors.push_back(message); });
    vantor::EventBus::addListener("unhandledError", this, [this](vantor::Event& e) {
        errors.push_back(e);
        return true;
    });
    // Let go of whatever a previous test left pressed.
    platform::Input::injectMouse({0, 0, 0, 0, false, false, false});
    frames(2);
}

void SceneWorld::TearDown() {
    stopGame();
    vantor::EventBus::clear();
    platform::Runtime::setUnhandledErrorHandler({});
    vantor::Vantor::disableSnapshots = false;
    platform::Stage::root()->removeAll();
    platform::Storage::setDirectory(platform::Directory::Resource, _previousResources);
    platform::Window::setSize(1280, 720);
}

void SceneWorld::startGame(bool withScenes, bool withItems) {
    std::set<testsupport::AppPart> parts = {testsupport::AppPart::Puzzles, testsupport::AppPart::Flags};
    if (withScenes) parts.insert(testsupport::AppPart::SceneManager);
    if (withItems) parts.insert({testsupport::AppPart::Captions, testsupport::AppPart::Inventory});
    // The tests go to the scenes they are about.
    testsupport::TestApp::start(parts, false);
}

void SceneWorld::stopGame() {
    testsupport::TestApp::stop();
    vantor::Vantor::resetInstance();
}

void SceneWorld::frames(int n) {
    testsupport::runFrames(n);
}

namespace {

// Turns centred coordinates into window content coordinates. With the centre at (240, 160), the
// point (-150, 0) becomes (90, 160).
platform::MouseEvent pointer(float x, float y, bool primary, bool secondary = false) {
    platform::MouseEvent e;
    e.x = x + platform::Window::contentCentreX();
    e.y = y + platform::Window::contentCentreY();
    e.primary = primary;
    e.secondary = secondary;
    return e;
}

}  // namespace

platform::MouseEvent pointerEvent(float x, float y, bool primary) {
    return pointer(x, y, primary);
}

void SceneWorld::moveTo(float x, float y) {
    platform::Input::injectMouse(pointer(x, y, false));
    frames(1);
}

void SceneWorld::press(float x, float y) {
    platform::Input::injectMouse(pointer(x, y, true));
    frames(1);
}

void SceneWorld::release(float x, float y) {
    platform::Input::injectMouse(pointer(x, y, false));
    frames(1);
}

// The move gets a frame of its own, so the pointer is already over the target when the button goes
// down.
void SceneWorld::click(float x, float y) {
    moveTo(x, y);
    press(x, y);
    release(x, y);
}

void SceneWorld::key(const std::string& name) {
    // Two frames down, so the key goes through "pressed" and comes up "justReleased".
    platform::Input::injectKey({name, true});
    frames(2);
    platform::Input::injectKey({name, false});
    frames(1);
}

// Keeps a copy of each event in order of arrival. Call it after SceneWorld::SetUp, which clears
// the bus, and before the action under test, as earlier events are not collected.
void SceneWorld::record(const std::string& name) {
    vantor::EventBus::addListener(name, this, [this](vantor::Event& e) {
        _events.push_back(e);
        return false;
    });
}

std::vector<vantor::Event> SceneWorld::recorded(const std::string& name, const std::string& phase) const {
    std::vector<vantor::Event> out;
    // An empty phase matches every phase of the named event.
    for (const auto& e : _events)
        if (e.name == name && (phase.empty() || e.phase == phase)) out.push_back(e);
    return out;
}

}  // namespace scenetest
