// The left drum box, marked "L".

#include "game/scripts/DrumBox.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class LeftDrumBoxScript : public DrumBox {
public:
    LeftDrumBoxScript() : DrumBox("left", {3, 8, 5}) {}
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter3/corridor/changingRoom/leftPuzzle", LeftDrumBoxScript)

}  // namespace lidomere
