/*
 * Empties the scene manager's history; without a manager it does nothing.
 */
#include "game/scripts/NoWayBack.h"

#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"

namespace lidomere {

void forgetTheWayBack() {
    if (auto& manager = vantor::Vantor::instance().SceneManager) manager->clearSceneHistory();
}

}  // namespace lidomere
