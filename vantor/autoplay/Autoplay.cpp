/*
 * Plays a script of text commands against the running game and reports the first one that goes
 * wrong. Parsing comes first and turns the text, with its includes expanded in place, into one
 * flat list of commands; run() then executes them in order. A command acts mostly by injecting
 * pointer, touch, key or controller events and then stepping frames itself, so the game has time
 * to react before the next event. Helpers return false once _fail has stored a message in
 * _failure, and their callers pass that straight up. Positions are centred on the content area
 * until _pointer converts them for the event.
 */
#include "vantor/autoplay/Autoplay.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Node.h"
#include "platform/display/Text.h"
#include "platform/input/Input.h"
#include "platform/storage/Storage.h"
#include "vantor/autoplay/Driver.h"
#include "vantor/core/FrameStats.h"
#include "vantor/aids/KeyboardPlay.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/Popup.h"
#include "vantor/frontend/popups/ConfirmQuit.h"
#include "vantor/frontend/popups/ErrorPopup.h"
#include "vantor/frontend/Screen.h"
#include "vantor/frontend/widgets/Selector.h"
#include "vantor/frontend/widgets/Slider.h"
#include "vantor/frontend/widgets/TextBox.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/game/content/Scene.h"
#include "vantor/lib/Cloud.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/Utils.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/ui/Cursor.h"
#include "vantor/ui/HUD.h"
#include "vantor/ui/HudButton.h"
#include "vantor/ui/InventoryIcon.h"
#include "vantor/ui/InventoryView.h"
#include "vantor/ui/Photo.h"
#include "vantor/ui/PhotoAlbumView.h"

namespace fs = std::filesystem;

