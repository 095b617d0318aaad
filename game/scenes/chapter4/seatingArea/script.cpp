// Chapter 4's seating area, behind the laser door: the fridge stands in chains until its key
// has opened it.

#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class Chapter4SeatingAreaScript : public vantor::Script {
public:
    void onLoad() override {
        if (flagIsSet("chapter4-fridgeUnlocked")) scene->hideObjects("chains");
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter4/seatingArea", Chapter4SeatingAreaScript)

}  // namespace lidomere
