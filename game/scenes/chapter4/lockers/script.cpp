// Chapter 4's lockers: one pad before locker 7. A single cube on it opens the locker, with a
// note and the changing-room key inside; tapped, the pad gives its cube back and the locker
// shuts. It takes one single cube and nothing else.

#include <optional>
#include <string>

#include "game/scripts/Chapter4State.h"
#include "game/scripts/CubePads.h"
#include "game/scripts/DeferredClose.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class Chapter4LockersScript : public vantor::Script {
public:
    void onLoad() override { _refresh(); }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "pressurePad") return;
        if (readPadLoad(kLockersPadFlag).empty()) {
            speak("|They sure love their pressure pads in this place.|");
            return;
        }
        // A cube used on this very tap, selected or dragged (a dragged one arrives unselected),
        // must not see the pad's cube given back first: wait a moment for its use.
        _mark.close(*scene, [this] { _takeBack(); });
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (hotspotId != "pressurePad") return std::nullopt;
        if (isSingleCube(itemId) || itemId == kDoubleCube) _mark.markItemUse(*scene);
        const auto placed = placeOnPad(PadKind::Lockers, readPadLoad(kLockersPadFlag), itemId);
        if (!placed.accepted) {
            if (!placed.refusal) return std::nullopt;
            return ItemUse{false, placed.refusal};
        }
        writePadLoad(kLockersPadFlag, placed.load);
        takeItem(itemId);
        playSound("metalPlace");
        playSound("chapter2-lockerOpen");
        _refresh();
        return ItemUse{true, std::nullopt};
    }

private:
    void _takeBack() {
        const auto back = takeBackFromPad(PadKind::Lockers, readPadLoad(kLockersPadFlag));
        if (back.empty()) return;
        writePadLoad(kLockersPadFlag, {});
        if (auto& inventory = vantor::Vantor::instance().Inventory)
            for (const auto& item : back) inventory->addItem(item);
        playSound("chapter2-lockerClose");
        _refresh();
    }

    void _refresh() {
        for (const char* id : {"1Cube", "2Cubes", "note", "key", "locker7Open"}) scene->hideObjects(id);
        const PadLoad load = readPadLoad(kLockersPadFlag);
        if (load.empty()) return;
        scene->showObjects(isPair(load) ? "2Cubes" : "1Cube");
        scene->showObjects("locker7Open");
        scene->showObjects("note");
        if (!isPair(load) && !itemCollected("changingRoomKey")) scene->showObjects("key");
    }

    DeferredClose _mark{0.1, 0.5};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter4/lockers", Chapter4LockersScript)

}  // namespace lidomere
