// The storage room: a washing machine that takes wet towels and hands them back dry a second
// later. The towels count as inside from the moment the door shuts, so leaving during the
// cycle still finds them there on return.

#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

// This flag, not the script object, remembers the towels between visits: onItemUse sets it, onLoad
// shows the towels from it, and onHotspotRelease clears it when they are taken.
constexpr const char* kTowelsInside = "towelsInWashingMachine";
constexpr double kCycleTime = 1;

class StorageScript : public vantor::Script {
public:
    void onLoad() override {
        scene->hideObjects("towels");
        if (flagIsSet(kTowelsInside)) scene->showObjects("towels");
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "towels") return;
        giveItem("towels");
        setFlag(kTowelsInside, false);
        scene->hideObjects("towels");
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (hotspotId != "machine") return std::nullopt;
        if (itemId == "towels")
            return ItemUse{false, "|The towels are already dry so I don't need to put them in the machine.|"};
        if (itemId != "wetTowels") return std::nullopt;
        playSound("chapter2-washingMachineOpen");
        playSound("chapter2-washingMachinePlaceTowelIn");
        // If a cycle is still running, its sound is stopped before the id is overwritten, because
        // afterwards nothing could stop it.
        stopSound(_cycle);
        _cycle = playSound("chapter2-washingMachineRunCycle");
        scene->hideScenery("doorOpen");
        if (auto& inventory = vantor::Vantor::instance().Inventory) {
            inventory->close();
            inventory->dropItem("wetTowels");
        }
        // Set before the timer starts, so the towels are recorded even if the callback does not
        // run.
        setFlag(kTowelsInside, true);
        // Without this, the timer of an earlier cycle could fire during the new one, cut its sound
        // and open the door early.
        scene->cancelTimer(_cycleTimer);
        _cycleTimer = scene->performAfterDelay(kCycleTime, [this] {
            // The timer has fired, so its id is dropped and a later use does not try to cancel it.
            _cycleTimer.reset();
            stopSound(_cycle);
            _cycle.reset();
            playSound("chapter2-washingMachineOpen");
            scene->showScenery("doorOpen");
            scene->showObjects("towels");
            setFlag(kTowelsInside, true);
        });
        return ItemUse{true, std::nullopt};
    }

    // Ends the cycle sound with the scene; the flag stays set, so the next onLoad shows the
    // towels.
    void destroy() override {
        stopSound(_cycle);
        _cycle.reset();
    }

private:
    std::optional<int> _cycle;
    std::optional<std::string> _cycleTimer;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter2/corridor/storage", StorageScript)

}  // namespace lidomere
