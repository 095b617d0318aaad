// The lockers: two pressure pads stencilled for two cubes and for one. A cube goes only where
// its count matches; tapping a loaded pad takes its cube back until both are right, and then
// the end locker opens and they stay put.

#include <optional>
#include <string>

#include "game/scripts/PressurePads.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

// "pressurePadLeft" -> 0, "pressurePadRight" -> 1.
std::optional<std::size_t> padIndex(const std::string& hotspotId) {
    if (hotspotId == "pressurePadLeft") return 0;
    if (hotspotId == "pressurePadRight") return 1;
    return std::nullopt;
}

class LockersScript : public vantor::Script {
public:
    void onLoad() override { _refresh(); }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        auto pad = padIndex(hotspotId);
        if (!pad) return;
        if (flagIsSet(kChapter2PadsCorrect)) {
            speak("|I'll just leave this here now.|");
            return;
        }
        if (_pads.takeBack(*pad)) _refresh();
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (itemId != "quazzCube2" && itemId != "quazzCubes") return std::nullopt;
        if (hotspotId.find("pressurePad") == std::string::npos) return std::nullopt;
        auto pad = padIndex(hotspotId);
        const bool fits = (pad == 0u && itemId == "quazzCubes") || (pad == 1u && itemId == "quazzCube2");
        if (!fits) return ItemUse{false, "|I think the number of cubes must be important.|"};
        _pads.place(*pad, itemId);
        playSound("metalPlace");
        _refresh();
        return ItemUse{true, std::nullopt};
    }

private:
    void _refresh() {
        _pads.refresh(*scene);
        updateChapter2PadsCorrect(_pads);
    }

    PressurePads _pads = chapter2LockerPads();
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter2/lockers", LockersScript)

}  // namespace lidomere
