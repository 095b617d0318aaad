// Chapter 2's corridor: a door that gives while the player stands here is heard.

#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class Chapter2CorridorScript : public vantor::Script {
public:
    void onPuzzleSolved(const std::string&) override {
        playSound("doorUnlock");
        playSound("doorOpen");
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter2/corridor", Chapter2CorridorScript)

}  // namespace lidomere
