/*
 * Runs a small game without a window for tests of the HUD and the inventory bar. SetUp points the
 * resource directory at a generated tree and clears state shared between tests, startGame builds
 * the managers and the first scene, and TearDown undoes both. Pointer and key calls inject
 * platform input and then run frames, because input only takes effect when a frame is processed.
 * The position helpers return coordinates measured from the content centre, the same ones the
 * pointer calls accept, so their results can be passed straight on. Accessors for the views need a
 * started game.
 */
#include "vantor/ui/UiWorld.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/Audio.h"
#include "platform/core/Window.h"
#include "platform/input/Input.h"
#include "platform/native/Native.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "support/TestApp.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Keyboard.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/ui/HUD.h"
#include "vantor/ui/InventoryIcon.h"
#include "vantor/ui/InventoryView.h"

namespace fs = std::filesystem;

namespace uitest {

namespace {

// Creates missing parent folders, so callers can write in any order. Binary mode keeps line-feed
// bytes inside the WAV data unchanged on every platform.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A mono 16-bit WAV of a short quiet tone.
std::string wavBytes(int ms) {
    const int rate = 22050;
    // At 3000 ms this is 66150 samples, or 132300 bytes of data.
    const auto samples = static_cast<std::uint32_t>(rate * ms / 1000);
    std::string out;
    // WAV numbers are stored low byte first, whatever the byte order of the machine.
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The RIFF size counts everything after itself: 4 bytes for WAVE, 24 for the format chunk, 8
    // for the data header, then two bytes a sample.
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    u32(16);
    // The format fields must agree with each other: PCM, one channel, the sample rate, bytes per
    // second, bytes per sample frame, bits per sample.
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    // Steps of 0.12 radians at 22050 samples a second make a tone of about 421 Hz, with a peak of
    // 800 out of 32767. The cast through a signed type keeps the bits of negative samples.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(800 * std::sin(0.12 * i))));
    return out;
}

// The sheet figures have to agree: 200 by 160 with frames of 40 is five by four, the 20 frames
// given, and no item uses a higher number.
const char* kInventoryJson = R"({
  "items": {
    "coin": { "name": "|Brass| coin", "frame": 1 },
    "torch": { "name": "Torch", "frame": 10 },
    "net": { "name": "Net", "frame": 11 },
    "cog": { "name": "Cog", "frame": 13 },
    "stone": { "name": "Stone", "frame": 14 },
    "saw": { "name": "Saw", "frame": 17 },
    "star1": { "name": "Star", "frame": 16 },
    "cup": { "name": "Cup", "prefix": "the", "frame": 18 },
    "medal": { "name": "Medal", "frame": 19 },
    "egg": { "name": "Egg", "frame": 20 },
    "key": { "name": "Key", "frame": 6 },
    "towels": { "name": "Towels", "frame": 8 },
    "stamp": { "name": "Stamp", "frame": 12 }
  },
  "sheets": [
    { "path": "items.png", "frameWidth": 40, "frameHeight": 40, "numFrames": 20,
      "sheetContentWidth": 200, "sheetContentHeight": 160 }
  ]
})";

// The id "slot" is also named in puzzles.json and the door's scene must match the folder of the
// hall's file, so a rename has to be made in both places.
const char* kRoomJson = R"({
  "hotspots": [
    { "id": "slot", "name": "Coin |slot|", "x": 0, "y": -60, "width": 60, "height": 40 },
    { "id": "plant", "name": "Plant", "x": -120, "y": -60, "width": 60, "height": 60 },
    { "id": "mat", "name": "Mat", "x": 0, "y": 90, "width": 220, "height": 30 },
    { "id": "door", "name": "Door", "x": 150, "y": -60, "width": 60, "height": 60, "scene": "ui/hall" },
    { "id": "corner", "name": "Corner", "x": -230, "y": -150, "width": 60, "height": 40 }
  ]
})";

const char* kHallJson = R"({
  "scenery": [
    { "x": 0, "y": 0, "width": 800, "height": 400, "fillColour": [0.3, 0.35, 0.4] }
  ]
})";

}  // namespace

