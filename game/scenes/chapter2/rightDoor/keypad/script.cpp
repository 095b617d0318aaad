// The staff door's letter keypad: the last eight keys are the code. Its keys click only as
// they go down, and every key that enters something beeps, even once the door is open.

#include "game/scripts/RollingKeypad.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class RightDoorKeypadScript : public RollingKeypad {
public:
    RightDoorKeypadScript()
        : RollingKeypad({.layout = Layout::Letters,
                         .bufferFlag = "chapter2-rightDoorKeypadSequence",
                         .length = 8,
                         .puzzle = "chapter2-doorRightKeypad",
                         .clickOnRelease = false,
                         .beepWhenSolved = true}) {}
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter2/rightDoor/keypad", RightDoorKeypadScript)

}  // namespace lidomere
