// The storage room: across it the computer's screen shows its five letters, and the shelf holds
// what the computer has made, a stone to take and a radio that plays its tune. A clue still
// running when the player left the computer finishes here, shortened.

#include <optional>
#include <string>

#include "game/scripts/Chapter6State.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr float kTileAlpha = 0.5f;
constexpr double kRadioClueTime = 4;
constexpr double kNoCarrierTime = 2;

class StorageScript : public vantor::Script {
public:
    void onLoad() override {
        const auto word = chapter6::storageWord("game/scenes/chapter6/corridor/storage/", kTileAlpha);
        const std::string letters = word.ensureStored();
        for (const char* id : {"radio", "stone", "tonesClue1", "tonesClue2", "radioClue"}) scene->hideObjects(id);
        word.show(*scene, letters);
        auto& inventory = vantor::Vantor::instance().Inventory;
        if (flagIsSet(chapter6::createdFlag("stone")) && !(inventory && inventory->hasItemBeenCollected(chapter6::kStone)))
            scene->showObjects("stone");
        if (flagIsSet(chapter6::createdFlag("radio"))) scene->showObjects("radio");

        if (flagIsSet(chapter6::justCreatedFlag("radio"))) {
            clearFlag(chapter6::justCreatedFlag("radio"));
            scene->showObjects("radioClue");
            scene->performAfterDelay(kRadioClueTime, [this] { scene->hideObjects("radioClue"); });
        }
        if (flagIsSet(chapter6::justCreatedFlag("tones"))) {
            clearFlag(chapter6::justCreatedFlag("tones"));
            scene->showObjects("tonesClue2");
            playSound("chapter6-dialUpFail");
            scene->performAfterDelay(kNoCarrierTime, [this] { scene->hideObjects("tonesClue2"); });
        }
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "stone") return;
        scene->hideObjects("stone");
        if (auto& inventory = vantor::Vantor::instance().Inventory) inventory->addItem(chapter6::kStone);
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter6/corridor/storage", StorageScript)

}  // namespace lidomere
