// The seating area: across the room the old computer's screen shows what the close-up shows.

#include "game/scripts/LetterComputer.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class SeatingAreaScript : public vantor::Script {
public:
    void onLoad() override { _screen.load(*scene); }

private:
    ComputerScreen _screen;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter3/seatingArea", SeatingAreaScript)

}  // namespace lidomere
