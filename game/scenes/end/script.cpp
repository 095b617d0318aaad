// Just through the front doors of the last chapter: the ending begins here. The hands are
// emptied and the history starts afresh, so the back button never leads into chapter 6 again.
// Nothing here takes an item.

#include "game/scripts/ChapterEntry.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class EndScript : public vantor::Script {
public:
    void onLoad() override { enterChapter(*scene, {}, {}); }
};

}  // namespace

VANTOR_SCENE_SCRIPT("end", EndScript)

}  // namespace lidomere
