// The pool from its edge: a key lies just under the surface by the edge, out of reach. Frozen,
// the pool can be walked out onto; with the dice made, five big dice hover over the water.

#include <optional>
#include <string>

#include "game/scripts/PoolWords.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class PoolScript : public vantor::Script {
public:
    void onLoad() override {
        pool::showMadeWords(*scene);
        // Taken, the key's place stays tappable: on the ice it still leads out there.
        auto& inventory = vantor::Vantor::instance().Inventory;
        if (inventory && inventory->hasItemBeenCollected(pool::kKey))
            for (auto* key : scene->getObjects("key")) key->setAlpha(0.01f);
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "key") return;
        if (pool::created(pool::kIced))
            goToScene("chapter5/pool/close");
        else if (pool::created(pool::kDice))
            speak("The dice appear to be holograms so I don't want to stand on them.");
        else
            speak("I can't reach it from here and I'm not allowed in the pool.");
    }

    std::vector<std::string> scenesAhead() const override { return {"chapter5/pool/close"}; }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter5/pool", PoolScript)

}  // namespace lidomere
