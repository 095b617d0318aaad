/*
 * Turns the drums of one box and keeps their values in flags. Loading and each accepted tap end in
 * _refresh, which cleans up the stored values, redraws the drums and works out whether this box is
 * complete. The boxes know each other only through their completed flags, and whichever finishes
 * second unlocks the hatch. When the room's puzzle is solved, the box plays the hatch sound and
 * then goes back a scene.
 */
#include "game/scripts/DrumBox.h"

#include <utility>

#include "game/scripts/ScriptHelpers.h"
#include "platform/display/Colour.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/content/Scene.h"

namespace lidomere {

namespace {

constexpr double kHatchSoundAt = 0.5;
constexpr double kBackAt = 1;

bool hatchPuzzleSolved() { return puzzleSolved(kChangingRoomPuzzle); }

// "row1" -> 1 .. "row3" -> 3; anything else is not a drum.
std::optional<int> drumRow(const std::string& hotspotId) {
    // The length is tested first, so reading the fourth character stays in range; "row4" and
    // "row12" are both rejected.
    if (hotspotId.size() == 4 && hotspotId.rfind("row", 0) == 0 && hotspotId[3] >= '1' && hotspotId[3] <= '3')
        return hotspotId[3] - '0';
    return std::nullopt;
}

}  // namespace

DrumBox::DrumBox(std::string side, std::array<int, 3> combination)
    : _side(std::move(side)), _combination(combination) {}

std::string DrumBox::rowFlag(const std::string& side, int row) {
    return "chapter3-changingRoom-" + side + "Puzzle-row" + std::to_string(row);
}

std::string DrumBox::completedFlag(const std::string& side) {
    return "chapter3-changingRoom-" + side + "Puzzle-completed";
}

void DrumBox::onLoad() { _refresh(); }

void DrumBox::onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) {
    auto row = drumRow(hotspotId);
    // Once the puzzle is solved the drums no longer turn.
    if (!row || hatchPuzzleSolved()) return;
    // Steps 1 to 9 and wraps: 3 gives 3 + 1 = 4, and 9 gives 0 + 1 = 1.
    const int next = _value(*row) % 9 + 1;
    playSound("metalClink");
    setFlag(rowFlag(_side, *row), next);
    _refresh();
}

void DrumBox::onPuzzleSolved(const std::string& puzzle) {
    if (puzzle != kChangingRoomPuzzle) return;
    scene->performAfterDelay(kHatchSoundAt, [this] {
        if (_shown()) playSound("chapter3-keyHatchOpen");
    });
    scene->performAfterDelay(kBackAt, [this] {
        // If the player has already left within the second, going back here would pull them out of
        // another scene.
        if (!_shown()) return;
        if (auto* manager = vantor::Vantor::instance().SceneManager.get()) manager->goToPreviousScene();
    });
}

// A saved value outside 1..9 (or not a number) reads as the drum's rest position, 1.
int DrumBox::_value(int row) const {
    auto value = flagValue(rowFlag(_side, row));
    if (!value || !value->is_number()) return 1;
    const double v = value->get<double>();
    // Written as a negated range so that NaN, which fails both comparisons, also reads as 1.
    if (!(v >= 1 && v <= 9)) return 1;
    return static_cast<int>(v);
}

void DrumBox::_refresh() {
    bool complete = true;
    for (int row = 1; row <= 3; ++row) {
        const int value = _value(row);
        // Writes the checked value back, so after a load each drum's flag holds a whole number
        // from 1 to 9, even on a first visit.
        setFlag(rowFlag(_side, row), value);
        complete = complete && value == _combination[static_cast<std::size_t>(row - 1)];
        const std::string id = "row" + std::to_string(row);
        for (auto* object : scene->getObjects(id)) {
            if (const auto& visual = object->getVisual())
                visual->fill = platform::Paint::image(scene->folder() + id + "/" + std::to_string(value) + ".jpg");
        }
    }
    scene->invalidate();
    // This flag drops back to false when a drum is turned away from the combination, but the hatch
    // flag below is only ever set here.
    setFlag(completedFlag(_side), complete);
    if (flagIsSet(completedFlag("left")) && flagIsSet(completedFlag("right"))) setFlag(kHatchUnlocked, true);
}

bool DrumBox::_shown() const {
    auto* manager = vantor::Vantor::instance().SceneManager.get();
    return scene != nullptr && !scene->isDestroyed() && manager && manager->getCurrentScene() == scene;
}

}  // namespace lidomere
