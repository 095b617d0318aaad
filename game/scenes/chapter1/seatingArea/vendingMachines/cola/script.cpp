// The cola machine takes the coin and drops it straight into its coin return, which blinks
// until the coin is taken back. It can go round like this any number of times.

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

class ColaMachineScript : public vantor::Script {
public:
    static constexpr double kFastBlinkPeriod = 0.5;

    void onLoad() override {
        scene->hideScenery("coinReturnLit");
        if (flagIsSet(vending::kColaFlag))
            _blink.start(*scene);
        else
            scene->hideScenery("coinReturn");
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (itemId != vending::kCoin || hotspotId != "coinSlot") return std::nullopt;
        playSound(vending::kCoinDropSound);
        takeItem(vending::kCoin);
        setFlag(vending::kColaFlag, true);
        // The coin takes a moment to fall through the machine. A player quick enough to take it
        // back before it lands must not see it arrive in the return afterwards.
        scene->performAfterDelay(0.5, [this] {
            if (!flagIsSet(vending::kColaFlag)) return;
            scene->showScenery("coinReturn");
            _blink.start(*scene);
        });
        return ItemUse{true, std::nullopt};
    }

    // On press, not release: the coin is in the hand as the finger reaches into the return.
    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "coinReturn") return;
        if (!flagIsSet(vending::kColaFlag)) {
            speak("|It's not that interesting.|");
            return;
        }
        giveItem(vending::kCoin);
        setFlag(vending::kColaFlag, false);
        _blink.stop();
        scene->hideScenery("coinReturn");
        scene->hideScenery("coinReturnLit");
    }

private:
    vending::CoinReturnBlink _blink{"coinReturnLit", kFastBlinkPeriod};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter1/seatingArea/vendingMachines/cola", ColaMachineScript)

}  // namespace lidomere
