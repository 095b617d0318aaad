// The right door, locked and without a keyhole. High above it a hole glows with the lasers' red
// light: the stone fits it, but only with the litter picker to reach that far, and once it is in,
// both beams are off for good and the sign beside the door swings aside on a brass star. Lower
// down, a hatch painted with piano keys has a star-shaped socket.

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

constexpr const char* kStar = "star1";
constexpr const char* kPianoPuzzle = "chapter6Piano";
// The sign swings aside this long after the stone goes in.
constexpr double kSignDelay = 1;

class DoorRightScript : public vantor::Script {
public:
    void onLoad() override {
        auto& inventory = vantor::Vantor::instance().Inventory;
        const bool placed = flagIsSet(chapter6::kStonePlaced);
        if (placed) {
            scene->hideObjects("hole");
        } else {
            scene->hideObjects("blocked");
            scene->hideObjects("stone");
            scene->hideObjects("hatchOpen");
            scene->hideObjects("star");
        }
        if (inventory && inventory->hasItemBeenCollected(kStar)) scene->hideObjects("star");
        if (puzzleSolved(kPianoPuzzle)) {
            if (inventory && inventory->hasItemBeenCollected("pianoKey")) scene->hideObjects("pianoHatch_key");
        } else {
            scene->hideObjects("pianoHatch");
            scene->hideObjects("pianoHatch_key");
        }
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "star") return;
        if (auto& inventory = vantor::Vantor::instance().Inventory) inventory->addItem(kStar);
        scene->hideObjects("star");
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (itemId != chapter6::kStone || hotspotId != "hole") return std::nullopt;
        auto& inventory = vantor::Vantor::instance().Inventory;
        if (!inventory || !inventory->isItemCurrentlyHeld(chapter6::kLitterPicker))
            return ItemUse{false, "I can't reach up there with just my arms. I'm basically a t-rex."};
        inventory->dropItem(chapter6::kStone);
        scene->showObjects("blocked");
        scene->showObjects("stone");
        scene->hideObjects("hole");
        playSound("chapter6-rockPlace");
        setFlag(chapter6::kStonePlaced);
        scene->performAfterDelay(kSignDelay, [this] {
            scene->showObjects("star");
            scene->showObjects("hatchOpen");
            playSound("chapter6-signMove");
        });
        return ItemUse{true, std::nullopt};
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter6/doorRight", DoorRightScript)

}  // namespace lidomere
