// Five showers with a keyhole where each tap should be. Any key fits any shower; each one goes
// in and turns, and cannot be taken out again. With all five in, the floor drain opens on a cog.

#include <optional>
#include <string>

#include "game/scripts/DeferredClose.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kPuzzle = "chapter5Showers";
constexpr const char* kAllPlaced = "chapter5-showers-allKeysPlaced";
constexpr const char* kKeyPrefix = "chapter5Key";
constexpr int kShowers = 5;
constexpr double kTurnDelay = 0.5;

std::string showerFlag(int n) { return "chapter5-shower" + std::to_string(n); }
std::string turnedFlag(int n) { return showerFlag(n) + "-turned"; }

bool holdsKey(int n) {
    const auto value = flagValue(showerFlag(n));
    return value && value->is_string() && !value->get<std::string>().empty();
}

bool allHoldKeys() {
    for (int n = 1; n <= kShowers; ++n)
        if (!holdsKey(n)) return false;
    return true;
}

// "shower3" is shower 3 (from 1); nothing for anything else.
std::optional<int> showerNumber(const std::string& id) {
    if (id.size() != 7 || id.compare(0, 6, "shower") != 0 || id[6] < '1' || id[6] > '0' + kShowers)
        return std::nullopt;
    return id[6] - '0';
}

bool itemSelected() {
    auto& inventory = vantor::Vantor::instance().Inventory;
    return inventory && inventory->getSelectedItemID().has_value();
}

class ShowersScript : public vantor::Script {
public:
    void onLoad() override {
        _refresh(true);
        // Set here as well as after the last key: a player who leaves or quits within the
        // half second of the last key's turn would otherwise find five keys in and the drain shut.
        if (allHoldKeys() && !flagIsSet(kAllPlaced)) setFlag(kAllPlaced);
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>& itemId) override {
        if (hotspotId.find("shower") == std::string::npos || itemId || _mark.marked()) return;
        _mark.close(*scene, [hotspotId] {
            if (itemSelected()) return;
            const auto shower = showerNumber(hotspotId);
            if (puzzleSolved(kPuzzle))
                speak("I'll just leave these here now.");
            else if (shower && holdsKey(*shower))
                speak("I'll leave it in there now.");
            else
                speak("There is just a keyhole here.");
        });
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (itemId.find(kKeyPrefix) == std::string::npos) return std::nullopt;
        const auto shower = showerNumber(hotspotId);
        if (!shower) return std::nullopt;
        _mark.markItemUse(*scene);
        if (holdsKey(*shower)) return ItemUse{false, "There's already a key in this shower."};
        playSound("chapter5-keyTurn");
        takeItem(itemId);
        setFlag(showerFlag(*shower), itemId);
        _refresh(false);
        playSound("keyInsert");
        scene->performAfterDelay(kTurnDelay, [] {
            if (allHoldKeys()) setFlag(kAllPlaced);
        });
        return ItemUse{true, std::nullopt};
    }

private:
    void _refresh(bool loading) {
        for (int n = 1; n <= kShowers; ++n) {
            if (flagIsSet(turnedFlag(n))) continue;
            scene->hideObjects("key" + std::to_string(n));
            scene->hideObjects("key" + std::to_string(n) + "Turn");
        }
        bool turning = false;
        for (int n = 1; n <= kShowers; ++n) {
            if (!holdsKey(n)) continue;
            scene->showObjects("key" + std::to_string(n));
            if (loading) {
                scene->showObjects("key" + std::to_string(n) + "Turn");
                // Shown is turned: a later refresh must not hide it again.
                if (!flagIsSet(turnedFlag(n))) setFlag(turnedFlag(n));
            } else if (!flagIsSet(turnedFlag(n))) {
                turning = true;
            }
        }
        if (!turning) return;
        scene->performAfterDelay(kTurnDelay, [this] {
            for (int n = 1; n <= kShowers; ++n) {
                if (!holdsKey(n)) continue;
                scene->showObjects("key" + std::to_string(n) + "Turn");
                setFlag(turnedFlag(n));
            }
            playSound("chapter5-keyInsert");
        });
    }

    DeferredClose _mark{0.1, 0.5};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter5/showers", ShowersScript)

}  // namespace lidomere
