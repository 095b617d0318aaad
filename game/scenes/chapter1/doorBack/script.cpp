// The back wall: the exit door, the glass door to the pool and the pool keypad. The keypad's
// display says what has been typed, or OPEN once the pool door is open; the exit door shows
// open once the key has turned in its lock.

#include <string>

#include "game/scripts/BufferDisplay.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kExitPuzzle = "chapter1Door";
constexpr const char* kExitOpen = "exitDoorOpen";

class DoorBackScript : public vantor::Script {
public:
    void onLoad() override {
        scene->hideScenery(kExitOpen);
        if (puzzleSolved(kExitPuzzle)) scene->showScenery(kExitOpen);
        _display.refresh(*scene);
    }

    void update(int) override { _display.refresh(*scene); }

    void onPuzzleSolved(const std::string& puzzle) override {
        if (puzzle == kExitPuzzle) {
            scene->showScenery(kExitOpen);
            playSound("doorUnlock");
            scene->performAfterDelay(0.5, [] { playSound("doorOpen"); });
        }
        _display.refresh(*scene);
    }

private:
    BufferDisplay _display{"keypadSequence", "keypadNearPool"};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter1/doorBack", DoorBackScript)

}  // namespace lidomere
