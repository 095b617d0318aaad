// Chapter 5's main room by the pool, where the chapter begins: across the room the computer on
// the lifeguard's desk shows its four letters, the pool shows what the word made of it (ice, or
// dice over the water), and a key lies just under the surface by the edge until it is taken.

#include <string>

#include "game/scripts/ChapterEntry.h"
#include "game/scripts/PoolWords.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class Chapter5Script : public vantor::Script {
public:
    void onLoad() override {
        const auto word = pool::tileWord("game/scenes/chapter5/");
        word.show(*scene, word.ensureStored());
        blinkDots(*scene);
        pool::showMadeWords(*scene);
        auto& inventory = vantor::Vantor::instance().Inventory;
        if (inventory && inventory->hasItemBeenCollected(pool::kKey)) scene->hideObjects("key");
        enterChapter(*scene, "chapter5-introTextSeen", "A computer on the lifeguard's desk. That's new.",
                     RemarkTiming::AfterCard);
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter5", Chapter5Script)

}  // namespace lidomere
