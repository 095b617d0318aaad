// The lockers: six stand open and must be shut in the right order. A wrong one swings all six
// open again; the right six open locker 17, with the torch and a cube inside.

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kPuzzle = "chapter3-lockers";
constexpr const char* kCorrectFlag = "chapter3-lockerSequenceCorrect";
constexpr const char* kNudgeFlag = "chapters-lockerNudgeSeen";
constexpr int kEndLocker = 17;
// From the number the sand gives, upwards, then on from the lowest.
constexpr std::array<int, 6> kOrder = {10, 14, 19, 22, 3, 8};

std::string lockerId(int number) { return "locker" + std::to_string(number); }

// "locker14" is 14; nothing for an id without a number after "locker".
std::optional<int> lockerNumber(const std::string& hotspotId) {
    const auto at = hotspotId.find("locker");
    if (at == std::string::npos) return std::nullopt;
    const std::string digits = hotspotId.substr(at + 6);
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(digits);
}

bool lockersSolved() { return puzzleSolved(kPuzzle); }

bool torchCollected() {
    auto& inventory = vantor::Vantor::instance().Inventory;
    return inventory && inventory->hasItemBeenCollected("torch");
}

class LockersScript : public vantor::Script {
public:
    void onLoad() override {
        scene->hideObjects("torch");
        scene->hideObjects(lockerId(kEndLocker));
        if (!lockersSolved()) return;
        for (int number : kOrder) scene->hideObjects(lockerId(number));
        if (!torchCollected()) scene->showObjects("torch");
        scene->showObjects(lockerId(kEndLocker));
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId.find("torch") != std::string::npos) {
            if (torchCollected()) return;
            scene->hideObjects("torch");
            giveItem("torch");
            return;
        }
        if (hotspotId.find("locker") == std::string::npos || lockersSolved()) return;
        const auto number = lockerNumber(hotspotId);
        if (!number || _closed.contains(*number)) return;
        _entered.push_back(*number);
        _closed.insert(*number);
        playSound("chapter2-lockerClose");
        scene->hideObjects(hotspotId);
        // The solved order is stored at once; only the lockers' answer waits. Leaving before
        // it must not lose the six, and the next visit shows locker 17 open from the puzzle.
        if (_entered.size() == kOrder.size() && std::equal(_entered.begin(), _entered.end(), kOrder.begin()))
            setFlag(kCorrectFlag, true);
        scene->performAfterDelay(0.5, [this] { _check(); });
    }

private:
    void _check() {
        for (std::size_t i = 0; i < _entered.size(); ++i) {
            if (i < kOrder.size() && _entered[i] == kOrder[i]) continue;
            _reopen();
            return;
        }
        if (_entered.size() != kOrder.size()) return;
        scene->showObjects("torch");
        scene->showObjects(lockerId(kEndLocker));
    }

    void _reopen() {
        _entered.clear();
        _closed = {kEndLocker};
        for (int number : kOrder) scene->showObjects(lockerId(number));
        playSound("chapter2-lockerOpen");
        if (flagIsSet(kNudgeFlag)) return;
        setFlag(kNudgeFlag, true);
        scene->performAfterDelay(0.5, [] { speak("I bet I can do this with trial and error."); });
    }

    std::vector<int> _entered;
    std::set<int> _closed = {kEndLocker};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter3/lockers", LockersScript)

}  // namespace lidomere
