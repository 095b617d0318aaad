// The front doors' keypad, under its glass cover until the mannequin's key opens it: digits,
// eight in the buffer, and the eight-digit number the storage computer dials.

#include "game/scripts/RollingKeypad.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class ExitKeypadScript : public RollingKeypad {
public:
    ExitKeypadScript()
        : RollingKeypad({.layout = Layout::Digits,
                         .bufferFlag = "chapter6KeypadSequence",
                         .length = 8,
                         .puzzle = "chapter6ExitDoor"}) {}
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter6/corridor/keypad", ExitKeypadScript)

}  // namespace lidomere