namespace vantor {

namespace autoplay {

// The answer is the first state that fits, so "collected, not held" is reached only for an item
// that is neither held nor dropped. The text goes into failure messages.
std::string itemState(const Inventory& inventory, const std::string& id) {
    if (inventory.isItemCurrentlyHeld(id)) return "held";
    if (inventory.hasItemBeenDropped(id)) return "dropped";
    if (inventory.hasItemBeenCollected(id)) return "collected, not held";
    return "never collected";
}

// Without a Frontend object the menu layer counts as closed, so callers need no null check of
// their own.
bool frontendOpen() {
    auto& app = Vantor::instance();
    return app.Frontend && app.Frontend->isOpen();
}

// Null means either no menu layer or a closed one. What comes back may be a popup as well as a
// full screen, which frontName tells apart with isPopup().
Screen* frontScreen() {
    auto& app = Vantor::instance();
    return frontendOpen() ? app.Frontend->front() : nullptr;
}

// Reads as the end of a sentence in a failure message, for example: popup followed by the quoted
// name. It stays usable with the menu closed, when there is no screen to name.
std::string frontName() {
    Screen* screen = frontScreen();
    if (!screen) return "the menu layer closed";
    return (screen->isPopup() ? "popup " : "screen ") + quote(screen->getName());
}

}  // namespace autoplay

using namespace autoplay;

namespace {

// The midpoint is in whatever coordinates the box uses; nothing is converted here. centredCentreOf
// does that for nodes.
platform::Point centreOf(const platform::Bounds& box) {
    return {(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
}

// Where a player taps a hotspot: its centre, or where the HUD, the inventory bar or the album
// lies over that, the nearest point of it that takes the tap and that the pointer can reach
// (it stays 10 units inside the visible area). Nothing free: the centre, so the tap names
// what covers it.
platform::Point aimAt(const SceneManager& scenes, const Hotspot& target, const platform::Bounds& box) {
    // The search below runs only when the target is the hotspot at its centre but a tap there
    // would not pick it. In the other cases the centre is returned at once.
    const platform::Point centre = centreOf(box);
    // Another hotspot over the centre is the scene's own layout, which the tap reports.
    if (scenes.hotspotPickedAt(centre.x, centre.y) == &target || scenes.getHotspotAt(centre.x, centre.y) != &target)
        return centre;
    constexpr float kMargin = 10;
    // The visible origin is in content coordinates while the box is centred, so the content centre
    // is taken off first. The margin then shrinks the area on both sides, which is why width and
    // height lose it twice.
    const float left = platform::Window::visibleOriginX() - platform::Window::contentCentreX() + kMargin;
    const float top = platform::Window::visibleOriginY() - platform::Window::contentCentreY() + kMargin;
    const float right = left + platform::Window::visibleContentWidth() - 2 * kMargin;
    const float bottom = top + platform::Window::visibleContentHeight() - 2 * kMargin;
    constexpr int kSteps = 16;
    // The box is sampled on a 15 by 15 grid of inner points; its edges are left out, since i and j
    // run from 1 to 15 of 16. A box 160 wide starting at x 0 is tried at 10, 20 and so on up to
    // 150.
    std::optional<platform::Point> best;
    float bestDistance = 0;
    for (int i = 1; i < kSteps; ++i) {
        for (int j = 1; j < kSteps; ++j) {
            const platform::Point p{box.xMin + box.width() * static_cast<float>(i) / kSteps,
                                    box.yMin + box.height() * static_cast<float>(j) / kSteps};
            if (p.x < left || p.x > right || p.y < top || p.y > bottom) continue;
            // The test is for a pick and not for mere overlap, so a point under the HUD, or one
            // where another hotspot wins, is passed over.
            if (scenes.hotspotPickedAt(p.x, p.y) != &target) continue;
            const float distance = std::hypot(p.x - centre.x, p.y - centre.y);
            // Strictly nearer is needed to replace the best point, so of two equally near ones the
            // first in scan order stays and the same layout gives the same aim.
            if (!best || distance < bestDistance) {
                best = p;
                bestDistance = distance;
            }
        }
    }
    return best.value_or(centre);
}

// A node's box is in content coordinates; the driver speaks centred ones.
platform::Point centredCentreOf(const platform::Node& node) {
    // Nodes report their box in content coordinates; taking off the content centre here cancels
    // what _pointer adds again when the event is made.
    const platform::Point c = centreOf(node.contentBounds());
    return {c.x - platform::Window::contentCentreX(), c.y - platform::Window::contentCentreY()};
}

// What blocks a tap, for the failure message.
std::string blockedBy() {
    // Meant for use after SceneManager::inputBlocked() has answered yes: with no title card up,
    // the blame goes to the menu layer without a further test.
    if (SceneManager::titleCardShown()) return "the chapter title card on screen";
    return "the menu layer open (the game starts on the main menu: `widget play` closes it)";
}

// A widget's entry as a selector shows it: its name, else its value.
std::string entryText(const Json& entry) {
    // Anything but a JSON object gives an empty text, which no wanted value can match, as the
    // selector branch of _widget runs only for a non-empty one.
    if (!entry.is_object()) return {};
    for (const char* key : {"name", "value"}) {
        auto it = entry.find(key);
        // A missing or null name falls through to the value. A value that is not a string is
        // compared as its JSON text, so the number 3 is matched by 3 in the script.
        if (it == entry.end() || it->is_null()) continue;
        return it->is_string() ? it->get<std::string>() : it->dump();
    }
    return {};
}

}  // namespace

// --- Reading the script ---

namespace {

// What a refused line should have looked like, after its message.
std::string usage(const Autoplay::Entry* entry) {
    // Empty for a null entry, so callers can append it to a message without checking whether the
    // refused line belonged to a known command.
    return entry ? std::string(" (usage: ") + entry->usage + ")" : std::string();
}

// The text of a script file; nothing, with `why`, for anything but a readable regular file of a
// sane size: a directory would play as an empty script (and pass), a device such as /dev/zero
// would be read until memory runs out.
std::optional<std::string> readScript(const fs::path& path, std::string& why) {
    // The error_code overloads report trouble through ec instead of throwing, so a bad path
    // becomes a message. status() follows symbolic links, so a link is judged by what it points
    // to.
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        why = "no such file";
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        why = fs::is_directory(status) ? "a directory" : "not a regular file";
        return std::nullopt;
    }
    // The size is checked before the buffer is allocated, so kLargestScript also bounds the memory
    // one script can take.
    const auto size = fs::file_size(path, ec);
    if (ec || size > Autoplay::kLargestScript) {
        why = ec ? ec.message()
                 : "a file of " + std::to_string(size) + " bytes, more than " +
                       std::to_string(Autoplay::kLargestScript);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Cut to what was really read: a file that shrank after its size was taken gives a shorter
    // text and no trailing zero bytes.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace

// Returns nothing and sets error if the file cannot be read or a line in it is refused. The path
// is passed on as given, because it starts the error messages and is what relative includes are
// resolved against.
std::optional<Autoplay> Autoplay::load(const std::string& file, std::string& error) {
    std::string why;
    auto text = readScript(file, why);
    if (!text) {
        error = file + ": cannot read the autoplay script: " + why;
        return std::nullopt;
    }
    return parse(*text, file, error);
}

// All or nothing: one refused line, even deep in an included file, drops the whole script, so
// nothing has been played when a typing error is reported.
std::optional<Autoplay> Autoplay::parse(const std::string& text, const std::string& file,
                                        std::string& error) {
    Autoplay script;
    script._file = file;
    if (!_parseInto(text, file, 0, script._commands, error)) return std::nullopt;
    return script;
}

// Appends to commands in playing order, calling itself for includes so that an included file's
// commands land exactly where the include line stands. On failure the list may already hold
// earlier commands; parse throws it away with the script.
bool Autoplay::_parseInto(const std::string& text, const std::string& file, int depth,
                          std::vector<Command>& commands, std::string& error) {
    // Deep enough for any real chain of walkthroughs, shallow enough to stop a script that
    // includes itself.
    constexpr int kMaxDepth = 8;
    std::istringstream in(text);
    std::string raw;
    // Blank lines and comments are skipped but still counted, so the number in a message matches
    // what an editor shows, starting from 1.
    for (int line = 1; std::getline(in, raw); ++line) {
        const std::string t = trim(raw);
        if (t.empty() || t.front() == '#') continue;
        const std::string where = file + ":" + std::to_string(line) + ": ";
        // Handled here and not in _parseLine, because an include yields any number of commands
        // while _parseLine returns a single one.
        if (auto [name, rest] = splitWord(t); name == "include") {
            if (rest.empty()) {
                error = where + "expected a file after include, got the end of the line" + usage(_find("include", {}));
                return false;
            }
            // The top script has depth 0 and a file at depth 7 may include nothing more, so a
            // chain holds at most eight files. Including the same file twice side by side is
            // allowed, since only nesting counts.
            if (depth + 1 >= kMaxDepth) {
                error = where + "expected includes nested at most " + std::to_string(kMaxDepth) +
                        " deep, got " + quote(rest) + " deeper (does a script include itself?)";
                return false;
            }
            // A relative path is taken from the folder of the including file, not from the working
            // directory: "include parts/a.txt" inside "walk/all.txt" opens "walk/parts/a.txt".
            fs::path path(rest);
            if (path.is_relative()) path = fs::path(file).parent_path() / path;
            std::string why;
            auto body = readScript(path, why);
            if (!body) {
                error = where + "expected a readable script to include, got " + quote(path.string()) + " (" +
                        why + ")";
                return false;
            }
            // The error is left as the inner call wrote it, since that already names the included
            // file and its line.
            if (!_parseInto(*body, path.string(), depth + 1, commands, error)) return false;
            continue;
        }
        // _parseLine explains a refusal through these three: what it wanted, what it found, and
        // the command whose usage is worth showing, which stays null when there is none.
        std::string expected, got;
        const Entry* refused = nullptr;
        auto command = _parseLine(t, line, expected, got, refused);
        if (!command) {
            error = where + "expected " + expected + ", got " + got + usage(refused);
            return false;
        }
        // Each command remembers its own file, because after flattening its line number would mean
        // nothing next to the name of the top script.
        command->file = file;
        commands.push_back(std::move(*command));
    }
    return true;
}

// --- Playing ---

int Autoplay::run() {
    // The result is 0 when the whole script passed and 1 at the first failing command, after which
    // no later one is played. Clearing first keeps a message from an earlier run out of this one.
    _failure.clear();
    // Three measures are taken for the closing report: real time, frames and the game's own clock.
    // A headless run can pass many seconds of game time in one second of real time.
    const auto wallStart = std::chrono::steady_clock::now();
    const std::uint64_t frameStart = platform::Runtime::frameCount();
    const double gameStart = platform::Runtime::nowMs();
    // Headless play looks at the picture only through screenshots, which draw what they save;
    // drawing every frame as well would cost most of the run.
    const bool drawing = platform::Runtime::headlessFrameDrawing();
    // The former setting is kept in drawing, and both ways out of the loop put it back, so whoever
    // runs a script gets the runtime as it was. A new early return would have to do the same.
    platform::Runtime::setHeadlessFrameDrawing(false);
    // The script starts from what the player first sees: the first frame has run.
    if (platform::Runtime::frameCount() == 0 && platform::Runtime::isInitialised()) platform::Runtime::step();
    for (const Command& command : _commands) {
        if (FrameStats::recording())
            FrameStats::setCommand((command.file.empty() ? _file : command.file) + ":" +
                                   std::to_string(command.line) + " " + command.name +
                                   (command.rest.empty() ? "" : " " + command.rest));
        // By the time _execute returns false, _failure holds the message, so it is enough to log
        // it here.
        if (!_execute(command)) {
            platform::Runtime::setHeadlessFrameDrawing(drawing);
            platform::log(_failure);
            return 1;
        }
    }
    platform::Runtime::setHeadlessFrameDrawing(drawing);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    platform::log("autoplay: " + _file + ": " + std::to_string(_commands.size()) + " commands played in " +
                  std::to_string(platform::Runtime::frameCount() - frameStart) + " frames, " +
                  formatNumber((platform::Runtime::nowMs() - gameStart) / 1000) + " s of game time in " +
                  formatNumber(wall) + " s");
    return 0;
}

// Stores the message and returns false, so a bool helper can stop with "return _fail(...)". The
// text has the form "walk.txt:12: expected this, got that"; a command without a file of its own is
// put down to the script itself. A later call replaces an earlier message, which _until relies on.
bool Autoplay::_fail(const Command& command, const std::string& expected, const std::string& got) {
    _failure = (command.file.empty() ? _file : command.file) + ":" + std::to_string(command.line) +
               ": expected " + expected + ", got " + got;
    return false;
}

// Every wait goes through here so that a game that quits ends the script with a message. The check
// comes before each step, so a quit during the last frame asked for is noticed by the next call;
// with n at 0 nothing is checked and the call succeeds.
bool Autoplay::_frames(const Command& command, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) {
        if (platform::Runtime::quitRequested() || !platform::Runtime::isInitialised())
            return _fail(command, "the game to keep running", "it quit");
        platform::Runtime::step();
    }
    return true;
}

// Commands that look up widgets, hotspots or slots call this first, as a scene change under way
// could replace what they found. The limit is counted in frames, so it means game time however
// fast a headless run goes. Without a scene manager there is nothing to wait for.
bool Autoplay::_settle(const Command& command) {
    auto& app = Vantor::instance();
    const auto limit = static_cast<std::uint64_t>(kSettleSeconds * platform::Runtime::fps());
    for (std::uint64_t i = 0; app.SceneManager && app.SceneManager->isChanging(); ++i) {
        if (i >= limit) return _fail(command, "the scene change to end", "it still running after 10 s");
        if (!_frames(command, 1)) return false;
    }
    return true;
}

// Takes centred coordinates and adds the content centre for the event: with the centre at (512,
// 384), the point (-100, 50) is sent as (412, 434). It only injects; the game reacts in the frames
// the caller steps afterwards, so two calls without _frames between them give the game no frame to
// see the first.
void Autoplay::_pointer(float x, float y, bool down) {
    _pointerX = x + platform::Window::contentCentreX();
    _pointerY = y + platform::Window::contentCentreY();
    _pointerDown = down;
    auto& app = Vantor::instance();
    // Mouse listens for mouse events only on desktop and web; everywhere else a finger it is.
    const bool touch =
        app.Device ? !(app.Device->isDesktop() || app.Device->isWeb()) : platform::Input::mouseAsTouch();
    // A mouse event carries the position and the button state together, so moving, pressing and
    // releasing all take this one form. Touch needs a phase, worked out below.
    if (!touch) {
        platform::MouseEvent event;
        event.x = _pointerX;
        event.y = _pointerY;
        event.primary = down;
        platform::Input::injectMouse(event);
        return;
    }
    platform::TouchEvent event;
    event.x = _pointerX;
    event.y = _pointerY;
    // _touching remembers whether a finger is down, which turns plain up and down states into
    // phases. The calls up, down, down, up become nothing, Began, Moved, Ended, so each touch that
    // is reported starts once and ends once.
    if (down && !_touching) {
        event.phase = platform::TouchPhase::Began;
        _touching = true;
    } else if (down) {
        event.phase = platform::TouchPhase::Moved;
    } else if (_touching) {
        event.phase = platform::TouchPhase::Ended;
        _touching = false;
    } else {
        return;  // a finger off the screen has no position to report
    }
    platform::Input::injectTouch(event);
}

// Hover, press, hold and release, in hoverFrames + 3 frames. The hover lets cursors and highlights
// catch up before the press; callers pass more frames where the target reacts later. Nothing is
// checked about what lies under the point, so callers that care must do that themselves.
bool Autoplay::_click(const Command& command, float x, float y, int hoverFrames) {
    _pointer(x, y, false);
    if (!_frames(command, static_cast<std::uint64_t>(hoverFrames))) return false;
    _pointer(x, y, true);
    if (!_frames(command, 2)) return false;  // the press, then one frame held
    _pointer(x, y, false);
    return _frames(command, 1);
}

// One full press and release in four frames. Names are those the input layer uses, such as "i",
// "space" or "escape".
bool Autoplay::_key(const Command& command, const std::string& name) {
    // A key must be seen down by two frame updates ("justPressed", then "pressed") for its
    // release to be a "justReleased", which is what the shortcuts act on.
    platform::Input::injectKey({name, true});
    if (!_frames(command, 2)) return false;
    platform::Input::injectKey({name, false});
    // A second frame lets the key settle to "released", so the same key pressed by the next
    // command is a new press.
    return _frames(command, 2);
}

// Presses and lets go of one button, with two frames for each half as in _key. The controller
// stays plugged in after the command, and _padAttached keeps later commands from attaching a
// second one.
bool Autoplay::_pad(const Command& command, const std::string& button) {
    // A controller of our own, plugged in on first use: its buttons come through SDL's
    // controller events like a real one's.
    if (!_padAttached) {
        if (!platform::Input::attachVirtualGamepad())
            return _fail(command, "a virtual game controller", "none (SDL could not make one)");
        _padAttached = true;
        // The new controller gets two frames to be noticed before its first button goes down.
        if (!_frames(command, 2)) return false;
    }
    // The button name is tested by the press itself: a refused press is reported together with the
    // names that work.
    if (!platform::Input::setVirtualGamepadButton(button, true))
        return _fail(command, "a controller button (a, b, x, y, start, back, dpup, dpdown, dpleft, dpright, "
                              "leftshoulder, rightshoulder)",
                     quote(button));
    if (!_frames(command, 2)) return false;
    platform::Input::setVirtualGamepadButton(button, false);
    return _frames(command, 2);
}

// A command with a time limit does not go through its entry's play: _until repeats _expect for it.
// A limit therefore only makes sense on commands _expect can judge.
bool Autoplay::_execute(const Command& c) {
    if (c.within > 0) return _until(c);
    return c.entry->play(*this, c);
}

// Plays c.number actions drawn from c.seed. One roll picks the kind: half are clicks, 20% keys,
// 15% drags, 8% jumps to a scene and 7% idle waits. The seed fixes the draws, so adding, removing
// or reordering a draw changes what every later action of an old seed does.
bool Autoplay::_random(const Command& c) {
    // Its own generator: the game's one seeded generator goes on as it would without the driver.
    std::mt19937 random(c.seed);
    // uniform gives a number from low up to but not including high; pick gives an index from 0 to
    // n - 1 and needs n to be at least 1, which is why the jump below first checks that there are
    // scenes.
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // Every scene of the game, for the jumps.
    std::vector<std::string> scenes;
    // A scene is named by its folder below the root, with forward slashes on every platform:
    // attic/desk/scene.json gives "attic/desk". If the folder cannot be read the list stays short
    // or empty, and the rolls meant for jumps become waits when it is empty.
    const std::string root = platform::Storage::directory(platform::Directory::Resource) + "/game/scenes";
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() == "scene.json")
            scenes.push_back(fs::relative(it->path().parent_path(), root).generic_string());
    // Directory order is unspecified and differs between machines; sorted, the same index names
    // the same scene wherever the same files are installed.
    std::sort(scenes.begin(), scenes.end());
    // Keys a player might press; "s" (a screenshot file each time) is left out.
    static const char* const kKeys[] = {"i", "c", "h", ".", "space", "deleteback", "r", "escape", "tab", "z", "a"};
    // Centred coordinates run from minus half to plus half of the visible size, so the points
    // drawn cover just what a player can reach.
    const float halfWidth = platform::Window::visibleContentWidth() / 2;
    const float halfHeight = platform::Window::visibleContentHeight() / 2;
    // Anywhere but on what ends the game (the menu's exit and the quit popup's OK): a player may
    // press them, but they would end the run.
    auto onExit = [](platform::Point at) {
        // The front screen is looked up at each call, since an earlier action may have opened or
        // closed a popup. An "exit" widget is avoided on any screen, but "ok" only on ConfirmQuit,
        // so the OK of other popups still gets pressed.
        Screen* screen = frontendOpen() ? frontScreen() : nullptr;
        Widget* widget = screen ? screen->getWidgetAt(at.x, at.y) : nullptr;
        if (!widget) return false;
        return widget->getID() == "exit" || (dynamic_cast<ConfirmQuit*>(screen) && widget->getID() == "ok");
    };
    auto point = [&] {
        platform::Point at;
        // Redrawn until the point is clear of those widgets. Each rejected point uses up two
        // random numbers, so the draws that follow depend on what the menu showed.
        do {
            at = {static_cast<float>(uniform(-halfWidth, halfWidth)), static_cast<float>(uniform(-halfHeight, halfHeight))};
        } while (onExit(at));
        return at;
    };
    auto& app = Vantor::instance();
    for (long long action = 0; action < static_cast<long long>(c.number); ++action) {
        const double roll = uniform(0, 1);
        bool ok = true;
        if (roll < 0.5) {
            const auto at = point();
            ok = _click(c, at.x, at.y, 1 + static_cast<int>(pick(3)));
        } else if (roll < 0.7) {
            ok = _key(c, kKeys[pick(std::size(kKeys))]);
        } else if (roll < 0.85) {
            // A drag: press, a few steps, release somewhere else.
            auto from = point();
            // Both ends are drawn before the pointer moves, so both are kept off the exit widgets
            // as they stand now. The way between them may cross one, but with the button already
            // down.
            const auto to = point();
            _pointer(from.x, from.y, false);
            ok = _frames(c, 1);
            _pointer(from.x, from.y, true);
            // One to eight steps. On the last one t is exactly 1, so the pointer is already at the
            // end point when it is released.
            const int steps = 1 + static_cast<int>(pick(8));
            for (int step = 1; ok && step <= steps; ++step) {
                const float t = static_cast<float>(step) / static_cast<float>(steps);
                _pointer(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, true);
                ok = _frames(c, 1);
            }
            // The release is sent even if a frame above failed; only the waiting for it is
            // skipped.
            _pointer(to.x, to.y, false);
            ok = ok && _frames(c, 1);
        } else if (roll < 0.93 && app.SceneManager && !scenes.empty()) {
            // Goes straight to the scene manager, so scenes are reached in an order no player
            // could produce. Just one frame follows and no _settle, so the next action may well
            // land in the middle of the change.
            app.SceneManager->goToScene(scenes[pick(scenes.size())], pick(2) == 0);
            ok = _frames(c, 1);
        } else {
            ok = _frames(c, pick(40));
        }
        if (!ok) return false;
        // An unhandled error is a fault random play has found: stop there, with its message.
        if (Screen* screen = frontScreen(); screen && dynamic_cast<ErrorPopup*>(screen))
            return _fail(c, "random play without an unhandled error",
                         "the error popup after action " + std::to_string(action + 1) + " (seed " +
                             std::to_string(c.seed) + ")");
    }
    // A drag may end with the pointer held by nothing; let go and let the frame settle.
    _pointer(0, 0, false);
    // Two frames let the release above take effect before the next command of the script.
    return _frames(c, 2);
}

// Passes when the file exists, decodes to a JSON object, and SaveManager::part accepts each member
// that is not null. The first failing test ends the check, so the message names one bad part even
// if there are several.
bool Autoplay::_expectSaveValid(const Command& c) {
    // The file on disk, as the next start would read it, with what was asked for written.
    const std::string file = SaveManager::kSaveFile;
    // Writing comes before the existence test, as a save still waiting in memory would otherwise
    // be reported as missing or judged by its old contents.
    if (auto& saves = Vantor::instance().SaveManager) saves->flush();
    if (!platform::Storage::isFile(file, platform::Directory::Documents))
        return _fail(c, "a save file \"" + file + "\"", "none");
    const auto text = platform::Storage::read(file, platform::Directory::Documents);
    const auto document = text ? Utils::jsonDecode(*text) : std::nullopt;
    if (!document || !document->is_object()) return _fail(c, "a save that reads as a JSON object", "an unreadable file");
    for (auto it = document->begin(); it != document->end(); ++it)
        if (!it->is_null() && !SaveManager::part(*document, it.key()))
            return _fail(c, "every part of the save of its type", "\"" + it.key() + "\" of the wrong type");
    return true;
}

// Clicks a widget of the front screen, or sets it when a value is given: a slider is clicked at
// the matching place, a selector is clicked until it shows the entry, a text box is clicked and
// then typed into. An empty value means a plain click for every type, so a text box cannot be
// emptied this way.
bool Autoplay::_widget(const Command& c, const std::string& id, const std::string& value) {
    auto& app = Vantor::instance();
    if (!app.Frontend) return _fail(c, "a menu layer", "none in this build");
    if (!_settle(c)) return false;
    Screen* screen = frontScreen();
    if (!screen) return _fail(c, "widget " + quote(id) + " on the menu layer", "the menu layer closed");
    // Of the widgets with that id, the topmost one a click on its centre reaches (a screen's
    // background image may share the id of a button).
    Widget* target = nullptr;
    platform::Point centre;
    // Walked backwards, since later widgets lie on top. A candidate counts only if a lookup at its
    // own centre gives that same widget back, which rules out covered ones.
    const auto candidates = screen->getWidgets(id);
    for (auto it = candidates.rbegin(); it != candidates.rend() && !target; ++it) {
        if (!(*it)->isVisible() || !(*it)->getVisual()) continue;
        const platform::Point at = (*it)->getCentre();
        if (screen->getWidgetAt(at.x, at.y) == *it) {
            target = *it;
            centre = at;
        }
    }
    if (!target) {
        // Lists each visible id once to help correct the script. The search is for the quoted id,
        // so "play" is not taken as already listed because of "playAll".
        std::string ids;
        for (const auto& w : screen->widgets())
            if (w->isVisible() && !w->getID().empty() && ids.find(quote(w->getID())) == std::string::npos)
                ids += (ids.empty() ? "" : ", ") + quote(w->getID());
        return _fail(c, "a visible widget " + quote(id) + " on " + frontName(),
                     candidates.empty() ? "none (there are " + ids + ")" : "only covered or hidden ones");
    }
    auto* slider = dynamic_cast<Slider*>(target);
    auto* selector = dynamic_cast<Selector*>(target);
    auto* textBox = dynamic_cast<TextBox*>(target);
    // A value for any other widget is refused and not dropped, so a misdirected line does not pass
    // as a plain click.
    if (!value.empty() && !slider && !selector && !textBox)
        return _fail(c, "a slider, selector or text box for a value", "widget " + quote(id) + " of another type");

    // The menu's cursor follows the pointer one frame after it moves, and the screen picks the
    // widget under the cursor: rest two frames before pressing.
    auto click = [&](float x, float y) {
        // The check between hover and press keeps a wrong widget from being clicked. It is left
        // out on mobile, where nothing hovers, and once another screen has come to the front, as
        // the one looked at here is then no longer what the pointer meets.
        _pointer(x, y, false);
        if (!_frames(c, 2)) return false;
        const bool touch = app.Device ? app.Device->isMobile() : false;
        if (!touch && screen == frontScreen() && screen->primaryWidget() != target) {
            Widget* under = screen->primaryWidget();
            return _fail(c, "the pointer on widget " + quote(id) + " at " + point(x, y),
                         under ? "widget " + quote(under->getID()) + " over it" : std::string("no widget under it"));
        }
        _pointer(x, y, true);
        if (!_frames(c, 2)) return false;
        _pointer(x, y, false);
        return _frames(c, 1);
    };

    if (slider && !value.empty()) {
        auto wanted = parseNumber(value);
        if (!wanted) return _fail(c, "a number for the slider", quote(value));
        // The slider maps the pointer's x linearly: invert it from two points.
        const double perUnit = slider->valueAt(1) - slider->valueAt(0);
        // Held where the slider is: the ends of the range lie a little beyond what can be hit,
        // so a value there is set as near as a click inside can come.
        constexpr double kEdge = 3;
        // Turns the wanted value into an x. If the slider reads 0.5 at x 0 and 0.505 at x 1,
        // perUnit is 0.005 and a wanted 0.8 gives 0.3 / 0.005 = 60.
        const double unclamped = (*wanted - slider->valueAt(0)) / perUnit;
        const platform::Bounds box = slider->getVisual()->contentBounds();
        const float halfWidth = box.width() / 2;
        // Holds an x at least kEdge inside both ends of the slider's visual: one 200 wide around x
        // 0 is clicked between -97 and 97.
        auto inside = [&](double x) {
            return static_cast<float>(std::clamp(x, centre.x - halfWidth + kEdge, centre.x + halfWidth - kEdge));
        };
        const float x = inside(unclamped);
        // Compared as floats, since x went through a float and the untouched double might differ
        // in its last digits. At an end the exact value cannot be had, so both the correction and
        // the final check are skipped.
        const bool atAnEnd = x != static_cast<float>(unclamped);
        if (!click(x, centre.y)) return false;
        // The point a slider reads may sit a little off the pointer (the menu cursor's tip):
        // one more click corrects by what the first one missed.
        if (const double missed = slider->getValue() - *wanted; !atAnEnd && std::abs(missed) > 0.001)
            if (!click(inside(x - missed / perUnit), centre.y)) return false;
        // Two tolerances work together: a miss above 0.001 earns the second click, moved by missed
        // / perUnit, and only a miss still above 0.01 fails. A slider that read 0.01 too high at
        // 0.005 per unit is clicked again 2 units to the left.
        if (!atAnEnd && std::abs(slider->getValue() - *wanted) > 0.01)
            return _fail(c, "slider " + quote(id) + " at " + value, formatNumber(slider->getValue()));
        return true;
    }
    if (selector && !value.empty()) {
        // The shown entry is compared before each click, so a selector already on the value is not
        // touched. With three entries there are at most three clicks, and the result of the last
        // is still compared before the command fails.
        for (int turns = 0; entryText(selector->getEntry()) != value; ++turns) {
            if (turns >= selector->count())
                return _fail(c, "an entry " + quote(value) + " of selector " + quote(id),
                             "none after a full turn");
            if (!click(centre.x, centre.y)) return false;
        }
        return true;
    }
    if (textBox && !value.empty()) {
        // The click must come first, so that the box is the one taking input when the text
        // arrives.
        if (!click(centre.x, centre.y)) return false;
        platform::Input::injectText(value);
        return _frames(c, 1);
    }
    return click(centre.x, centre.y);
}

namespace {

// Work that runs on real time beside the game's clock: a transfer on loopback or a photo being
// encoded can take longer than a headless run's frames, which pass as fast as they are drawn.
bool backgroundWorkInFlight() {
    // Parts that are absent count as idle. _until uses this to decide whether waiting past its
    // frame limit can still change the outcome.
    auto& app = Vantor::instance();
    return (app.Cloud && app.Cloud->isTransferring()) || (app.Camera && app.Camera->pendingPhotos() > 0) ||
           (app.PhotoAlbum && app.PhotoAlbum->pendingNotes() > 0);
}

}  // namespace

// Tests the condition, then steps one frame, until it holds or time is up. Since the test comes
// first, a condition that already holds costs no frame. At 60 fps, 0.5 s makes a limit of 30
// frames and 31 tests, the last of them after the thirtieth frame.
bool Autoplay::_until(const Command& c) {
    const auto limit = static_cast<std::uint64_t>(std::ceil(c.within * platform::Runtime::fps()));
    const auto started = std::chrono::steady_clock::now();
    const auto wallLimit = std::chrono::duration<double>(c.within);
    for (std::uint64_t frame = 0;; ++frame) {
        if (_expect(c)) {
            // Each failed try of _expect has left its message behind; it is wiped so that a
            // command that passed in the end leaves no failure.
            _failure.clear();
            return true;
        }
        // Past the play time, wait on only while background work is still running, up to the
        // same number of seconds of real time.
        if (frame >= limit &&
            !(backgroundWorkInFlight() && std::chrono::steady_clock::now() - started < wallLimit))
            break;
        // If the game quits, _frames has already replaced the message, and it is returned without
        // the added waiting time.
        if (!_frames(c, 1)) return false;
    }
    // The message of the last try is kept and extended, so it tells what the state was at the end
    // of the wait and not at its start.
    _failure += " after " + formatNumber(c.within) + " s";
    return false;
}

// Gives the first visible hotspot with that id, or null; one whose visibility is not known counts
// as hidden. The scene keeps ownership, so the pointer must not be held across a scene change, and
// callers let changes finish before asking.
Hotspot* Autoplay::_findHotspot(const std::string& id) const {
    auto& app = Vantor::instance();
    Scene* scene = app.SceneManager ? app.SceneManager->getCurrentScene() : nullptr;
    if (!scene) return nullptr;
    for (const auto& hotspot : scene->hotspots())
        if (hotspot->hasID(id) && hotspot->isVisible().value_or(false)) return hotspot.get();
    return nullptr;
}

// Taps a hotspot of the current scene or, if no visible one has the id, a HUD button of that key.
// It settles first, as both the input check and the lookup would otherwise see the scene being
// left. What the pointer picks is compared with the target, so a tap on a covered hotspot fails by
// name.
bool Autoplay::_tap(const Command& c, const std::string& id) {
    auto& app = Vantor::instance();
    SceneManager* scenes = app.SceneManager.get();
    if (!scenes) return _fail(c, "a scene manager", "none in this build");
    if (!_settle(c)) return false;
    if (SceneManager::inputBlocked()) return _fail(c, "in-game input for tap " + quote(id), blockedBy());
    const std::string sceneName = scenes->getCurrentSceneName().value_or("none");
    Hotspot* target = _findHotspot(id);
    if (!target) {
        // Not a hotspot of the scene: a HUD button by its key ("camera", "photoAlbum-closed").
        HUD* hud = HUD::of(*scenes);
        if (HudButton* button = hud ? hud->getButton(id) : nullptr) return _tapHudButton(c, id, *button);
        // Separates a hotspot that exists but is hidden from a wrong id, which call for different
        // corrections in a script.
        bool hidden = false;
        if (Scene* scene = scenes->getCurrentScene())
            for (const auto& hotspot : scene->hotspots()) hidden = hidden || hotspot->hasID(id);
        return _fail(c, "a visible hotspot " + quote(id) + " in scene " + quote(sceneName),
                     hidden ? "only hidden ones" : "none");
    }
    // The box is read after settling and just before aiming, so it belongs to the scene now on
    // screen.
    auto box = target->hitBox();
    if (!box) return _fail(c, "a hit box for hotspot " + quote(id), "none");
    const platform::Point aim = aimAt(*scenes, *target, *box);
    const bool touch =
        app.Device ? !(app.Device->isDesktop() || app.Device->isWeb()) : platform::Input::mouseAsTouch();

    // What the scene manager will act on, named when it is not the hotspot meant.
    auto covered = [&]() {
        // Uses the position as the game's Mouse has it, not the one asked for, so the message also
        // shows when the two differ. The HUD and inventory bar are considered only if no hotspot
        // was picked at all.
        Hotspot* under = scenes->primaryHotspot();
        platform::Point at = app.Mouse ? app.Mouse->getPosition() : aim;
        std::string got;
        if (under)
            got = "hotspot " + quote(under->getID().value_or("")) + " over it";
        else if ((app.Inventory && app.Inventory->positionInBounds(at.x, at.y)) ||
                 (HUD::of(*scenes) && HUD::of(*scenes)->positionInBounds(at.x, at.y)))
            got = "the HUD or the inventory bar over it";
        else
            got = "no hotspot under the pointer";
        return _fail(c, "the pointer on hotspot " + quote(id) + " at " + point(at.x, at.y), got);
    };

    // _click is not used here, because the check has to fall between its steps: before the press
    // with a mouse, right after it with a finger.
    _pointer(aim.x, aim.y, false);
    if (!_frames(c, 1)) return false;
    // With a mouse the hotspot is picked as the pointer hovers; under a finger, as it goes down.
    if (!touch && scenes->primaryHotspot() != target) return covered();
    _pointer(aim.x, aim.y, true);
    if (!_frames(c, 1)) return false;
    if (touch && scenes->primaryHotspot() != target) return covered();
    // A second frame held, so the press lasts as long as the one _click makes.
    if (!_frames(c, 1)) return false;
    _pointer(aim.x, aim.y, false);
    return _frames(c, 1);
}

// Presses a button on a photo. With c.name "photo" the number is a slot of the open album page;
// otherwise it is one of the prints outside the album. Numbers start at 1 and are turned into an
// index by taking 1 off, with only the upper end tested here.
bool Autoplay::_photoButton(const Command& c, int number, const std::string& id) {
    auto& app = Vantor::instance();
    PhotoAlbum* album = app.PhotoAlbum.get();
    if (!album || !album->getView()) return _fail(c, "a photo album", "none in this build");
    if (!_settle(c)) return false;
    Photo* photo = nullptr;
    if (c.name == "photo") {
        if (!album->isOpen()) return _fail(c, "the album open for slot " + std::to_string(number), "it closed");
        const auto& slots = PhotoAlbumView::of(*album)->slots();
        if (number > static_cast<int>(slots.size()))
            return _fail(c, "a slot of the album page", "only " + std::to_string(slots.size()) + " a page");
        photo = slots[static_cast<std::size_t>(number - 1)].get();
    } else {
        const std::vector<Photo*> prints = Photo::printsOf(*album);
        if (number > static_cast<int>(prints.size()))
            return _fail(c, "print " + std::to_string(number), std::to_string(prints.size()) + " prints");
        photo = prints[static_cast<std::size_t>(number - 1)];
    }
    // A slot without a record has no picture, and the command stops here before it looks for a
    // button on it.
    if (!photo->record()) return _fail(c, "a photo in " + c.name + " " + std::to_string(number), "an empty slot");
    PhotoButton* button = photo->button(id);
    if (!button) return _fail(c, "a photo button (delete, edit, popout, clear, editor-close, editor-clear, "
                                 "popout-close, rotate, scale)", quote(id));
    // The buttons show while the pointer is over the photo; in the editor it covers the screen.
    if (!button->isVisible()) {
        // Hovers over the middle of the photo and allows three frames for its buttons to appear.
        // Visibility is then tested again, since the hover may have had no effect.
        const platform::Point centre = centredCentreOf(*photo->group());
        _pointer(centre.x, centre.y, false);
        if (!_frames(c, 3)) return false;
    }
    if (!button->isVisible())
        return _fail(c, "photo button " + quote(id) + " shown on " + c.name + " " + std::to_string(number), "it hidden");
    const platform::Point at = centredCentreOf(*button->group());
    return _click(c, at.x, at.y, 2);
}

// Drags a print over the scene. For "move", c.x and c.y are the offset; for "turn", c.x is an
// angle in degrees; otherwise c.x is the length by which the drag moves the scale button away from
// the centre. The work is to find a start and an end point, which the shared drag at the bottom
// then joins.
bool Autoplay::_handlePrint(const Command& c, int number, const std::string& how) {
    auto& app = Vantor::instance();
    PhotoAlbum* album = app.PhotoAlbum.get();
    // A missing album is treated as having no prints, so it is reported as 0 prints and needs no
    // message of its own.
    const std::vector<Photo*> prints = album ? Photo::printsOf(*album) : std::vector<Photo*>();
    if (number > static_cast<int>(prints.size()))
        return _fail(c, "print " + std::to_string(number) + " over the scene",
                     std::to_string(prints.size()) + " prints");
    Photo* print = prints[static_cast<std::size_t>(number - 1)];
    const platform::Point centre{print->group()->x, print->group()->y};
    platform::Point from = centre, to = centre;
    if (how == "move") {
        to = {centre.x + c.x, centre.y + c.y};
    } else {
        // Its buttons show while the pointer is over it.
        _pointer(centre.x, centre.y, false);
        if (!_frames(c, 3)) return false;
        PhotoButton* button = print->button(how == "turn" ? "rotate" : "scale");
        if (!button || !button->isVisible())
            return _fail(c, "the print's " + std::string(how == "turn" ? "rotate" : "scale") + " button", "it hidden");
        // Turning and scaling grab the print by a button, so what counts is that button's offset
        // from the centre. It is measured now, from where the button really stands after the
        // hover.
        from = centredCentreOf(*button->group());
        const float dx = from.x - centre.x, dy = from.y - centre.y;
        if (how == "turn") {
            // Rotates the offset about the centre: an offset of (50, 0) turned by 90 degrees ends
            // at (0, 50), at the same distance.
            const double a = c.x * 3.14159265358979323846 / 180;
            to = {centre.x + static_cast<float>(dx * std::cos(a) - dy * std::sin(a)),
                  centre.y + static_cast<float>(dx * std::sin(a) + dy * std::cos(a))};
        } else {
            // Stretches the offset along its own direction. For (30, 40) the length is 50, so c.x
            // of 25 gives a factor of 1.5 and an end at (45, 60). A button right on the centre has
            // no direction, and the factor of 1 avoids a division by zero.
            const float length = std::hypot(dx, dy);
            const float grow = length > 0 ? (length + c.x) / length : 1;
            to = {centre.x + dx * grow, centre.y + dy * grow};
        }
    }
    _pointer(from.x, from.y, false);
    if (!_frames(c, 2)) return false;
    _pointer(from.x, from.y, true);
    if (!_frames(c, 1)) return false;
    // In steps, as a hand would: a turn sweeps round the centre rather than cutting across it.
    constexpr int kSteps = 8;
    // Each position is worked out from the start point and not from the previous step, so rounding
    // does not add up; at i equal to kSteps it is the end point. A turn by 80 degrees goes round
    // in steps of 10.
    for (int i = 1; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        platform::Point at{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        if (how == "turn") {
            const double a = c.x * t * 3.14159265358979323846 / 180;
            const float dx = from.x - centre.x, dy = from.y - centre.y;
            at = {centre.x + static_cast<float>(dx * std::cos(a) - dy * std::sin(a)),
                  centre.y + static_cast<float>(dx * std::sin(a) + dy * std::cos(a))};
        }
        _pointer(at.x, at.y, true);
        if (!_frames(c, 1)) return false;
    }
    _pointer(to.x, to.y, false);
    return _frames(c, 2);
}

// Called by _tap, which has already waited for the scene and made sure input is not blocked. The
// group is tested too, because the position to click is taken from it.
bool Autoplay::_tapHudButton(const Command& c, const std::string& key, HudButton& button) {
    if (!button.isVisible() || !button.group())
        return _fail(c, "a visible HUD button " + quote(key), "it hidden");
    const platform::Point at = centredCentreOf(*button.group());
    return _click(c, at.x, at.y, 1);
}

// Brings a held item into view on the inventory bar and returns its slot, counted from 1. On
// success the bar is open, on the right page, and the icon in that slot is known to exist and to
// show the item, which _select and _drag rely on without checking again.
std::optional<int> Autoplay::_showItem(const Command& c, const std::string& itemId) {
    auto& app = Vantor::instance();
    Inventory* inventory = app.Inventory.get();
    // The comma with std::nullopt is needed: _fail returns a bool, and a bare return of it would
    // make an optional holding 0, which callers would take for a slot.
    if (!inventory) return _fail(c, "an inventory", "none in this build"), std::nullopt;
    ItemDefinition* item = inventory->getItemDefinition(itemId);
    if (!item) return _fail(c, "an item of game/data/inventory.json", quote(itemId)), std::nullopt;
    if (!inventory->isItemCurrentlyHeld(itemId))
        return _fail(c, quote(itemId) + " held", itemState(*inventory, itemId)), std::nullopt;
    InventoryView* view = InventoryView::of(*inventory);
    if (!view) return _fail(c, "the inventory bar", "none in this build"), std::nullopt;
    if (!_settle(c)) return std::nullopt;
    if (SceneManager::inputBlocked())
        return _fail(c, "in-game input for the inventory bar", blockedBy()), std::nullopt;
    if (!_openBar(c, *view)) return std::nullopt;

    // Read once the bar is open, as settling and opening have let frames pass. The place in the
    // list gives page and slot: with 8 slots a page, index 10 would be page 2, slot 3.
    const auto held = inventory->getHeldItems();
    const auto index = static_cast<int>(std::find(held.begin(), held.end(), itemId) - held.begin());
    const int page = index / InventoryView::kSlotsPerPage + 1;
    const int slot = index % InventoryView::kSlotsPerPage + 1;
    // Pages are turned by clicking one and the same arrow until the wanted page shows. The count
    // of turns ends the loop if that page never comes up.
    for (int turns = 0; view->getPage() != page; ++turns) {
        if (turns > view->getPageCount())
            return _fail(c, "page " + std::to_string(page) + " of the inventory bar",
                         "page " + std::to_string(view->getPage())),
                   std::nullopt;
        const platform::Point bar{view->group()->x, view->group()->y};
        if (!_click(c, bar.x + InventoryView::kArrowX, bar.y, 1)) return std::nullopt;
    }
    InventoryIcon* icon = view->getIcon(slot);
    // Page and slot were worked out from the order of the held items; this confirms that the bar
    // really shows the item there before anyone clicks or drags it.
    if (!icon || icon->getItem() != item) {
        const std::string shown =
            icon && icon->getItem() ? quote(icon->getItem()->id) : std::string("an empty slot");
        return _fail(c, quote(itemId) + " in slot " + std::to_string(slot) + " of the bar", shown),
               std::nullopt;
    }
    return slot;
}

// Does nothing but wait if the bar is already open. Otherwise it is opened through the HUD button,
// the way a player would do it, or by key when that button cannot be clicked.
bool Autoplay::_openBar(const Command& c, InventoryView& view) {
    auto& app = Vantor::instance();
    if (!view.isOpen()) {
        HUD* hud = app.SceneManager ? HUD::of(*app.SceneManager) : nullptr;
        HudButton* button = hud ? hud->getButton("inventory-closed") : nullptr;
        if (button && button->isVisible() && button->group()) {
            const platform::Point at = centredCentreOf(*button->group());
            if (!_click(c, at.x, at.y, 1)) return false;
        } else {
            // No button to click: the keyboard shortcut opens it as well.
            if (!_key(c, "i")) return false;
        }
    }
    // Let the bar slide into place, so its icons are where the player would see them.
    const auto limit = static_cast<std::uint64_t>(platform::Runtime::fps());
    // Waits at most one second of frames, until the bar is within half a unit of its open
    // position. Still moving at the end is not a failure, but a bar that has closed again is.
    for (std::uint64_t i = 0;
         i < limit && view.isOpen() && std::abs(view.group()->y - view.getOpenY()) > 0.5f; ++i)
        if (!_frames(c, 1)) return false;
    if (!view.isOpen()) return _fail(c, "the inventory bar open", "it closed");
    return true;
}

// Selects a held item by clicking its icon. One that is already selected counts as done and gets
// no click. Otherwise the selection is read back after the click, so a click that landed but
// selected something else still fails.
bool Autoplay::_select(const Command& c, const std::string& itemId) {
    auto& app = Vantor::instance();
    auto slot = _showItem(c, itemId);
    if (!slot) return false;
    InventoryView* view = InventoryView::of(*app.Inventory);
    ItemDefinition* item = app.Inventory->getItemDefinition(itemId);
    if (view->getSelectedItem() == item) return true;
    InventoryIcon* icon = view->getIcon(*slot);
    // _showItem has confirmed the icon in this slot, so it is used without a null check. Its
    // position is read only now, when the bar has stopped and the page is right.
    const platform::Point at = centredCentreOf(*icon->group());
    // The bar highlights the icon under the cursor, which follows the pointer a frame later.
    if (!_click(c, at.x, at.y, 2)) return false;
    if (view->getSelectedItem() != item) {
        ItemDefinition* selected = view->getSelectedItem();
        return _fail(c, quote(itemId) + " selected on the inventory bar",
                     selected ? quote(selected->id) + " selected" : std::string("nothing selected"));
    }
    return true;
}

// Carries a held item from the bar to a hotspot. The item is brought up first, because that may
// wait out a scene change and run many frames; looking up the hotspot before it could leave a
// pointer into a scene that is gone.
bool Autoplay::_drag(const Command& c, const std::string& itemId, const std::string& hotspotId) {
    auto& app = Vantor::instance();
    if (!app.SceneManager) return _fail(c, "a scene manager", "none in this build");
    auto slot = _showItem(c, itemId);
    if (!slot) return false;
    Hotspot* target = _findHotspot(hotspotId);
    if (!target || !target->hitBox())
        return _fail(c,
                     "a visible hotspot " + quote(hotspotId) + " in scene " +
                         quote(app.SceneManager->getCurrentSceneName().value_or("none")),
                     "none");
    const platform::Point goal = centreOf(*target->hitBox());
    InventoryIcon* icon = InventoryView::of(*app.Inventory)->getIcon(*slot);
    const platform::Point start = centredCentreOf(*icon->group());

    _pointer(start.x, start.y, false);
    if (!_frames(c, 2)) return false;
    _pointer(start.x, start.y, true);
    if (!_frames(c, 1)) return false;

    // The first step must carry the icon past its threshold without jumping its limit.
    const float dx = goal.x - start.x, dy = goal.y - start.y;
    // A goal nearer than kDragStart gives no useful direction, and at distance 0 the division
    // would fail, so the first step then goes along (0, -1) and the loop below comes back to the
    // goal.
    const float length = std::hypot(dx, dy);
    const platform::Point unit =
        length > kDragStart ? platform::Point{dx / length, dy / length} : platform::Point{0, -1};
    platform::Point at{start.x + unit.x * kDragStart, start.y + unit.y * kDragStart};
    _pointer(at.x, at.y, true);
    if (!_frames(c, 2)) return false;
    // Checked before the long way begins: an icon that did not come along would otherwise show up
    // only as a drop with no effect.
    if (!icon->isGrabbed() || !icon->hasBeenMoved())
        return _fail(c, "the icon of " + quote(itemId) + " to follow the pointer", "it stayed in its slot");

    // Moves by kDragStep a frame while more than that is left, aiming at the goal afresh each
    // time. With a step of 40 and 100 to go, 60 and then 20 remain, and the last stretch is made
    // by the move after the loop. The loop condition also keeps r above zero.
    while (std::hypot(goal.x - at.x, goal.y - at.y) > kDragStep) {
        const float rx = goal.x - at.x, ry = goal.y - at.y;
        const float r = std::hypot(rx, ry);
        at = {at.x + rx / r * kDragStep, at.y + ry / r * kDragStep};
        _pointer(at.x, at.y, true);
        if (!_frames(c, 1)) return false;
    }
    _pointer(goal.x, goal.y, true);
    if (!_frames(c, 2)) return false;
    // Tested while the icon is still held, at the position the game's Mouse reports, so a drop
    // that would land on another hotspot is reported and not played.
    const platform::Point pointer = app.Mouse ? app.Mouse->getPosition() : goal;
    Hotspot* under = app.SceneManager->getHotspotAt(pointer.x, pointer.y);
    if (under != target)
        return _fail(
            c, "hotspot " + quote(hotspotId) + " under the dragged icon at " + point(pointer.x, pointer.y),
            under ? "hotspot " + quote(under->getID().value_or("")) : std::string("no hotspot"));
    _pointer(goal.x, goal.y, false);
    return _frames(c, 2);
}

// --- Files ---

namespace {

// A bare file name has no parent and needs no folder. Success is read from ec and not from the
// return value of create_directories, which is also false when the folder already exists.
bool makeParentFolder(const std::string& file, std::string& error) {
    const fs::path parent = fs::path(file).parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) error = ec.message();
    return !ec;
}

}  // namespace

bool Autoplay::_saveScreenshot(const Command& c, const std::string& file) {
    std::string error;
    // The folder is made before the capture, so a bad path fails early and with its own message.
    if (!makeParentFolder(file, error)) return _fail(c, "a folder for " + quote(file), error);
    // Storage writes only inside its own folders, so the picture is made in the temporary one
    // and copied out.
    const std::string temporary = "autoplay-" + std::to_string(::getpid()) + ".png";
    // The process id in the temporary name keeps two games running at once from overwriting each
    // other's picture.
    platform::Capture::SaveOptions options;
    options.format = platform::Capture::Format::Png;
    if (!platform::Capture::save(platform::Stage::root(), temporary, platform::Directory::Temporary, options))
        return _fail(c, "a screenshot in " + quote(file), "the capture failed");
    auto from = platform::Storage::pathFor(temporary, platform::Directory::Temporary);
    std::error_code ec;
    // Copying works even when the target is on another file system, where a rename would fail. The
    // temporary file is removed before the result is judged, so a failed copy does not leave it
    // behind.
    if (from) fs::copy_file(*from, file, fs::copy_options::overwrite_existing, ec);
    (void)platform::Storage::remove(temporary, platform::Directory::Temporary);
    if (!from || ec)
        return _fail(c, "a screenshot in " + quote(file), ec ? ec.message() : "no temporary folder");
    return true;
}

// Writes the same data as state(), indented by two spaces. An existing file is replaced.
bool Autoplay::_writeDump(const Command& c, const std::string& file) {
    std::string error;
    if (!makeParentFolder(file, error)) return _fail(c, "a folder for " + quote(file), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << state().dump(2) << "\n";
    // Closed before the test, because buffered output may fail only when it is flushed; a full
    // disk would go unnoticed if the stream were tested first.
    out.close();
    if (!out) return _fail(c, "the state written to " + quote(file), "a write error");
    return true;
}

// Collects the game's state as one JSON object without changing it on purpose or stepping a frame.
// Most parts absent from the build are written as null, so a reader can tell them from empty ones;
// "focus" is left out altogether, and "menu" is an object in either case.
Json Autoplay::state() {
    auto& app = Vantor::instance();
    Json state = Json::object();
    state["frame"] = platform::Runtime::frameCount();
    state["timeMs"] = platform::Runtime::nowMs();

    if (SceneManager* scenes = app.SceneManager.get()) {
        auto current = scenes->getCurrentSceneName();
        // Null here means no current scene as well as no scene manager; the keys for history and
        // visited scenes are present only with a manager.
        state["scene"] = current ? Json(*current) : Json();
        state["history"] = scenes->sceneHistory();
        state["visited"] = scenes->visited();
        state["changingScene"] = scenes->isChanging();
        // Uses the same visibility rule as _findHotspot, so an id listed here is one that tap and
        // drag would find. Hotspots without an id are left out, as no command could name them.
        Json hotspots = Json::array();
        if (Scene* scene = scenes->getCurrentScene())
            for (const auto& h : scene->hotspots())
                if (h->getID() && h->isVisible().value_or(false)) hotspots.push_back(*h->getID());
        state["visibleHotspots"] = hotspots;
    } else {
        state["scene"] = nullptr;
    }

    if (KeyboardPlay* play = app.KeyboardPlay.get()) {
        // What focus moves over, in reading order, and what it rests on.
        Json order = Json::array();
        for (const auto& target : play->targets())
            order.push_back({{"id", target.id}, {"x", target.at.x}, {"y", target.at.y}});
        const auto focused = play->focused();
        state["focus"] = {{"on", KeyboardPlay::enabled()},
                          {"targets", order},
                          {"focused", focused ? Json(focused->id) : Json()}};
    }

    state["flags"] = app.Flags ? app.Flags->exportData() : Json();
    state["puzzles"] = app.Puzzles ? app.Puzzles->exportData() : Json();

    if (Inventory* inventory = app.Inventory.get()) {
        // The exported data is the base and live details are added to it, so a key of the same
        // name in the export would be overwritten by the lines below.
        Json part = inventory->exportData();
        part["heldNow"] = inventory->getHeldItems();
        auto selected = inventory->getSelectedItemID();
        part["selected"] = selected ? Json(*selected) : Json();
        part["barOpen"] = inventory->isOpen();
        if (InventoryView* view = InventoryView::of(*inventory)) part["page"] = view->getPage();
        state["inventory"] = part;
    } else {
        state["inventory"] = nullptr;
    }

    auto caption = app.Captions ? app.Captions->currentText() : std::nullopt;
    state["caption"] = caption ? Json(*caption) : Json();

    HUD* hud = app.SceneManager ? HUD::of(*app.SceneManager) : nullptr;
    if (hud) {
        Json buttons = Json::object();
        // Hidden buttons are listed too, with false, so a reader can tell a hidden button from one
        // that does not exist.
        for (const auto& [key, button] : hud->buttons()) buttons[key] = button->isVisible();
        state["hud"] = {
            {"hidden", hud->isHidden()}, {"forceHidden", hud->isForceHidden()}, {"buttons", buttons}};
    } else {
        state["hud"] = nullptr;
    }

    if (PhotoAlbum* album = app.PhotoAlbum.get()) {
        Json prints = Json::array();
        // Prints are listed in the order printsOf gives them, the order in which _photoButton and
        // _handlePrint count, so the first entry is print 1 in a script.
        for (const Photo* print : Photo::printsOf(*album)) {
            const auto& g = print->group();
            prints.push_back({{"photo", print->record() ? Json(print->record()->filename) : Json()},
                              {"x", g->x},
                              {"y", g->y},
                              {"rotation", g->rotation},
                              {"scale", g->xScale}});
        }
        PhotoAlbumView* view = PhotoAlbumView::of(*album);
        // Page 0 stands for an album without a view, and "editing" is null unless a photo is open
        // in the editor.
        state["album"] = {{"open", album->isOpen()},
                          {"page", view ? view->getPage() : 0},
                          {"pages", album->countPages()},
                          {"editing", view && view->editing() ? Json(*view->editing()->slot()) : Json()},
                          {"notes", album->exportData()},
                          {"prints", prints}};
    } else {
        state["album"] = nullptr;
    }

    if (Camera* camera = app.Camera.get())
        state["camera"] = {{"photos", camera->exportData()},
                           {"busy", camera->isBusy()},
                           {"beingWritten", camera->pendingPhotos()}};
    else
        state["camera"] = nullptr;

    if (app.Chapters)
        state["chapter"] = {{"current", app.Chapters->getCurrent()},
                            {"titleCardShown", app.Chapters->beingShown()}};
    else
        state["chapter"] = nullptr;

    // Built with null names first and filled in afterwards, so all three keys are present whether
    // or not there is a menu layer. A screen and a popup can both be named at once, as they are
    // asked for separately.
    Json menu = {{"open", frontendOpen()}, {"screen", nullptr}, {"popup", nullptr}};
    if (Frontend* frontend = app.Frontend.get()) {
        if (const auto& name = frontend->currentScreenName()) menu["screen"] = *name;
        if (const auto& name = frontend->currentPopupName()) menu["popup"] = *name;
    }
    state["menu"] = menu;
    return state;
}

}  // namespace vantor
