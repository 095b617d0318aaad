// Chapter 6's lockers: a folded note lies on top of the tallest one, far out of reach of a hand
// but not of the litter picker.

#include <optional>
#include <string>

#include "game/scripts/Chapter6State.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class LockersScript : public vantor::Script {
public:
    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (itemId != chapter6::kLitterPicker || hotspotId != "note") return std::nullopt;
        playSound("paper");
        goToScene("chapter6/lockers/note");
        return ItemUse{true, std::nullopt};
    }

    std::vector<std::string> scenesAhead() const override { return {"chapter6/lockers/note"}; }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter6/lockers", LockersScript)

}  // namespace lidomere
