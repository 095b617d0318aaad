// The lager machine keeps the coin. From then on its four lamps light one after another, over
// the selection buttons 7, 3, 9 and 1: the code of the keypad near the pool.

#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "game/scripts/VendingMachines.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class LagerMachineScript : public vantor::Script {
public:
    void onLoad() override {
        vending::LagerLights::hideAll(*scene);
        if (flagIsSet(vending::kLagerFlag)) _lights.start(*scene);
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (itemId != vending::kCoin || hotspotId != "coinSlot") return std::nullopt;
        playSound(vending::kCoinDropSound);
        takeItem(vending::kCoin);
        setFlag(vending::kLagerFlag, true);
        scene->performAfterDelay(0.5, [this] { _lights.start(*scene); });
        return ItemUse{true, std::nullopt};
    }

private:
    vending::LagerLights _lights{0.1};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter1/seatingArea/vendingMachines/lager", LagerMachineScript)

}  // namespace lidomere
