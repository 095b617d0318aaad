// The left bird head up close: its beam, the sensor hole it falls into, the glowing eyes, and
// behind it the showers' left pad in the beam's light.

#include "game/scripts/BirdHead.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class LeftBirdScript : public BirdHeadScript {
public:
    LeftBirdScript() : BirdHeadScript("leftBird", true) {}
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter6/leftBird", LeftBirdScript)

}  // namespace lidomere
