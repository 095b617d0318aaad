// The right bird head up close: its beam, the sensor hole it falls into, the glowing eyes.

#include "game/scripts/BirdHead.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class RightBirdScript : public BirdHeadScript {
public:
    RightBirdScript() : BirdHeadScript("rightBird", false) {}
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter6/rightBird", RightBirdScript)

}  // namespace lidomere
