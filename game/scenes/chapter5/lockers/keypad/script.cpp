// The lockers' letter keypad: the last eleven keys are the code, the three photos' letters in
// star order. Solved, it says OPEN and stays; its keys then only draw a remark.

#include "game/scripts/RollingKeypad.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class LockersKeypadScript : public RollingKeypad {
public:
    LockersKeypadScript()
        : RollingKeypad({.layout = Layout::Letters,
                         .bufferFlag = "chapter5KeypadSequence",
                         .length = 11,
                         .puzzle = "chapter5RoomKeypad",
                         .animateWhenSolved = false,
                         .solvedRemark = "I don't need to do anything with this now."}) {}

protected:
    void onSolved() override { grantAccess(); }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter5/lockers/keypad", LockersKeypadScript)

}  // namespace lidomere
