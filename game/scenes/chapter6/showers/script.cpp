// Chapter 6's showers: two pressure pads in the shower bay, each taking one Quazz Cube for good.
// With both loaded, the cleaner's cupboard opens on the litter picker (a puzzle of the data).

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

constexpr const char* kPadFlagPrefix = "chapter6-showers-";

class ShowersScript : public vantor::Script {
public:
    void onLoad() override { _refresh(); }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (itemId.find("quazzCube") == std::string::npos || hotspotId.find("pressurePad") == std::string::npos)
            return std::nullopt;
        const std::string flag = kPadFlagPrefix + hotspotId;
        if (flagIsSet(flag)) return ItemUse{false, "I've already placed a Quazz Cube on that pad, clearly."};
        setFlag(flag, itemId);
        if (auto& inventory = vantor::Vantor::instance().Inventory) inventory->dropItem(itemId);
        _refresh();
        playSound("metalPlace");
        if (flagIsSet(chapter6::kPadLeft) && flagIsSet(chapter6::kPadRight)) setFlag(chapter6::kBothCubesPlaced);
        return ItemUse{true, std::nullopt};
    }

private:
    void _refresh() {
        for (const char* id : {"leftCube", "rightCube", "leftPressurePad", "rightPressurePad"}) scene->hideObjects(id);
        scene->showObjects(flagIsSet(chapter6::kPadLeft) ? "leftCube" : "leftPressurePad");
        scene->showObjects(flagIsSet(chapter6::kPadRight) ? "rightCube" : "rightPressurePad");
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter6/showers", ShowersScript)

}  // namespace lidomere
