// The corridor outside the storage room: the little display above the letter keypad mirrors
// what has been typed on it, and a door that gives while the player stands here is heard.

#include <string>

#include "game/scripts/BufferDisplay.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class CorridorScript : public vantor::Script {
public:
    void onLoad() override { _display.refresh(*scene); }
    void update(int) override { _display.refresh(*scene); }

    void onPuzzleSolved(const std::string&) override {
        playSound("doorUnlock");
        playSound("doorOpen");
        _display.refresh(*scene);
    }

private:
    BufferDisplay _display{"corridorKeypadSequence", std::nullopt};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter1/corridor", CorridorScript)

}  // namespace lidomere
