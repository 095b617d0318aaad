// The laser door close up. With the beams on nothing passes; off, the doorway leads to the
// seating area and the double cube lying beyond can be taken. Put back in the doorway, the
// double cube waits for the beams to come on again and cut it in two.

#include <optional>
#include <string>

#include "game/scripts/Chapter4State.h"
#include "game/scripts/CubePads.h"
#include "game/scripts/DeferredClose.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class RightDoorScript : public vantor::Script {
public:
    void onLoad() override { _refresh(); }

    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) override {
        auto& inventory = vantor::Vantor::instance().Inventory;
        if (hotspotId == "cube1" && !itemCollected("quazzCube5")) {
            if (inventory) inventory->addItem("quazzCube5");
            _refresh();
        } else if (hotspotId == "cube2" && !itemCollected("quazzCube6")) {
            if (inventory) inventory->addItem("quazzCube6");
            _refresh();
        }
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == "doorOpen") {
            // Not when the double cube is being dropped into the doorway by this very tap.
            _mark.close(*scene, [] { goToScene("chapter4/seatingArea"); });
        } else if (hotspotId == "doubleCubeWaitingToBeCut") {
            // Once placed it cannot be taken back: the beams must come on to free the way, which
            // the line after the remark points at.
            if (auto& captions = vantor::Vantor::instance().Captions)
                captions->speak("|I should probably just leave this here. The fact I can place it there usually "
                                "means it's important.|",
                                [] { speak("|Right where the beams cross, too.|"); });
        }
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        // Only the double cube holds back the walk through the doorway; any other item is tried
        // and the tap leads on.
        if (hotspotId != "doorOpen" || itemId != kDoubleCube) return std::nullopt;
        _mark.markItemUse(*scene);
        if (!doorwayTakes(itemId, flagIsSet(kDoubleCubePlacedFlag))) return std::nullopt;
        setFlag(kDoubleCubePlacedFlag, true);
        takeItem(itemId);
        playSound("metalPlace");
        _refresh();
        return ItemUse{true, std::nullopt};
    }

    std::vector<std::string> scenesAhead() const override { return {"chapter4/seatingArea"}; }

private:
    void _refresh() {
        for (const char* id : {"cube1", "cube2", "splitCubeLeft", "splitCubeRight", "doubleCube", "splitCubeLeftLasersOff",
                               "splitCubeRightLasersOff", "doubleCubeLasersOff", "doubleCubeWaitingToBeCut"})
            scene->hideObjects(id);
        const bool sliced = flagIsSet(kCubeSlicedFlag);
        const bool leftTaken = itemCollected("quazzCube5");
        const bool rightTaken = itemCollected("quazzCube6");
        if (cubeWaitingInDoorway()) scene->showObjects("doubleCubeWaitingToBeCut");
        if (lasersOff()) {
            scene->hideObjects("lasers");
            scene->showObjects("doorOpen");
            scene->showObjects("lasersOff");
            if (!itemCollected(kDoubleCube)) {
                scene->showObjects("doubleCubeLasersOff");
            } else if (sliced) {
                scene->setObjectVisibility("splitCubeLeftLasersOff", !leftTaken);
                scene->setObjectVisibility("cube1", !leftTaken);
                scene->setObjectVisibility("splitCubeRightLasersOff", !rightTaken);
                scene->setObjectVisibility("cube2", !rightTaken);
            }
        } else {
            scene->hideObjects("doubleCubeWaitingToBeCut");
            scene->showObjects("lasers");
            scene->hideObjects("doorOpen");
            scene->hideObjects("lasersOff");
            if (!itemCollected(kDoubleCube)) {
                scene->showObjects("doubleCube");
            } else if (sliced) {
                // Only the left half can be reached between the beams.
                scene->setObjectVisibility("splitCubeLeft", !leftTaken);
                scene->setObjectVisibility("cube1", !leftTaken);
                scene->setObjectVisibility("splitCubeRight", !rightTaken);
            }
        }
    }

    DeferredClose _mark{0.01, 0.1};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter4/rightDoor", RightDoorScript)

}  // namespace lidomere
