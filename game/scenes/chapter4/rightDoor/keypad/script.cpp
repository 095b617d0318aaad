// The laser control: a shape on its screen and four buttons. Each shape has its pattern of four
// presses (the shower with the same shape plays it); the last four presses are compared after
// each one, so a wrong press costs nothing. Four patterns switch the lasers off, and from then
// on the dial switches them on and off.

#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "game/scripts/Chapter4State.h"
#include "game/scripts/LaserSequences.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

// Checks button presses against the pattern of the current stage and works the laser switch once
// the puzzle is solved. _light adds each press to _entry, compares the latest ones with the
// pattern and, on a match, stores the next stage in a flag before the delayed answer is seen.
// _setLasers is the common way to switch the beams: it turns the dial, shows the right signs,
// writes the flag and cuts a double cube waiting in the doorway.
constexpr const char* kStageFlag = "chapter4-lasersKeypadSequenceIndex";
constexpr const char* kCompleteFlag = "chapter4-laserKeypadComplete";
constexpr double kLitSeconds = 0.5;
constexpr double kCheckSeconds = 0.5;
constexpr float kDialOff = -50;
constexpr float kDialOn = 50;

// Gives 1 to kLaserStages for a pattern still to be entered and kLaserStages + 1 when all are
// done. A missing, non-numeric or out-of-range value starts again at 1, so laserSequence is not
// asked for a stage outside the range.
int storedStage() {
    auto value = flagValue(kStageFlag);
    if (!value || !value->is_number()) return 1;
    const int stage = value->get<int>();
    return stage >= 1 && stage <= kLaserStages + 1 ? stage : 1;
}

// Accepts "light" and one digit: "light3" gives 3, while "light0", "light12" and "dial" give
// nothing. The size test comes first, so reading index 5 stays within the string.
std::optional<int> buttonNumber(const std::string& hotspotId) {
    if (hotspotId.size() != 6 || hotspotId.rfind("light", 0) != 0) return std::nullopt;
    const int n = hotspotId[5] - '0';
    if (n < 1 || n > kLaserLights) return std::nullopt;
    return n;
}

class LaserKeypadScript : public vantor::Script {
public:
    void onLoad() override {
        scene->hideObjects("openLight");
        _showShape(storedStage());
        scene->hideObjects("locked");
        scene->hideObjects("open");
        _allOff();
        if (puzzleSolved(kLaserPuzzle)) {
            _showShape(0);
            // Passes the stored state back in, so dial and signs match it without a sound; the
            // beams are not switched over.
            _setLasers(!lasersOff(), true);
        }
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (const auto n = buttonNumber(hotspotId)) {
            if (puzzleSolved(kLaserPuzzle)) {
                speak("|The buttons don't seem to work anymore.|");
                return;
            }
            _light(*n);
        } else if (hotspotId == "dial") {
            if (!puzzleSolved(kLaserPuzzle)) {
                speak("|The dial seems to be locked in place for now.|");
                return;
            }
            // The current "off" is passed as the new "on", which makes this a toggle.
            _setLasers(lasersOff(), false);
            playSound("dialClick");
        }
    }

private:
    void _light(int n) {
        playSound("beep");
        if (_litBefore) _allOff();
        _litBefore = true;
        // Without this, pressing one button at 0 and again at 0.3 seconds would let the first
        // timer dim it at 0.5 instead of 0.8.
        scene->cancelTimer(_switchOff);
        if (auto* button = scene->getObject("light" + std::to_string(n))) button->setAlpha(1);
        _switchOff = scene->performAfterDelay(kLitSeconds, [this, n] {
            _switchOff.reset();
            if (auto* button = scene->getObject("light" + std::to_string(n))) button->setAlpha(vantor::Scene::kFadedAlpha);
        });
        _entry.push_back(n);
        const int stage = storedStage();
        if (stage > kLaserStages) return;
        const auto& sequence = laserSequence(stage);
        while (_entry.size() > sequence.size()) _entry.pop_front();
        // The lengths are compared too, so fewer presses than the pattern has cannot match. For a
        // pattern 2 1 3 3, the presses 4 2 1 3 fail; one more 3 pushes out the 4 and matches.
        if (!std::equal(_entry.begin(), _entry.end(), sequence.begin(), sequence.end())) return;
        // The stage is passed now, on the press; the control answers a moment later.
        _entry.clear();
        const int next = stage + 1;
        setFlag(kStageFlag, next);
        if (next > kLaserStages) setFlag(kCompleteFlag, true);
        // The new stage is captured by value, so the answer belongs to the press that earned it.
        scene->performAfterDelay(kCheckSeconds, [this, next] {
            playSound("accessGranted");
            _allOff();
            if (next > kLaserStages) {
                _showShape(0);
                _setLasers(false, false);
            } else {
                _showShape(next);
            }
        });
        // Set now rather than left to the callback, so the beams count as off even if the player
        // leaves within the half second.
        if (next > kLaserStages) setFlag(kLasersOffFlag, true);
    }

    void _allOff() {
        for (int n = 1; n <= kLaserLights; ++n)
            if (auto* button = scene->getObject("light" + std::to_string(n))) button->setAlpha(vantor::Scene::kFadedAlpha);
    }

    // Stage 1 to 4 shows its shape; anything else none.
    void _showShape(int stage) {
        // Shapes are stored from index 0 and stages count from 1, hence k - 1. Passing 0 matches
        // no stage and hides them all.
        for (int k = 1; k <= kLaserStages; ++k) scene->setObjectVisibility(kLaserShapes[k - 1], k == stage);
    }

    void _setLasers(bool on, bool silent) {
        if (auto* dial = scene->getObject("dial"); dial && dial->getVisual()) dial->getVisual()->rotation = on ? kDialOn : kDialOff;
        scene->invalidate();
        scene->setObjectVisibility("openLight", !on);
        scene->setObjectVisibility("open", !on);
        scene->setObjectVisibility("locked", on);
        setFlag(kLasersOffFlag, !on);
        if (!silent) playSound(on ? "laserActivate" : "laserDeactivate");
        // The cut needs the beams on and the cube in place, and the sliced flag makes it happen
        // once, however often the dial is turned.
        if (on && flagIsSet(kDoubleCubePlacedFlag) && !flagIsSet(kCubeSlicedFlag)) {
            setFlag(kCubeSlicedFlag, true);
            playSound("chapter4-laserCut");
            playSound("metalPlace");
            scene->performAfterDelay(1, [] { speak("|Oops.|"); });
        }
    }

    // The presses live with the script and start empty on each visit, while the stages passed are
    // kept in a flag.
    std::deque<int> _entry;
    bool _litBefore = false;
    std::optional<std::string> _switchOff;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter4/rightDoor/keypad", LaserKeypadScript)

}  // namespace lidomere
