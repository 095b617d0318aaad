// The lamp panel by the changing-room door: twelve lamps in three rows of four, each toggled by
// a tap with a short fade, and a line lit between every two lit neighbours. The right six open
// the door. The panel starts dark on every visit.

#include <array>
#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "platform/core/Timer.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kPuzzle = "chapter3-corridor-keypadRight";
constexpr const char* kSequenceFlag = "chapter3-corridorRightKeypadSequence";
constexpr int kColumns = 4;
constexpr int kRows = 3;
constexpr int kLamps = kColumns * kRows;
constexpr double kFadeMs = 100;
constexpr double kLeaveSeconds = 0.5;

std::string circleId(int lamp) { return "circle" + std::to_string(lamp); }

// "circle7" is 7; nothing for anything else.
std::optional<int> lampNumber(const std::string& hotspotId) {
    if (hotspotId.rfind("circle", 0) != 0) return std::nullopt;
    const std::string digits = hotspotId.substr(6);
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int lamp = std::stoi(digits);
    if (lamp < 1 || lamp > kLamps) return std::nullopt;
    return lamp;
}

class KeypadRightScript : public vantor::Script {
public:
    void onLoad() override {
        for (int lamp = 1; lamp <= kLamps; ++lamp)
            if (auto* circle = scene->getObject(circleId(lamp))) circle->setAlpha(vantor::Scene::kFadedAlpha);
        _lit.fill(false);
        _storePattern();
        _drawSegments();
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        const auto lamp = lampNumber(hotspotId);
        if (!lamp || puzzleSolved(kPuzzle)) return;
        const std::size_t i = static_cast<std::size_t>(*lamp - 1);
        if (_fades[i] && platform::Tween::isRunning(_fades[i])) return;
        auto* circle = scene->getObject(hotspotId);
        if (!circle || !circle->getVisual()) return;
        playSound("beep");
        _lit[i] = !_lit[i];
        _fades[i] = platform::Tween::to(circle->getVisual(), {.alpha = _lit[i] ? 1.f : vantor::Scene::kFadedAlpha},
                                        kFadeMs, 0, platform::Easing::Linear, [this, i] {
                                            _fades[i] = 0;
                                            _drawSegments();
                                        });
        // The pattern is stored at the tap, not when the fade ends: leaving during the fade
        // must not lose a lamp that solves the panel.
        _storePattern();
    }

    void onPuzzleSolved(const std::string& puzzle) override {
        if (puzzle != kPuzzle) return;
        scene->performAfterDelay(kLeaveSeconds, [] {
            playSound("doorOpen");
            goBack();
        });
    }

    void destroy() override {
        for (auto& fade : _fades)
            if (fade) platform::Tween::cancel(fade);
    }

private:
    void _storePattern() {
        std::string pattern;
        for (bool lit : _lit) pattern += lit ? '1' : '0';
        setFlag(kSequenceFlag, pattern);
    }

    // A horizontal line k of row r joins lamps 4r + k and 4r + k + 1; a vertical one 4r + c
    // joins 4r + c and the lamp below it.
    void _drawSegments() {
        for (int r = 0; r < kRows; ++r)
            for (int k = 1; k < kColumns; ++k) {
                const int a = kColumns * r + k;
                scene->setObjectVisibility("horizontal" + std::to_string((kColumns - 1) * r + k),
                                           _lit[a - 1] && _lit[a]);
            }
        for (int r = 0; r + 1 < kRows; ++r)
            for (int c = 1; c <= kColumns; ++c) {
                const int a = kColumns * r + c;
                scene->setObjectVisibility("vertical" + std::to_string(a), _lit[a - 1] && _lit[a - 1 + kColumns]);
            }
    }

    std::array<bool, kLamps> _lit{};
    std::array<platform::TweenId, kLamps> _fades{};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter3/corridor/keypadRight", KeypadRightScript)

}  // namespace lidomere
