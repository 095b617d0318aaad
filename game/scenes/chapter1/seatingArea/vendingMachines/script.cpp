// The cola and lager machines side by side, with the same lights as from the seating area and
// the lager machine's button a little louder.

#include "game/scripts/VendingMachines.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class VendingMachinesScript : public vending::WiderViewScript {
public:
    VendingMachinesScript() : WiderViewScript(0.02) {}
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter1/seatingArea/vendingMachines", VendingMachinesScript)

}  // namespace lidomere
