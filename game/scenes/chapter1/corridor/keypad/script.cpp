// The storage room's letter keypad: the last six keys are the code, and the note beside it
// says which year to type in Roman numerals.

#include "game/scripts/RollingKeypad.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class StorageKeypadScript : public RollingKeypad {
public:
    StorageKeypadScript()
        : RollingKeypad({.layout = Layout::Letters,
                         .bufferFlag = "corridorKeypadSequence",
                         .length = 6,
                         .puzzle = "storageRoomKeypad"}) {}
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter1/corridor/keypad", StorageKeypadScript)

}  // namespace lidomere
