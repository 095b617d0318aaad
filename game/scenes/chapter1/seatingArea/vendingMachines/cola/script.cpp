// The cola machine takes the coin and drops it straight into its coin return, which blinks
// until the coin is taken back. It can go round like this any number of times.

#include <optional>
#include <string>

#include "game/scripts/VendingMachines.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Flags.h"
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
        if (vending::isFlagSet(vending::kColaFlag))
            _blink.start(*scene);
        else
            scene->hideScenery("coinReturn");
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (itemId != vending::kCoin || hotspotId != "coinSlot") return std::nullopt;
        auto& app = vantor::Vantor::instance();
        if (app.AudioManager) app.AudioManager->playSound(vending::kCoinDropSound);
        if (app.Inventory) app.Inventory->dropItem(vending::kCoin);
        if (app.Flags) app.Flags->set(vending::kColaFlag, true);
        // The coin takes a moment to fall through the machine.
        scene->performAfterDelay(0.5, [this] {
            scene->showScenery("coinReturn");
            _blink.start(*scene);
        });
        return ItemUse{true, std::nullopt};
    }

    // On press, not release: the coin is in the hand as the finger reaches into the return.
    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "coinReturn") return;
        auto& app = vantor::Vantor::instance();
        if (!vending::isFlagSet(vending::kColaFlag)) {
            if (app.Captions) app.Captions->speak("|It's not that interesting.|");
            return;
        }
        if (app.Inventory) app.Inventory->addItem(vending::kCoin);
        if (app.Flags) app.Flags->set(vending::kColaFlag, false);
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
