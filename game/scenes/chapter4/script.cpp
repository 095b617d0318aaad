// Chapter 4's main room, where the chapter begins: the laser door in the right wall (its beams,
// the cube waiting in its doorway, a half lying there once cut) and, down the lockers' passage,
// their pad with whatever lies on it.

#include <string>

#include "game/scripts/ChapterEntry.h"
#include "game/scripts/Chapter4State.h"
#include "game/scripts/CubePads.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class Chapter4Script : public vantor::Script {
public:
    void onLoad() override {
        for (const char* id : {"doubleCubeWaitingToBeCut", "cubeRight", "cubeRightLasers"}) scene->hideObjects(id);
        const bool halfLying = flagIsSet(kCubeSlicedFlag) && !itemCollected("quazzCube5");
        if (lasersOff()) {
            scene->showObjects("doorOpen");
            if (cubeWaitingInDoorway()) scene->showObjects("doubleCubeWaitingToBeCut");
            if (halfLying) scene->showObjects("cubeRight");
        } else {
            scene->hideObjects("doorOpen");
            if (halfLying) scene->showObjects("cubeRightLasers");
        }
        const PadLoad pad = readPadLoad(kLockersPadFlag);
        scene->setObjectVisibility("1Cube", pad.size() == 1 && pad.front() != kDoubleCube);
        scene->setObjectVisibility("2Cubes", isPair(pad));
        enterChapter(*scene, "chapter4-introTextSeen", "|Lasers. Now there are lasers.|");
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter4", Chapter4Script)

}  // namespace lidomere