// The tree is built by the initialiser of a static, so later calls only return the path. If
// copying throws, for example because the art is not found, the static stays unset and the next
// call tries again.
const std::string& uiResources() {
    static const std::string dir = [] {
        const fs::path root = testsupport::makeTempDir("ui-resources");
        // Without the variable the art is looked for under the working directory.
        const char* built = std::getenv("LIDOMERE_RESOURCES");
        const fs::path art = built ? built : ".";
        // The framework's own generated art and fonts, as the game has them.
        for (const char* folder : {"vantor/images/hud", "vantor/images/inventory", "vantor/images/cursor", "vantor/images/photoAlbum"}) {
            // The copy does not create missing parents, so the target folder is made first.
            fs::create_directories(root / folder);
            fs::copy(art / folder, root / folder, fs::copy_options::recursive);
        }
        fs::create_directories(root / "vantor/fonts");
        fs::copy(art / "vantor/fonts", root / "vantor/fonts", fs::copy_options::recursive);
        fs::create_directories(root / "game/inventory");
        // Takes only the PNG files directly in the folder; the item data comes from the JSON
        // above.
        for (const auto& entry : fs::directory_iterator(art / "game/inventory"))
            if (entry.path().extension() == ".png")
                fs::copy_file(entry.path(), root / "game/inventory" / entry.path().filename());

        writeFile(root / "game/data/inventory.json", kInventoryJson);
        writeFile(root / "game/data/scenes.json", R"({ "initialScene": "ui/room" })");
        writeFile(root / "game/data/puzzles.json",
                  R"({ "feedSlot": { "item": "coin", "hotspot": "slot" } })");
        writeFile(root / "game/data/chapters.json",
                  R"([ { "quote": "Water keeps the shape of the room.", "author": "A caretaker" } ])");
        writeFile(root / "game/scenes/ui/room/scene.json", kRoomJson);
        writeFile(root / "game/scenes/ui/hall/scene.json", kHallJson);
        // A real picture behind the rooms, so screenshots look like the game.
        for (const char* scene : {"ui/room", "ui/hall"})
            fs::copy_file(art / "game/scenes/sample/hall/back.jpg",
                          root / "game/scenes" / scene / "back.jpg");
        // Three seconds of sound leave it still playing when a test asks isPlaying a few frames
        // after the action.
        for (const char* sound :
             {"hud/pressButton", "hud/goBack", "hud/takePhoto", "inventory/open", "inventory/close",
              "inventory/pickupItem"})
            writeFile(root / "game/audio/sounds" / (std::string(sound) + ".wav"), wavBytes(3000));
        return root.string();
    }();
    return dir;
}

void UiWorld::SetUp() {
    testsupport::ensureRuntime();
    // Must be read before the next line replaces it; TearDown puts it back.
    _previousResources = platform::Storage::directory(platform::Directory::Resource);
    platform::Storage::setDirectory(platform::Directory::Resource, uiResources());
    platform::Window::setContentSize(480, 320);
    platform::Native::setProfile("desktop");
    platform::Stage::root()->removeAll();
    vantor::EventBus::clear();
    vantor::Vantor::resetInstance();
    // These are static members and would carry values over from another test. The sizes are read
    // after setContentSize so that they fit the new window.
    vantor::Vantor::disableSnapshots = false;
    vantor::Vantor::snapshotWidth = platform::Window::visibleContentWidth();
    vantor::Vantor::snapshotHeight = platform::Window::visibleContentHeight();
    // Added after the bus has been cleared, which would otherwise remove it again. Tests look in
    // `errors` for what went wrong.
    vantor::EventBus::addListener("unhandledError", this, [this](vantor::Event& e) {
        errors.push_back(e);
        return true;
    });
    // Let go of whatever a previous test left pressed.
    platform::Input::injectMouse({0, 0, 0, 0, false, false, false});
    frames(2);
}

// The game stops first, while the stage and the resource directory are still its own. The
// listeners hold a pointer to this fixture, so they must be gone before it is destroyed.
void UiWorld::TearDown() {
    stopGame();
    vantor::EventBus::clear();
    platform::Stage::root()->removeAll();
    platform::Native::setProfile("desktop");
    platform::Storage::setDirectory(platform::Directory::Resource, _previousResources);
}

void UiWorld::startGame(const std::string& profile) {
    platform::Native::setProfile(profile);
    _touch = profile == "phone" || profile == "tablet";
    _touching = false;
    using Part = testsupport::AppPart;
    // The managers these views talk to; the first scene is built where the save would load.
    testsupport::TestApp::start({Part::Puzzles, Part::SceneManager, Part::AudioManager, Part::Captions,
                                 Part::Inventory, Part::Flags, Part::Camera, Part::PhotoAlbum, Part::Chapters});
    // The pointer somewhere harmless, and the slide-in of the first scene done.
    _down = false;
    // (0, 20) lies between the slot, which ends at y = -40, and the mat, which begins at 75, so no
    // hotspot is under the pointer. With a touch profile no finger is down, and this only runs
    // frames.
    hover(0, 20);
    frames(20);
}

// TearDown calls this too, so it may run a second time or without a game having been started.
void UiWorld::stopGame() {
    testsupport::TestApp::stop();
    vantor::Vantor::resetInstance();
    frames(1);
}

void UiWorld::frames(int n) {
    testsupport::runFrames(n);
}

