// The keypad by the glass door to the pool: digits, six at most in the buffer, and a
// four-digit code that only an emptied buffer takes.

#include "game/scripts/RollingKeypad.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class PoolKeypadScript : public RollingKeypad {
public:
    PoolKeypadScript()
        : RollingKeypad({.layout = Layout::Digits,
                         .bufferFlag = "keypadSequence",
                         .length = 6,
                         .puzzle = "keypadNearPool"}) {}
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter1/doorBack/keypad", PoolKeypadScript)

}  // namespace lidomere
