// The cog machine on the corridor wall, open: a train of cogs with a gap where one is missing,
// and a red button that does nothing until the gap is filled. The cog meshes in, the hatch
// shuts over it, a lock somewhere lets go, and the player steps back into the corridor.

#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kCog = "cog";
constexpr const char* kCogPlaced = "cogPlaced";
constexpr const char* kFixed = "I think it's fixed now.";
constexpr double kHatchAt = 1;
constexpr double kBackAfterHatch = 1;

class CogMachineScript : public vantor::Script {
public:
    void onLoad() override {
        _button(0.01f);
        scene->hideObjects("cog");
        scene->hideObjects("closed");
        if (flagIsSet(kCogPlaced)) {
            scene->showObjects("closed");
            scene->hideObjects("cogs");
            scene->hideObjects("cog");
        }
    }

    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "button") return;
        _button(1);
        playSound("buttonOut");
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == "button") {
            _button(0.01f);
            playSound("buttonOut");
            speak(flagIsSet(kCogPlaced) ? kFixed : "It doesn't seem to work without the cog.");
        } else if (hotspotId == "cogs") {
            speak(flagIsSet(kCogPlaced) ? kFixed
                                        : "Looks to be missing one of the cogs. My guess is I'm expected to replace it.");
        }
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (itemId != kCog || hotspotId != "cogs") return std::nullopt;
        playSound("chapter5-cogPlacement");
        takeItem(kCog);
        setFlag(kCogPlaced);
        setFlag("cogJustPlaced");
        scene->showObjects("cog");
        scene->performAfterDelay(kHatchAt, [this] {
            scene->hideObjects("cog");
            scene->hideObjects("cogs");
            scene->showObjects("closed");
            playSound("chapter5-cogHatchClose");
            scene->performAfterDelay(kBackAfterHatch, [] {
                playSound("doorUnlock");
                goBack();
            });
        });
        return ItemUse{true, std::nullopt};
    }

private:
    void _button(float alpha) {
        for (auto* button : scene->getObjects("button")) button->setAlpha(alpha);
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter5/corridor/cogMachine", CogMachineScript)

}  // namespace lidomere