// Sends the current button or finger state along with the position, which lets press, release and
// drags share this one path. A frame runs even when no event was sent.
void UiWorld::moveTo(float x, float y) {
    const float cx = x + platform::Window::contentCentreX();
    const float cy = y + platform::Window::contentCentreY();
    if (!_touch) {
        platform::MouseEvent e;
        e.x = cx;
        e.y = cy;
        e.primary = _down;
        platform::Input::injectMouse(e);
    } else if (_down || _touching) {
        // A finger: down, moved while down, up. Without one down nothing moves.
        platform::TouchEvent e;
        e.x = cx;
        e.y = cy;
        // The phase comes from the wanted state and the last one sent: down after up is Began,
        // down after down is Moved, up after down is Ended. A click on a phone thus sends nothing
        // for the hover, then Began, then Ended.
        e.phase = _down && !_touching ? platform::TouchPhase::Began
                  : _down             ? platform::TouchPhase::Moved
                                      : platform::TouchPhase::Ended;
        // Updated only after the phase has been chosen, since the choice compares the two flags.
        _touching = _down;
        platform::Input::injectTouch(e);
    }
    frames(1);
}

void UiWorld::hover(float x, float y) {
    moveTo(x, y);
    frames(1);
}

void UiWorld::press(float x, float y) {
    // Set before the move, so the event already reports the button as down.
    _down = true;
    moveTo(x, y);
}

void UiWorld::release(float x, float y) {
    _down = false;
    moveTo(x, y);
}

void UiWorld::click(float x, float y) {
    hover(x, y);
    press(x, y);
    release(x, y);
}

void UiWorld::key(const std::string& name) {
    // Held for two frames, so it goes through "pressed" to "justReleased".
    platform::Input::injectKey({name, true});
    frames(2);
    platform::Input::injectKey({name, false});
    frames(2);
}

void UiWorld::give(const std::vector<std::string>& ids) {
    for (const auto& id : ids) vantor::Vantor::instance().Inventory->addItem(id, true);
}

void UiWorld::openBar() {
    bar().open();
    frames(10);
}

// Looked up anew on each call, so a test that restarts the game gets the new view. Do not keep the
// reference across stopGame.
vantor::HUD& UiWorld::hud() {
    return *vantor::HUD::of(*vantor::Vantor::instance().SceneManager);
}

vantor::InventoryView& UiWorld::bar() {
    return *vantor::InventoryView::of(*vantor::Vantor::instance().Inventory);
}

vantor::InventoryIcon& UiWorld::icon(int slot) {
    return *bar().getIcon(slot);
}

namespace {

// The middle of the bounds in content coordinates, shifted so that the content centre is (0, 0).
platform::Point centreOf(const platform::Node& node) {
    const platform::Bounds b = node.contentBounds();
    return {(b.xMin + b.xMax) / 2 - platform::Window::contentCentreX(),
            (b.yMin + b.yMax) / 2 - platform::Window::contentCentreY()};
}

}  // namespace

// Follows the icon as it moves, so ask after openBar has let the slide finish.
platform::Point UiWorld::iconCentre(int slot) {
    return centreOf(*icon(slot).group());
}

// Uses the origin of the button's group rather than the middle of its bounds.
platform::Point UiWorld::buttonCentre(const std::string& key) {
    auto* button = hud().getButton(key);
    const platform::Point c = button->group()->localToContent(0, 0);
    return {c.x - platform::Window::contentCentreX(), c.y - platform::Window::contentCentreY()};
}

// Reads the position from the scene data, which is already centred and so needs no shift. The id
// must exist in the current scene.
platform::Point UiWorld::hotspotCentre(const std::string& id) {
    auto* scene = vantor::Vantor::instance().SceneManager->getCurrentScene();
    auto* hotspot = scene->getObject(id);
    return {hotspot->params["x"].get<float>(), hotspot->params["y"].get<float>()};
}

void UiWorld::record(const std::string& name) {
    vantor::EventBus::addListener(name, this, [this](vantor::Event& e) {
        _events.push_back(e);
        return false;
    });
}

// An empty phase matches every phase. Only names passed to record beforehand can be found.
std::vector<vantor::Event> UiWorld::recorded(const std::string& name, const std::string& phase) const {
    std::vector<vantor::Event> out;
    for (const auto& e : _events)
        if (e.name == name && (phase.empty() || e.phase == phase)) out.push_back(e);
    return out;
}

void UiWorld::silence() {
    platform::Audio::stopAll();
    platform::Audio::poll();
}

// An entry and a channel are not enough: the channel must also be active. Without an audio manager
// the answer is false.
bool UiWorld::isPlaying(const std::string& soundId) {
    auto& app = vantor::Vantor::instance();
    if (!app.AudioManager) return false;
    const auto* entry = app.AudioManager->getSound(soundId);
    return entry && entry->channel && app.AudioManager->isChannelActive(*entry->channel);
}

// Does not ask whether the channel is still active, so it can answer after the sound has ended,
// unlike isPlaying.
std::optional<double> UiWorld::playedVolume(const std::string& soundId) {
    auto& app = vantor::Vantor::instance();
    if (!app.AudioManager) return std::nullopt;
    const auto* entry = app.AudioManager->getSound(soundId);
    if (!entry || !entry->handle) return std::nullopt;
    return entry->volume;
}

}  // namespace uitest
