// Chapter 3's main room at the pool's edge, where the chapter begins: the management's note on
// the pillar, a bottle with paper in it floating out of reach, and through the showers' arch the
// stamp lying in the sand once it has been pressed in.

#include <optional>
#include <string>

#include "game/scripts/ChapterEntry.h"
#include "game/scripts/DeferredClose.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr double kPaperVolume = 0.5;

class Chapter3Script : public vantor::Script {
public:
    void onLoad() override {
        for (const char* id : {"noteBig", "bottlePaperUp", "bottle", "bottleNote"}) scene->hideObjects(id);
        if (flagIsSet("chapter3-bottleFishedOut")) {
            scene->showObjects("bottlePaperUp");
            scene->hideObjects("bottleInWater");
        } else {
            scene->showObjects("bottleInWater");
        }
        scene->hideObjects("ten");
        if (flagIsSet("chapter3-tenPrinted") && !flagIsSet("chapter3-tenRecollected")) scene->showObjects("ten");
        // No first-visit remark here: the title card says enough.
        enterChapter(*scene, "chapter3-introTextSeen", "");
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == "noteLittle") {
            scene->showObjects("noteBig");
            playSound("paper", kPaperVolume);
        } else if (hotspotId == "noteBig") {
            _close.close(*scene, [this] {
                scene->hideObjects("noteBig");
                playSound("paper", kPaperVolume);
            });
        } else if (hotspotId == "bottlePaperUp") {
            scene->showObjects("bottle");
            playSound("chapter3-cork");
            scene->performAfterDelay(0.5, [this] {
                scene->showObjects("bottleNote");
                playSound("paper", kPaperVolume);
            });
        } else if (hotspotId == "bottleNote") {
            _close.close(*scene, [this] {
                scene->hideObjects("bottle");
                scene->hideObjects("bottleNote");
                playSound("paper", kPaperVolume);
            });
        }
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        _close.markItemUse(*scene);
        if (itemId != "net" || (hotspotId != "bottleInWater" && hotspotId != "pool")) return std::nullopt;
        // The pool stays a target after the bottle is out; the net is gone by then anyway.
        if (flagIsSet("chapter3-bottleFishedOut")) return std::nullopt;
        scene->showObjects("bottlePaperUp");
        scene->hideObjects("bottleInWater");
        setFlag("chapter3-bottleFishedOut");
        playSound("chapter3-splash");
        takeItem("net");
        return ItemUse{true, std::nullopt};
    }

private:
    DeferredClose _close{0.1, 0.2};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter3", Chapter3Script)

}  // namespace lidomere
