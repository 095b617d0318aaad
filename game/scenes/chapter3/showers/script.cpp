// The showers, their floor under smooth raked sand. The rubber stamp pressed into the sand and
// lifted again leaves its print; the stamp itself stays behind, it has done its job.

#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class Chapter3ShowersScript : public vantor::Script {
public:
    void onLoad() override {
        scene->hideObjects("ten");
        scene->hideObjects("tenPrint");
        if (!flagIsSet("chapter3-tenPrinted")) return;
        scene->showObjects(flagIsSet("chapter3-tenRecollected") ? "tenPrint" : "ten");
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "ten" || !flagIsSet("chapter3-tenPrinted") || flagIsSet("chapter3-tenRecollected")) return;
        scene->hideObjects("ten");
        scene->showObjects("tenPrint");
        setFlag("chapter3-tenRecollected");
        playSound("chapter3-sand");
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string&, bool) override {
        if (itemId != "ten") return std::nullopt;
        scene->showObjects("ten");
        playSound("chapter3-sand");
        setFlag("chapter3-tenPrinted");
        takeItem("ten");
        return ItemUse{true, std::nullopt};
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter3/showers", Chapter3ShowersScript)

}  // namespace lidomere
