#pragma once
// The splash library: the maker's animated logo and name shown before the game, reporting its
// progress to the host through a listener, with a hidden puzzle behind the logo. It stands on
// the platform alone (display nodes, tweens, timers, audio, storage, an HTTP download) and its
// own files under vantor/lib/tumbler/.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/display/Node.h"
#include "platform/input/Input.h"
#include "vantor/lib/tumbler/Params.h"

namespace platform {
class Sound;
}

namespace tumbler {

class Puzzle;

struct Event {
    std::string type;   // "build", "show", "hide"
    std::string phase;  // "will", "did"
};
using Listener = std::function<void(const Event&)>;

class Core {
public:
    // The folder of the library's own files in the resource directory.
    static constexpr const char* kFolder = "vantor/lib/";

    // Loading the library: from now on its group is kept in front of everything on every frame
    // and any mouse event shows the system pointer, until it is destroyed.
    Core();
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Builds and runs the whole splash. Without parameters "tumbler.cfg" or the defaults apply.
    void build(std::optional<nlohmann::json> params = std::nullopt, Listener listener = {});
    [[nodiscard]] bool isActive() const { return _active; }
    void destroy();

    // Called by the puzzles: a touch cancels the idle timer; a pattern's turn starts it again.
    void onPuzzleInteraction();
    void startPuzzleHideTimer();
    // The hide step; does nothing while a puzzle shows (the puzzle calls it when it ends).
    void _hide();

    // Where the puzzle list is fetched from unless the parameters say otherwise (the host
    // knows its service's address; the library has none built in).
    void setDefaultPuzzleURL(std::string url) { _defaultPuzzleURL = std::move(url); }

    // What the splash shows, for the host's checks and tests.
    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }
    [[nodiscard]] const std::shared_ptr<platform::Group>& logo() const { return _logo; }
    [[nodiscard]] const std::shared_ptr<platform::Group>& text() const { return _text; }
    [[nodiscard]] const std::shared_ptr<platform::Node>& title() const { return _title; }
    [[nodiscard]] const std::vector<std::shared_ptr<platform::Node>>& letters() const { return _letters; }
    [[nodiscard]] const std::vector<std::shared_ptr<platform::Node>>& segments() const { return _segments; }
    [[nodiscard]] const std::shared_ptr<Puzzle>& puzzle() const { return _puzzle; }
    [[nodiscard]] const Params& params() const { return _params; }
    [[nodiscard]] bool isHiding() const { return _hiding; }
    [[nodiscard]] bool isPuzzleShowing() const;
    [[nodiscard]] int logoChannel() const { return _logoChannel; }
    // Content coordinates of the logo's centre (where a tap opens the puzzle).
    [[nodiscard]] platform::Point logoCentre() const;

    // The stored index of the puzzle to offer (1-based; garbage reads as 1).
    [[nodiscard]] static long long storedPuzzleIndex();

private:
    void _emit(const char* type, const char* phase);
    void _createBackground();
    void _createText();
    void _createLogo();
    void _fetchPuzzles();
    void _createPuzzle();
    void _show();
    void _shown();
    void _endEntrance();
    void _hidden();
    void _startDistortion();
    void _distort(std::size_t segment);
    void _openPuzzle();
    void _playLogoSound();
    void _releaseLogoSound();
    void _pointer(platform::TouchPhase phase, float x, float y);
    void _cancelTimers();
    std::uint64_t _after(double ms, std::function<void()> callback);

    Params _params;
    Listener _listener;
    std::string _defaultPuzzleURL;
    bool _built = false, _active = false, _hiding = false, _destroyed = false;
    bool _showing = false, _shownDone = false;
    // The entrance's animations, stopped when hiding begins before they end (a puzzle solved
    // during the entrance), so they neither fight the exit nor complete the showing late.
    std::vector<std::uint64_t> _entranceTweens;
    std::uint64_t _entranceTimer = 0;

    std::shared_ptr<platform::Group> _group, _text, _logo, _row;
    std::shared_ptr<platform::Node> _title, _titleShadow;
    std::vector<std::shared_ptr<platform::Node>> _letters, _letterShadows;
    std::vector<std::shared_ptr<platform::Node>> _segments, _segmentShadows;
    std::vector<float> _segmentHome;
    std::shared_ptr<Puzzle> _puzzle;

    std::shared_ptr<platform::Sound> _logoSound;
    int _logoChannel = -1;
    std::uint64_t _soundTimer = 0, _idleTimer = 0;
    std::unordered_set<std::uint64_t> _timers;
    std::uint64_t _download = 0;
    std::uint64_t _frameListener = 0, _mouseListener = 0, _touchListener = 0;
    bool _mouseDown = false;
    bool _logoTouched = false;
    std::int64_t _logoTouch = -1;
};

// The one splash of the program, made by load(); null before and after.
extern Core* Tumbler;
Core& load();
void unload();

}  // namespace tumbler
