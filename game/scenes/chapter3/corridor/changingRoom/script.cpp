// The changing room: the hatch between the two drum boxes stands open once both are set, with
// the cage key inside until it is taken.

#include <optional>
#include <string>

#include "game/scripts/DrumBox.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class ChangingRoomScript : public vantor::Script {
public:
    void onLoad() override {
        scene->hideObjects("hatch");
        scene->hideObjects("key");
        auto& app = vantor::Vantor::instance();
        if (!puzzleSolved(kChangingRoomPuzzle)) return;
        scene->showObjects("hatch");
        if (!app.Inventory || !app.Inventory->hasItemBeenCollected("cageKey")) scene->showObjects("key");
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "key") return;
        auto& inventory = vantor::Vantor::instance().Inventory;
        if (inventory && inventory->hasItemBeenCollected("cageKey")) return;
        scene->hideObjects("key");
        if (inventory) inventory->addItem("cageKey");
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter3/corridor/changingRoom", ChangingRoomScript)

}  // namespace lidomere
