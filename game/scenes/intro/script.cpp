// The dunes: the prologue's title card, the drive that ends with an empty tank, then the walk
// up to the door in the bunker, one closer picture per tap. Coming back later (or loading a game
// saved here) skips the drive and shows the door again if it had been found.

#include <memory>
#include <optional>
#include <string>

#include "game/scripts/LetterboxBars.h"
#include "game/scripts/NodeShaker.h"
#include "game/scripts/ScriptHelpers.h"
#include "platform/core/Timer.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

// Tween and shake times are in milliseconds, whereas scene->performAfterDelay takes seconds; the
// drive below mixes both.
constexpr double kImageFadeTime = 1000;
constexpr double kDriveTime = 3800;
constexpr int kFirstDoorImage = 3;
constexpr int kLastDoorImage = 5;

// Runs in stages: update() waits for the frontend to close, then _start() either jumps straight to
// _enablePlayer() or plays _drive(), _outOfFuel() and _enablePlayer() in turn, linked by delays
// and callbacks. Input stays locked until _enablePlayer(); after that the hotspots "dunes" and
// "door" drive the walk, whose progress lives in the flag "introDoorIndex".
class IntroScript : public vantor::Script {
public:
    void onLoad() override {
        _bars = std::make_unique<LetterboxBars>(*scene, LetterboxBars::kIntroBottomFactor);
        for (const char* id : {"door", "car", "dunes"}) scene->hideObjects(id);
        _bars->moveIn(false);
        _bars->hideSides();
        // Dimmed rather than hidden, so raising the alpha is enough to bring a picture up later.
        for (const char* id : {"1", "2", "3", "4", "5", "2-blur"}) _setAlpha(id, 0.01f);
    }

    void update(int) override {
        if (!_inputEnabled)
            lockInput();
        else
            _bars->hideSides();
        // The start is held back from onLoad() because the scene can load while the frontend is
        // still open; _started keeps it to a single run.
        if (!_started && !frontendOpen()) {
            _started = true;
            _start();
        }
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == "dunes") _revealDoor();
        if (hotspotId == "door") _walkToDoor();
    }

    void destroy() override {
        _release();
        stopSound(_engine);
        _engine.reset();
    }

    // Only what needs no manager: the application object may already be gone.
    ~IntroScript() override { _release(); }

    std::vector<std::string> scenesAhead() const override { return {"intro/inside"}; }

