/*
 * Answers yes-or-no questions about chapter 4 from its flags and the inventory's record of
 * collected items; without an inventory, nothing counts as collected.
 */
#include "game/scripts/Chapter4State.h"

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"

namespace lidomere {

bool lasersOff() { return flagIsSet(kLasersOffFlag); }

bool itemCollected(const std::string& item) {
    auto& inventory = vantor::Vantor::instance().Inventory;
    return inventory && inventory->hasItemBeenCollected(item);
}

bool cubeWaitingInDoorway() { return flagIsSet(kDoubleCubePlacedFlag) && !flagIsSet(kCubeSlicedFlag); }

}  // namespace lidomere
