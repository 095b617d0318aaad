// The seating area: the two vending machines stand small at the far wall, and what they are
// doing (the coin return lit, the lager machine's lamps running) shows from here too.

#include "game/scripts/VendingMachines.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class SeatingAreaScript : public vending::WiderViewScript {
public:
    SeatingAreaScript() : WiderViewScript(0.01) {}
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter1/seatingArea", SeatingAreaScript)

}  // namespace lidomere