private:
    // Runs from destroy() and again from the destructor, so it must bear repeating: cancelled ids
    // go to 0 and are skipped the second time. Clearing *_alive first turns callbacks that check
    // it into no-ops.
    void _release() {
        *_alive = false;
        _shaker.stopAll();
        if (_bars) _bars->cancel();
        for (platform::TweenId* id : {&_fade, &_groundZoom, &_blur[0], &_blur[1], &_blur[2], &_blur[3]}) {
            if (*id) platform::Tween::cancel(*id);
            *id = 0;
        }
    }

    void _start() {
        if (flagIsSet("introSeen") || flagIsSet("intro-playerEnabled")) {
            _bars->moveOut(false);
            _enablePlayer();
            // _revealDoor() itself sets this flag, so finding it set means the door had been found
            // on an earlier visit.
            if (flagIsSet("intro-introTextSeen")) _revealDoor();
            return;
        }
        auto& app = vantor::Vantor::instance();
        if (app.Chapters && app.Chapters->getCurrent() == -1) {
            _bars->showSides();
            // The card's end may come after this scene has gone.
            std::weak_ptr<bool> alive = _alive;
            app.Chapters->next([this, alive] {
                if (auto a = alive.lock(); a && *a) _drive();
            });
            return;
        }
        _drive();
    }

    void _drive() {
        setFlag("gameStarted");
        scene->performAfterDelay(0.1, [this] { _engine = playSound("intro-engine"); });
        if (auto ground = _visual("ground")) {
            _shaker.shake(ground, kDriveTime, 0.5);
            _groundZoom = platform::Tween::to(ground, {.y = 20, .xScale = 1.15f, .yScale = 1.15f}, kDriveTime);
        }
        if (auto buggy = _visual("buggy")) _shaker.shake(buggy, kDriveTime, 1.5);
        // Four seconds in all, 200 ms after the 3800 ms shake and zoom have run out.
        scene->performAfterDelay(2, [this] { scene->performAfterDelay(2, [this] { _outOfFuel(); }); });
    }

    void _outOfFuel() {
        stopSound(_engine);
        _engine.reset();
        playSound("intro-engineFail");
        _fadeIn("2");
        // The view swims twice as the stranded car comes into focus.
        if (auto blur = _visual("2-blur")) {
            const float to[4] = {1, 0.01f, 1, 0.01f};
            // All four tweens are queued at once, each with its own id so it can be cancelled: up
            // at 1.0 to 1.5 s, down at 2.0 to 2.5, up at 3.0 to 3.5, down at 4.0 to 4.5, finished
            // before the bars open at 5 s.
            for (int i = 0; i < 4; ++i)
                _blur[i] = platform::Tween::to(blur, {.alpha = to[i]}, 500, 1000.0 * (i + 1));
        }
        speak("|Out of fuel. Of course.|");
        scene->performAfterDelay(3, [] { speak("|Looks like I'm going the rest of the way on foot.|"); });
        scene->performAfterDelay(5, [this] {
            // Set before the bars move, so leaving while they slide still skips the drive next
            // time.
            setFlag("introSeen");
            _bars->moveOut(true, [this] { _enablePlayer(); });
        });
    }

    void _enablePlayer() {
        setFlag("intro-playerEnabled");
        _inputEnabled = true;
        showHudAndCursor();
        for (const char* id : {"buggy", "ground", "back", "1"}) scene->hideObjects(id);
        // After the drive "2" has already faded in, but on the shortcut from _start() it is still
        // at 0.01.
        _setAlpha("2", 1);
        scene->showObjects("car");
        scene->showObjects("dunes");
    }

    void _revealDoor() {
        if (!flagIsSet("intro-introTextSeen")) {
            setFlag("intro-introTextSeen");
            scene->performAfterDelay(0.5, [] { speak("|I guess I should walk to the not-at-all-ominous door then?|"); });
        }
        const int index = _doorIndex();
        setFlag("introDoorIndex", index);
        _setAlpha(std::to_string(index), 1);
        scene->showObjects("door");
        for (const char* id : {"2", "car", "dunes"}) scene->hideObjects(id);
    }

    void _walkToDoor() {
        // The index advances as soon as a fade begins, so a second tap during it would cut that
        // fade short and skip a picture. From 3, the taps give 4, then 5 with the door's sound,
        // then 6, which is past the last picture and enters the room.
        if (_walking) return;
        _walking = true;
        const int index = _doorIndex() + 1;
        if (index > kLastDoorImage) {
            // The mark stays set: the door is not tapped again on the way out.
            goToScene("intro/inside");
            return;
        }
        if (index == kLastDoorImage) playSound("doorOpen");
        _fadeIn(std::to_string(index), [this] { _walking = false; });
        setFlag("introDoorIndex", index);
    }

    // The door picture showing: 3 to 5; 3 before any step has been taken.
    [[nodiscard]] static int _doorIndex() {
        auto value = flagValue("introDoorIndex");
        if (!value || !value->is_number()) return kFirstDoorImage;
        // Read as a double: a saved 1e308 has no int.
        const double index = value->get<double>();
        // Written as a negation so that NaN also falls back to 3. Limits are applied before the
        // cast: 1e308 gives 5, 4.7 gives 4.
        if (!(index >= kFirstDoorImage)) return kFirstDoorImage;
        return index > kLastDoorImage ? kLastDoorImage : static_cast<int>(index);
    }

    void _fadeIn(const std::string& id, std::function<void()> onComplete = {}) {
        if (_fade) platform::Tween::cancel(_fade);
        _fade = 0;
        auto node = _visual(id);
        if (!node) {
            // Without a picture the callback still runs, or _walking would stay set and block the
            // door.
            if (onComplete) onComplete();
            return;
        }
        std::weak_ptr<bool> alive = _alive;
        _fade = platform::Tween::to(node, {.alpha = 1}, kImageFadeTime, 0, platform::Easing::Linear,
                                    [this, alive, onComplete = std::move(onComplete)] {
                                        if (auto a = alive.lock(); !a || !*a) return;
                                        // Cleared before onComplete, so a fade started in there
                                        // keeps its own id.
                                        _fade = 0;
                                        if (onComplete) onComplete();
                                    });
    }

    [[nodiscard]] std::shared_ptr<platform::Node> _visual(const std::string& id) const {
        auto* object = scene->getObject(id);
        return object ? object->getVisual() : nullptr;
    }

    void _setAlpha(const std::string& id, float alpha) {
        for (auto* object : scene->getObjects(id)) object->setAlpha(alpha);
    }

    std::unique_ptr<LetterboxBars> _bars;
    NodeShaker _shaker;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::optional<int> _engine;
    platform::TweenId _fade = 0, _groundZoom = 0;
    platform::TweenId _blur[4] = {0, 0, 0, 0};
    bool _inputEnabled = false;
    bool _started = false;
    bool _walking = false;
};

}  // namespace

VANTOR_SCENE_SCRIPT("intro", IntroScript)

}  // namespace lidomere
