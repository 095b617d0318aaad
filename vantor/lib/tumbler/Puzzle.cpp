/*
 * Carries what the splash puzzles share, from the first touch to the end. touch decides whether a
 * press belongs to the puzzle and passes it to the virtual hooks; onComplete or onFail then plays
 * a sound, fades the group out and hands control back to the splash through _hide. _finished ties
 * these together: set as the fade begins, it shuts out later touches and a second ending. The two
 * static readers check an entry's values and report the reason when one does not fit.
 */
#include "vantor/lib/tumbler/Puzzle.h"

#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/core/Window.h"
#include "platform/display/Shapes.h"
#include "platform/native/Native.h"
#include "platform/storage/Storage.h"
#include "vantor/lib/tumbler/Core.h"

namespace tumbler {

using nlohmann::json;

namespace {

constexpr double kFadeMs = 500;

std::shared_ptr<platform::Sound> librarySound(const std::string& name) {
    return platform::Sound::load(std::string(Core::kFolder) + "tumbler/audio/" + name);
}

// A null sound is skipped, so a puzzle without its sounds still plays.
void play(const std::shared_ptr<platform::Sound>& sound) {
    if (sound) platform::Audio::play(sound, -1);
}

}  // namespace

// The parameters and the entry are held as copies, so the caller's may go away. With the default
// shadow height of 1 the offsets are 0.25 across and 0.5 down.
Puzzle::Puzzle(const Params& params, long long index, const json& config)
    : _params(params),
      _shadowX(params.shadowHeight / 4),
      _shadowY(params.shadowHeight / 2),
      _index(index),
      _config(config) {
    _group = platform::Group::create();
    _group->name = "tumbler.puzzle";
    _items = platform::Group::create();
    _completeSound = librarySound("onComplete.wav");
    _failSound = librarySound("onFail.wav");
    _selectSound = librarySound("onSelect.wav");
}

// The fade's callback holds a bare `this`, so the tween must be cancelled before the puzzle is
// gone.
Puzzle::~Puzzle() {
    platform::Tween::cancelAll(_group.get());
}

// `out` is written only on success. 3 and 3.0 pass, 3.5 does not.
bool Puzzle::wholeNumber(const json& config, const char* key, int low, int high, int& out, std::string& problem) {
    auto it = config.find(key);
    if (it == config.end() || !it->is_number()) {
        problem = std::string("\"") + key + "\" is not a number";
        return false;
    }
    const double v = it->get<double>();
    // The range is checked on the double, before the cast, so a huge value such as 1e20 never
    // reaches the int conversion.
    if (v != std::floor(v) || v < low || v > high) {
        problem = std::string("\"") + key + "\" is not a whole number from " + std::to_string(low) + " to " +
                  std::to_string(high);
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// Use `out` only when this returns true: with a range of 1 to 9, [1, 2, 2.5] fails but leaves 1
// and 2 in it.
bool Puzzle::numberList(const json& value, const char* what, int low, int high, std::vector<int>& out,
                        std::string& problem) {
    if (!value.is_array() || value.empty() || value.size() > static_cast<std::size_t>(kMaxSequence)) {
        problem = std::string(what) + " is not a list of 1 to " + std::to_string(kMaxSequence) + " entries";
        return false;
    }
    out.clear();
    for (const auto& e : value) {
        if (!e.is_number() || e.get<double>() != std::floor(e.get<double>()) || e.get<double>() < low ||
            e.get<double>() > high) {
            problem = std::string(what) + " holds something other than a whole number from " + std::to_string(low) +
                      " to " + std::to_string(high);
            return false;
        }
        out.push_back(static_cast<int>(e.get<double>()));
    }
    return true;
}

void Puzzle::_createBorder(float width, float height) {
    // Measured before the frame is added, so with default sizes the puzzle's content must already
    // be in the group: content 200 wide gets a frame 250 wide.
    const auto b = _group->contentBounds();
    if (width < 0) width = 1.25f * b.width();
    if (height < 0) height = 1.25f * b.height();
    const float cx = platform::Window::contentCentreX(), cy = platform::Window::contentCentreY();
    auto frame = platform::RectNode::create(width, height, 5);
    frame->x = cx;
    frame->y = cy;
    frame->setFillColour({0, 0, 0, 0.01f});
    frame->strokeWidth = 5;
    frame->strokeColour = {0, 0, 0, 1};
    auto shadow = platform::RectNode::create(width, height, 5);
    shadow->x = cx + _params.shadowHeight / 2;
    shadow->y = cy + _params.shadowHeight;
    shadow->fill = platform::Paint::none();
    shadow->strokeWidth = 5;
    shadow->strokeColour = {0, 0, 0, 1};
    shadow->alpha = 0.25f;
    _group->insert(0, frame);
    _group->insert(1, shadow);
}

// Leaves a gap of 10 between neighbours: for w = 40, column 1 is at 40 and column 2 at 90.
platform::Point Puzzle::gridPosition(int c, int r, float w, float h) {
    return {static_cast<float>(c) * (w + 10) - 10, static_cast<float>(r) * (h + 10) - 10};
}

// Works from the items' measured size, so it must run after the grid is filled.
void Puzzle::_centreGrid() {
    const auto b = _items->contentBounds();
    _items->x = platform::Window::contentCentreX() - b.width() / 2 - 10;
    _items->y = platform::Window::contentCentreY() - b.height() / 2 - 10;
}

void Puzzle::_playSelect() { play(_selectSound); }

// Focus is decided when the touch begins and kept until it ends, so a drag that leaves the items
// still reaches the hooks. Any phase other than Began or Moved counts as the end.
void Puzzle::touch(platform::TouchPhase phase, float x, float y) {
    if (_finished || !_group->isVisible) return;
    // Only touches that reach the rings, buttons or tiles count as playing: a tap beside them
    // leaves the idle timer running.
    if (phase == platform::TouchPhase::Began) {
        const auto b = _items->contentBounds();
        _focus = x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
        if (!_focus) return;
        // Comes before the hook, so a hook that starts the idle timer again does not have it
        // cancelled straight after.
        if (Tumbler) Tumbler->onPuzzleInteraction();
        _began(x, y);
        return;
    }
    if (!_focus) return;
    if (Tumbler) Tumbler->onPuzzleInteraction();
    if (phase == platform::TouchPhase::Moved) {
        _moved(x, y);
        return;
    }
    _focus = false;
    _ended(x, y);
}

// Stores the following index, so finishing puzzle 3 writes "4". The result of the write is
// ignored: a failure does not hold up the ending.
void Puzzle::onComplete() {
    if (_finished) return;
    completed = true;
    (void)platform::Storage::write("tumbler.dat", platform::Directory::Documents, std::to_string(_index + 1));
    play(_completeSound);
    _fadeAndFinish();
}

// Writes nothing, so the stored index stays as it was.
void Puzzle::onFail() {
    if (_finished) return;
    completed = false;
    play(_failSound);
    _fadeAndFinish();
}

void Puzzle::_fadeAndFinish() {
    // Set before the fade starts, not when it ends; otherwise touches during those 500 ms could
    // trigger another ending.
    _finished = true;
    platform::Tween::to(_group, platform::TweenTarget{.alpha = 0.01f}, kFadeMs, 0, platform::Easing::Linear, [this] {
        const auto info = platform::Native::systemInfo();
        const bool desktop = info.platform == "macos" || info.platform == "win32" || info.platform == "linux";
        if (desktop && info.environment != "simulator") platform::Input::setSystemPointerVisible(false);
        // Must come before _hide, which does nothing while a puzzle shows.
        _group->isVisible = false;
        if (Tumbler) Tumbler->_hide();
    });
}

}  // namespace tumbler
