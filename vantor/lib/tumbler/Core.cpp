/*
 * Plays a timed splash screen: a gradient background, a title, sliding letters and a jittering
 * logo that can be tapped to open a puzzle. build creates the nodes, starts the puzzle download
 * and arms a timer; from there _show, _shown, _hide, _hidden and destroy follow one another
 * through timers and tween callbacks, reporting each stage to the listener. Mouse and touch input
 * both end in _pointer, which feeds the puzzle while it is visible and otherwise looks for a tap
 * on the logo. Callbacks capture the Core, so destroy has to cancel them before the object goes
 * away.
 */
#include "vantor/lib/tumbler/Core.h"

#include <algorithm>
#include <charconv>

#include "platform/audio/Audio.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "platform/native/Native.h"
#include "platform/net/Http.h"
#include "platform/storage/Storage.h"
#include "vantor/lib/tumbler/Puzzle.h"

namespace tumbler {

using nlohmann::json;
using platform::Directory;
using platform::Easing;
using platform::Tween;
using platform::TweenTarget;

Core* Tumbler = nullptr;

namespace {

// Segment images are numbered from 1, so this is also the number of the last file that _createLogo
// loads.
constexpr int kSegments = 6;
// Used twice: the wait before the logo sound in an animated entrance, and the wait before that
// sound is released once hiding has begun.
constexpr double kSoundDelayMs = 650;
constexpr double kLogoFadeMs = 500;
constexpr double kLogoFadeDelayMs = 500;
constexpr double kTitleSlideMs = 500;
constexpr double kLetterSlideMs = 250;
// Letter i, counted from 0, starts its entrance at kLetterDelayMs + kLetterStepMs * (i + 1). The
// first starts at 900 ms and the fourth at 1350 ms, arriving at 1600 ms.
constexpr double kLetterDelayMs = 750;
constexpr double kLetterStepMs = 150;
constexpr double kLetterExitStepMs = 100;
constexpr float kHidden = 0.01f;
// Where the downloaded puzzle list is kept. The platform gives each run a temporary folder of its
// own and removes it at the end, so a copy there would never serve a later start that cannot
// reach the server; the caches folder is the one that outlives the run.
constexpr auto kListDirectory = Directory::Caches;
constexpr const char* kListFile = "puzzles.json";

std::string asset(const std::string& relative) { return std::string(Core::kFolder) + relative; }

// The screen's pixel sides, named for a landscape game: the long side is the pixel height of
// a device held upright and the short side its pixel width. Backgrounds span the long side;
// the text slides by the short one.
float longSide() {
    // A platform that reports no screen size gives 0 here, and the content width is used instead
    // so the background never has zero width for that reason.
    const float side = static_cast<float>(std::max(platform::Window::screenPixelWidth(), platform::Window::screenPixelHeight()));
    return side > 0 ? side : platform::Window::contentWidth();
}

float shortSide() {
    const float side = static_cast<float>(std::min(platform::Window::screenPixelWidth(), platform::Window::screenPixelHeight()));
    return side > 0 ? side : platform::Window::contentHeight();
}

bool isSimulator() { return platform::Native::systemInfo().environment == "simulator"; }

// Tries the font inside the library's folder first, then the path as given. Returns null when both
// fail, so callers must check. Because of the halved scale, width() and height() of the result
// have to be multiplied by the scale to get the drawn size: size 40 is created at 80.
std::shared_ptr<platform::TextNode> makeText(const std::string& text, const std::string& font, float size,
                                             platform::Colour colour) {
    platform::TextNode::Params p;
    p.text = text;
    p.font = asset(font);
    p.fontSize = size * 2;  // drawn at twice the size and halved: sharp on dense screens
    p.align = platform::TextAlign::Center;
    p.colour = colour;
    auto node = platform::TextNode::create(p);
    if (!node) {
        // A font given by path outside the library's folder.
        p.font = font;
        node = platform::TextNode::create(p);
    }
    if (node) node->xScale = node->yScale = 0.5f;
    return node;
}

}  // namespace

// Creates the single Core on first use and returns the same one until unload. A Core that has been
// destroyed is still returned, and its build does nothing, so a second splash needs unload first.
Core& load() {
    if (!Tumbler) Tumbler = new Core();
    return *Tumbler;
}

// Deleting runs destroy if it has not run yet. References obtained from load are dangling
// afterwards.
void unload() {
    delete Tumbler;
    Tumbler = nullptr;
}

Core::Core() {
    _group = platform::Group::create();
    _group->name = "tumbler";
    platform::Stage::root()->insert(_group);
    // Other code may add nodes to the stage at any time, so the splash is raised again on each
    // frame for as long as it has a parent.
    _frameListener = platform::Runtime::addFrameListener([this] {
        if (_group && _group->parent()) _group->toFront();
    });
    // Mouse events carry whether the button is held, not its changes, so _mouseDown turns them
    // into touch phases. Held, held, up becomes Began, Moved, Ended; movement with the button up
    // and no press before it sends nothing.
    _mouseListener = platform::Input::addMouseListener([this](const platform::MouseEvent& e) {
        platform::Input::setSystemPointerVisible(true);
        // The desktop's pointer plays the puzzles as a finger would.
        if (e.primary && !_mouseDown) {
            _mouseDown = true;
            _pointer(platform::TouchPhase::Began, e.x, e.y);
        } else if (e.primary) {
            _pointer(platform::TouchPhase::Moved, e.x, e.y);
        } else if (_mouseDown) {
            _mouseDown = false;
            _pointer(platform::TouchPhase::Ended, e.x, e.y);
        }
    });
    _touchListener = platform::Input::addTouchListener([this](const platform::TouchEvent& e) {
        _pointer(e.phase, e.x, e.y);
    });
}

Core::~Core() {
    if (!_destroyed) destroy();
}

// Starts a one-shot timer and records its id in _timers so that destroy can cancel it. The id is
// known only after Timer::after returns, yet the callback needs it, hence the shared slot. The id
// is erased before the callback runs, so the callback is free to start further timers.
std::uint64_t Core::_after(double ms, std::function<void()> callback) {
    // Each timer forgets itself when it fires, so the endless distortion keeps no history.
    auto slot = std::make_shared<std::uint64_t>(0);
    *slot = platform::Timer::after(ms, [this, slot, callback = std::move(callback)] {
        _timers.erase(*slot);
        callback();
    });
    _timers.insert(*slot);
    return *slot;
}

// Raises the group after the listener has run, since the listener may have added nodes above it.
// The parent check covers a listener that took the splash down.
void Core::_emit(const char* type, const char* phase) {
    if (_listener) _listener(Event{type, phase});
    if (_group && _group->parent()) _group->toFront();
}

// Works once per Core; later calls, and calls after destroy, are ignored. The listener is stored
// before anything else so that it hears "build will", which goes out before the parameters are
// read.
void Core::build(std::optional<json> params, Listener listener) {
    if (_built || _destroyed) return;
    _built = true;
    _listener = std::move(listener);
    _emit("build", "will");

    _params = Params::from(Params::table(params), _defaultPuzzleURL);
    if (_params.soundEnabled) {
        // Reserves a channel only when there is none, leaving a larger reservation made elsewhere
        // as it is.
        if (platform::Audio::reservedChannels() < 1) platform::Audio::reserveChannels(1);
        _logoSound = platform::Sound::load(asset("tumbler/audio/quazz.wav"));
    }

    _createBackground();
    _createText();
    _createLogo();
    _text->isVisible = false;
    _logo->isVisible = false;
    const float textHeight = _text->contentBounds().height();
    // Must come before the logo is placed, because a logo that is not central takes its height
    // from the text group's y. With a group at y 0 and 200 high, central text moves to -100 and
    // the logo sits at the centre - 100 - 70.
    if (_params.text.central) _text->y -= textHeight / 2;
    _logo->x = platform::Window::contentCentreX();
    _logo->y = platform::Window::contentCentreY() + (_params.logo.central ? 0 : _text->y - 0.35f * textHeight);

    _active = true;
    _emit("build", "did");

    // Started before the show delay, so the list can arrive while the splash is still waiting. The
    // sequence does not wait for it; until a puzzle exists, taps on the logo do nothing.
    _fetchPuzzles();
    _after(_params.delay, [this] { _show(); });
}

// Two rectangles, each half the short side high, meet on the centre line. With a short side of
// 1080 they are 540 high, centred 270 above and below it.
void Core::_createBackground() {
    const float cx = platform::Window::contentCentreX(), cy = platform::Window::contentCentreY();
    const float w = longSide(), h = shortSide() / 2;
    for (int side : {-1, 1}) {
        auto half = platform::RectNode::create(w, h);
        half->x = cx;
        half->y = cy + side * h / 2;
        // From the first colour on the centre line to the second at the outer edge.
        half->fill = platform::Paint::gradient(_params.colours.backInner, _params.colours.backOuter,
                                               side < 0 ? platform::GradientDirection::Up
                                                        : platform::GradientDirection::Down);
        _group->insert(half);
    }
}

void Core::_createText() {
    _text = platform::Group::create();
    _text->name = "tumbler.text";
    _group->insert(_text);
    const float cx = platform::Window::contentCentreX();
    const float titleY = 0.65f * platform::Window::contentHeight() + 10;
    const float sh = _params.shadowHeight;
    const auto& t = _params.text;

    // The shadow is a second copy in the other colour, inserted before the title so that it lies
    // beneath. It is offset by half the shadow height sideways and the whole of it downwards: 4
    // gives 2 and 4.
    _titleShadow = makeText(t.title, t.primaryFont, t.fontSize, _params.colours.secondary);
    _title = makeText(t.title, t.primaryFont, t.fontSize, _params.colours.primary);
    float titleHeight = 0;
    if (_titleShadow) {
        _titleShadow->x = cx + sh / 2;
        _titleShadow->y = titleY + sh;
        _text->insert(_titleShadow);
    }
    if (_title) {
        _title->x = cx;
        _title->y = titleY;
        _text->insert(_title);
        titleHeight = _title->height() * _title->yScale;
    }

    _row = platform::Group::create();
    _text->insert(_row);
    const float letterSize = t.fontSize * 0.2f;
    for (std::size_t i = 0; i < t.subtitle.size(); ++i) {
        const float x = static_cast<float>(i) * t.subtitleGap;
        auto shadow = makeText(t.subtitle[i], t.secondaryFont, letterSize, _params.colours.secondary);
        auto letter = makeText(t.subtitle[i], t.secondaryFont, letterSize, _params.colours.primary);
        // A letter and its shadow are kept or dropped together, so _letters and _letterShadows
        // stay the same length and share an index.
        if (!shadow || !letter) continue;
        shadow->x = x + sh / 2;
        shadow->y = sh;
        letter->x = x;
        _row->insert(shadow);
        _row->insert(letter);
        _letterShadows.push_back(shadow);
        _letters.push_back(letter);
    }
    // Letters are centred on their own x, so the row's left edge lies half a letter left of its
    // origin. A row 300 wide with a first letter of 20 gets x = centre - 150 + 10, which puts its
    // left edge at centre - 150.
    const float rowWidth = _row->contentBounds().width();
    const float firstWidth = _letters.empty() ? 0 : _letters.front()->width() * _letters.front()->xScale;
    _row->x = cx - rowWidth / 2 + firstWidth / 2;
    _row->y = titleY + titleHeight / 2;
}

void Core::_createLogo() {
    _logo = platform::Group::create();
    _logo->name = "tumbler.logo";
    _group->insert(_logo);
    const float size = _params.logo.size, sh = _params.shadowHeight;
    for (int i = 1; i <= kSegments; ++i) {
        const std::string path = asset("tumbler/images/logo/" + std::to_string(i) + ".png");
        auto shadow = platform::ImageNode::create(path, size * 2, size * 2);
        auto segment = platform::ImageNode::create(path, size * 2, size * 2);
        // Skipping both images when one is missing keeps _segments, _segmentShadows and
        // _segmentHome aligned; _distort uses one index for all three.
        if (!shadow || !segment) continue;
        float home = 0;
        // The home offset is where a segment rests and where each jolt of the distortion returns
        // it. With startsFixed, segments 2, 4 and 6 rest at -3, segment 5 at 0.5 and the others at
        // 0.
        if (_params.logo.startsFixed) home = (i == 2 || i == 4 || i == 6) ? -3.0f : (i == 5 ? 0.5f : 0.0f);
        shadow->xScale = shadow->yScale = segment->xScale = segment->yScale = 0.5f;
        shadow->setFillColour(_params.colours.secondary);
        segment->setFillColour(_params.colours.primary);
        shadow->x = home + sh / 2;
        shadow->y = sh;
        segment->x = home;
        _logo->insert(shadow);
        _logo->insert(segment);
        _segmentShadows.push_back(shadow);
        _segments.push_back(segment);
        _segmentHome.push_back(home);
    }
}

// The middle of the drawn bounds, shadows included, or {0, 0} before the logo has been created.
platform::Point Core::logoCentre() const {
    if (!_logo) return {};
    auto b = _logo->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

void Core::_fetchPuzzles() {
    // No download on this platform or without an address: the puzzle is made at once from whatever
    // list is on disk.
    if (platform::Native::systemInfo().platform == "nx64" || _params.puzzleURL.empty()) {
        _createPuzzle();
        return;
    }
    const std::string file = platform::Storage::directory(kListDirectory) + "/" + kListFile;
    _download = platform::Http::download(_params.puzzleURL, file, [this](const platform::HttpResponse&) {
        // Cleared first, so destroy does not try to cancel a request that has already ended.
        _download = 0;
        // Failed or not: the file from this or an earlier run, else the local list.
        _createPuzzle();
    });
}

// The 1-based position in the puzzle list, read from a small text file. Whitespace is dropped, so
// " 12\n" gives 12. A missing file, an empty one, "12a" or a number below 1 gives 1. A number too
// large for the type gives the maximum, which lies past the end of any list and so selects no
// puzzle.
long long Core::storedPuzzleIndex() {
    auto text = platform::Storage::isFile("tumbler.dat", Directory::Documents)
                    ? platform::Storage::read("tumbler.dat", Directory::Documents)
                    : std::nullopt;
    if (!text) return 1;
    std::string digits;
    for (char c : *text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') digits += c;
    long long index = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error == std::errc::result_out_of_range) return std::numeric_limits<long long>::max();
    if (error != std::errc() || end != digits.data() + digits.size() || index < 1) return 1;
    return index;
}

void Core::_createPuzzle() {
    if (_destroyed || _puzzle) return;
    std::optional<std::string> text;
    std::string source = kListFile;
    if (platform::Storage::isFile(kListFile, kListDirectory)) text = platform::Storage::read(kListFile, kListDirectory);
    // The bundled list is used only when the cached one is absent or cannot be read. A cached file
    // that is readable but not a JSON array ends in the log message below.
    if (!text) {
        source = asset("tumbler/data/puzzles.json");
        text = platform::Storage::read(source, Directory::Resource);
    }
    if (!text) return;
    auto list = decodeJson(*text);
    if (!list || !list->is_array()) {
        platform::log("File error: the splash's puzzle list \"" + source + "\" is not a JSON array; no puzzle");
        return;
    }
    const long long index = storedPuzzleIndex();
    // With three entries, index 3 picks element 2, and index 4 leaves the splash without a puzzle.
    if (index < 1 || static_cast<unsigned long long>(index) > list->size()) return;
    _puzzle = Puzzle::create(_params, index, (*list)[static_cast<std::size_t>(index - 1)]);
    if (!_puzzle) return;
    // Created hidden and kept ready; _openPuzzle makes it visible.
    _puzzle->group()->isVisible = false;
    _group->insert(_puzzle->group());
}

// The puzzle usually exists long before it is opened, so its group's visibility is what tells
// whether it is in play.
bool Core::isPuzzleShowing() const {
    return _puzzle && _puzzle->group()->isVisible;
}

// Reveals the nodes and runs the entrance. Without animation the sound plays and _shown follows
// immediately; otherwise everything starts off its place or faded and is tweened home, and the
// last letter's shadow calls _shown. Tween ids are kept so that _endEntrance can cut the entrance
// short.
void Core::_show() {
    if (_destroyed) return;
    _showing = true;
    _emit("show", "will");
    _text->isVisible = !_params.text.hidden;
    _logo->isVisible = !_params.logo.hidden;
    if (_params.logo.quazzy) _startDistortion();
    if (!_params.animated) {
        if (_params.logo.quazzy) _playLogoSound();
        _shown();
        return;
    }
    // The id is kept apart from the others so that _releaseLogoSound can stop a sound that has not
    // started yet, for instance when the logo is tapped early.
    _soundTimer = _after(kSoundDelayMs, [this] {
        _soundTimer = 0;
        if (_params.logo.quazzy) _playLogoSound();
    });
    const float cx = platform::Window::contentCentreX(), sh = _params.shadowHeight;
    _logo->alpha = kHidden;
    _entranceTweens.push_back(Tween::to(_logo, TweenTarget{.alpha = 1.0f}, kLogoFadeMs, kLogoFadeDelayMs));
    const float from = -0.6f * platform::Window::contentWidth();
    if (_title) {
        _title->x = from;
        _entranceTweens.push_back(Tween::to(_title, TweenTarget{.x = cx}, kTitleSlideMs, 0, Easing::InOutQuad));
    }
    if (_titleShadow) {
        _titleShadow->x = from + sh / 2;
        _entranceTweens.push_back(
            Tween::to(_titleShadow, TweenTarget{.x = cx + sh / 2}, kTitleSlideMs, 0, Easing::InOutQuad));
    }
    const float enter = 0.7f * shortSide();
    for (std::size_t i = 0; i < _letters.size(); ++i) {
        const double delay = kLetterDelayMs + kLetterStepMs * static_cast<double>(i + 1);
        const float home = static_cast<float>(i) * _params.text.subtitleGap;
        _letters[i]->x = enter;
        _letterShadows[i]->x = enter + sh / 2;
        _entranceTweens.push_back(
            Tween::to(_letters[i], TweenTarget{.x = home}, kLetterSlideMs, delay, Easing::InOutQuad));
        // All letters take equally long and the last starts latest, so its shadow's end marks the
        // end of the entrance.
        const bool last = i + 1 == _letters.size();
        _entranceTweens.push_back(
            Tween::to(_letterShadows[i], TweenTarget{.x = home + sh / 2}, kLetterSlideMs, delay, Easing::InOutQuad,
                      last ? std::function<void()>([this] { _shown(); }) : std::function<void()>()));
    }
    // With no letters the entrance still takes its whole time.
    if (_letters.empty()) _entranceTimer = _after(kLetterDelayMs + kLetterSlideMs, [this] { _shown(); });
}

// Ends the entrance and starts the display time, which therefore counts from here and not from
// _show. The _shownDone check makes "show did" go out once, even if _endEntrance got there first.
void Core::_shown() {
    if (_destroyed || _shownDone) return;
    _shownDone = true;
    _entranceTweens.clear();
    _entranceTimer = 0;
    _emit("show", "did");
    if (_params.screenshot.enabled) {
        _after(_params.screenshot.delay, [this] {
            // The long side comes first whichever way the device is held, for example
            // splash-1920x1080.jpg.
            const std::string name = "splash-" + std::to_string(static_cast<int>(longSide())) + "x" +
                                     std::to_string(static_cast<int>(shortSide())) + ".jpg";
            platform::Capture::SaveOptions options;
            options.format = platform::Capture::Format::Jpeg;
            (void)platform::Capture::save(_group, name, Directory::Documents, options);
        });
    }
    // Fires once. If a puzzle is open by then _hide returns without effect, and the splash stays
    // until _hide is called again.
    _after(_params.duration, [this] { _hide(); });
}

void Core::_startDistortion() {
    for (std::size_t i = 0; i < _segments.size(); ++i) _distort(i);
}

// One jolt of an endless loop: wait 100 to 150 ms, jump aside, slide home in 25 to 50 ms, start
// again. The segment's tween restarts the loop, not its shadow's, so each segment has a single
// chain running.
void Core::_distort(std::size_t segment) {
    const double wait = static_cast<double>(platform::Random::uniformInt(100, 150));
    _after(wait, [this, segment] {
        if (_destroyed) return;
        // The two limits are drawn separately, so the range itself varies between jolts: a = 2 and
        // b = 1 allow -2 to 1. The offset stays within 2 either way.
        const auto a = platform::Random::uniformInt(1, 2);
        const auto b = platform::Random::uniformInt(1, 2);
        const float offset = static_cast<float>(platform::Random::uniformInt(-a, b));
        const double back = static_cast<double>(platform::Random::uniformInt(25, 50));
        const float home = _segmentHome[segment], sh = _params.shadowHeight;
        _segments[segment]->x = home + offset;
        _segmentShadows[segment]->x = home + offset + sh / 2;
        Tween::to(_segmentShadows[segment], TweenTarget{.x = home + sh / 2}, back, 0, Easing::InOutQuad);
        Tween::to(_segments[segment], TweenTarget{.x = home}, back, 0, Easing::InOutQuad,
                  [this, segment] { _distort(segment); });
    });
}

void Core::_playLogoSound() {
    if (!_logoSound || _destroyed) return;
    _logoChannel = platform::Audio::play(_logoSound, 0);
}

// Cancels a sound still to come, stops one that is playing and then drops it, after which
// _playLogoSound does nothing. May be called repeatedly, as opening the puzzle, hiding and destroy
// all do.
void Core::_releaseLogoSound() {
    if (_soundTimer) {
        platform::Timer::cancel(_soundTimer);
        _soundTimer = 0;
    }
    if (_logoChannel >= 0) {
        platform::Audio::stop(_logoChannel);
        _logoChannel = -1;
    }
    _logoSound.reset();
}

// A visible puzzle receives every phase. Otherwise a press inside the logo's bounds sets
// _logoTouched, and the end of that touch opens the puzzle. Nothing is handled before build has
// finished or after destroy.
void Core::_pointer(platform::TouchPhase phase, float x, float y) {
    if (!_active || _destroyed) return;
    if (isPuzzleShowing()) {
        _puzzle->touch(phase, x, y);
        return;
    }
    if (!_logo || !_logo->isVisible) return;
    if (phase == platform::TouchPhase::Began) {
        auto b = _logo->contentBounds();
        _logoTouched = x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
        return;
    }
    // Movement neither completes nor cancels a tap; only where it began is tested.
    if (phase == platform::TouchPhase::Moved || !_logoTouched) return;
    _logoTouched = false;
    if (_hiding || !_puzzle || !_params.puzzleEnabled) return;
    _openPuzzle();
}

// Swaps the logo and text for the puzzle, silences the logo sound and starts the idle countdown.
// Callers must have checked that _puzzle exists.
void Core::_openPuzzle() {
    platform::Input::setSystemPointerVisible(true);
    _releaseLogoSound();
    _logo->isVisible = false;
    _text->isVisible = false;
    _puzzle->group()->isVisible = true;
    _puzzle->group()->toFront();
    startPuzzleHideTimer();
}

// Stops the idle countdown without starting another; startPuzzleHideTimer does that.
void Core::onPuzzleInteraction() {
    if (_idleTimer) {
        platform::Timer::cancel(_idleTimer);
        _idleTimer = 0;
    }
}

// Cancels the previous countdown first, so no more than one runs. When it expires, a puzzle that
// is neither completed nor finished is failed.
void Core::startPuzzleHideTimer() {
    onPuzzleInteraction();
    _idleTimer = _after(_params.idleTimer, [this] {
        _idleTimer = 0;
        if (_puzzle && !_puzzle->completed && !_puzzle->isFinished()) _puzzle->onFail();
    });
}

// Starts the exit once, and not while a puzzle is visible. _endEntrance has to run before the new
// tweens, or entrance tweens would still be moving the same nodes and could report the show after
// the hiding began.
void Core::_hide() {
    if (_destroyed || _hiding || !_built) return;
    if (isPuzzleShowing()) return;
    onPuzzleInteraction();
    _endEntrance();
    // Back after a puzzle took them away; what the parameters hide stays hidden.
    _text->isVisible = !_params.text.hidden;
    _logo->isVisible = !_params.logo.hidden;
    _hiding = true;
    _emit("hide", "will");
    if (!_params.animated) {
        _hidden();
        return;
    }
    Tween::to(_logo, TweenTarget{.alpha = kHidden}, kLogoFadeMs);
    _after(kSoundDelayMs, [this] { _releaseLogoSound(); });
    // The title leaves to the right and the letters to the left. With a short side of 1000 the
    // title heads for x 1600 and the letters for -400, measured within their row.
    const float away = 1.6f * shortSide(), sh = _params.shadowHeight;
    if (_title) Tween::to(_title, TweenTarget{.x = away}, kTitleSlideMs, 0, Easing::InOutQuad);
    if (_titleShadow) Tween::to(_titleShadow, TweenTarget{.x = away + sh / 2}, kTitleSlideMs, 0, Easing::InOutQuad);
    const float exit = -0.4f * shortSide();
    for (std::size_t i = 0; i < _letters.size(); ++i) {
        // Letters leave in order from the first, which goes at once; the fourth starts after 300
        // ms. The last one's shadow calls _hidden.
        const double delay = kLetterExitStepMs * static_cast<double>(i);
        Tween::to(_letters[i], TweenTarget{.x = exit, .alpha = kHidden}, kLetterSlideMs, delay, Easing::InOutQuad);
        const bool last = i + 1 == _letters.size();
        Tween::to(_letterShadows[i], TweenTarget{.x = exit + sh / 2, .alpha = kHidden}, kLetterSlideMs, delay,
                  Easing::InOutQuad, last ? std::function<void()>([this] { _hidden(); }) : std::function<void()>());
    }
    if (_letters.empty()) _after(kLetterSlideMs, [this] { _hidden(); });
}

// Cuts short an entrance that is still running; does nothing if it never started or is already
// complete.
void Core::_endEntrance() {
    if (!_showing || _shownDone) return;
    for (auto id : _entranceTweens) Tween::cancel(id);
    _entranceTweens.clear();
    if (_entranceTimer) platform::Timer::cancel(_entranceTimer);
    // A cancelled timer does not fire and so cannot remove its own id, unlike those that run out.
    _timers.erase(_entranceTimer);
    _entranceTimer = 0;
    // The showing ends here: the listener still hears it before the hiding.
    _shownDone = true;
    _emit("show", "did");
}

// Stops all audio, not just the logo's. The channel number is then forgotten, so a later
// _releaseLogoSound cannot stop another sound that has taken the channel.
void Core::_hidden() {
    if (_destroyed) return;
    platform::Audio::stopAll();
    _logoChannel = -1;
    _emit("hide", "did");
    if (_destroyed) return;  // the listener may have destroyed the splash itself
    _after(_params.delay, [this] { destroy(); });
}

// Most tween ids are not stored, so the node tree is walked with an explicit stack and tweens are
// cancelled node by node. The puzzle's group is in that tree too. This also breaks the distortion
// loop, which alternates between a timer and a tween.
void Core::_cancelTimers() {
    for (auto id : _timers) platform::Timer::cancel(id);
    _timers.clear();
    _soundTimer = _idleTimer = 0;
    std::vector<std::shared_ptr<platform::Node>> nodes{_group};
    while (!nodes.empty()) {
        auto node = nodes.back();
        nodes.pop_back();
        if (!node) continue;
        Tween::cancelAll(node.get());
        if (auto* g = dynamic_cast<platform::Group*>(node.get()))
            for (const auto& c : g->children()) nodes.push_back(c);
    }
}

void Core::destroy() {
    if (_destroyed) return;
    // Set before the teardown, so a repeated call returns at once and callbacks that check it do
    // nothing. The Core object itself remains until unload.
    _destroyed = true;
    platform::Runtime::removeFrameListener(_frameListener);
    platform::Input::removeListener(_mouseListener);
    platform::Input::removeListener(_touchListener);
    // The download's callback captures this Core, so it must not arrive after the object is gone.
    if (_download) platform::Http::cancel(_download);
    _download = 0;
    const auto info = platform::Native::systemInfo();
    if (!isSimulator() && info.platform != "android") platform::Input::setSystemPointerVisible(false);
    _releaseLogoSound();
    // Runs while the nodes are still in the group, since it finds their tweens by walking it.
    _cancelTimers();
    _active = false;
    if (_group) _group->removeSelf();
    _puzzle.reset();
}

}  // namespace tumbler
