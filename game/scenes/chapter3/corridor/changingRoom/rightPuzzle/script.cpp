// The right drum box, marked "R".

#include "game/scripts/DrumBox.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class RightDrumBoxScript : public DrumBox {
public:
    RightDrumBoxScript() : DrumBox("right", {6, 2, 9}) {}
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter3/corridor/changingRoom/rightPuzzle", RightDrumBoxScript)

}  // namespace lidomere
