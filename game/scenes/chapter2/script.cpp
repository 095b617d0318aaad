// Chapter 2's main room, where the chapter begins. Through the arch the lockers' pads can be
// seen from here, so the cubes lying on them are shown small.

#include "game/scripts/ChapterEntry.h"
#include "game/scripts/PressurePads.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class Chapter2Script : public vantor::Script {
public:
    void onLoad() override {
        chapter2LockerPads().refresh(*scene);
        enterChapter(*scene, "chapter2-introTextSeen", "|What?!? Here ... again?|");
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter2", Chapter2Script)

}  // namespace lidomere
