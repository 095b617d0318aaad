// Chapter 3's storage room, dim: a cube locked in a wire cage, and a bare back wall that shows a
// star chart in glowing paint once the torch is shone on it. The torch and the cage key work on
// anything in the room.

#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kCageFlag = "chapter3-cageUnlocked";
constexpr const char* kCube = "quazzCube4";
constexpr double kLockFallSeconds = 0.5;

bool collected(const std::string& item) {
    auto& inventory = vantor::Vantor::instance().Inventory;
    return inventory && inventory->hasItemBeenCollected(item);
}

class Chapter3StorageScript : public vantor::Script {
public:
    void onLoad() override {
        scene->hideObjects("starClue");
        if (flagIsSet(kCageFlag)) scene->hideObjects("cubeLocked");
        if (collected(kCube)) scene->hideObjects("cube");
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == "backWall") {
            speak(_lit ? "|Stars, painted in something that glows. Six of them bright, with lines between.|"
                       : "|Just the back wall. It's too dark in here to make anything out.|");
            return;
        }
        if (hotspotId != "cage") return;
        if (!flagIsSet(kCageFlag)) {
            speak("|The cage is locked. Poor little cube.|");
        } else if (collected(kCube)) {
            speak("|I already rescued that one. Go on, little cube, be free.|");
        } else {
            scene->hideObjects("cube");
            giveItem(kCube);
        }
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string&, bool) override {
        if (itemId == "torch") {
            playSound("chapter3-torchOn");
            scene->showObjects("starClue");
            _lit = true;
            return ItemUse{true, std::nullopt};
        }
        if (itemId == "cageKey") {
            playSound("chapter3-cageOpen");
            setFlag(kCageFlag, true);
            takeItem(itemId);
            // The flag is set now; the lock only drops out of sight a moment later, and the next
            // visit draws it from the flag.
            scene->performAfterDelay(kLockFallSeconds, [this] { scene->hideObjects("cubeLocked"); });
            return ItemUse{true, std::nullopt};
        }
        return std::nullopt;
    }

private:
    bool _lit = false;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter3/corridor/storage", Chapter3StorageScript)

}  // namespace lidomere
