// Chapter 4's corridor: three pads before the front doors, one cube each on the left and middle
// ones and a pair on the right; all three loaded open the doors to chapter 5's card. The
// changing-room door on the right takes the key from locker 7.

#include <array>
#include <optional>
#include <string>

#include "game/scripts/Chapter4State.h"
#include "game/scripts/CubePads.h"
#include "game/scripts/DeferredClose.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

// Turns taps and item uses into changes of the flags that hold each pad's load, then has _refresh
// redraw the cubes and open the main doors from those flags. A tap on a pad or the right door goes
// through _mark, which waits so that an item used on the same tap can call it off; otherwise
// _tapped gives the cubes back or tries the door. onItemUse goes straight to _use, which unlocks
// the door or places a cube. Once the main door flag is set, the pads neither take cubes nor give
// them back.
constexpr const char* kChangingRoomFlag = "chapter4-changingRoomDoorUnlocked";
constexpr const char* kNextChapter = "goToChapter~6~chapter5";
constexpr double kDoorOpenSeconds = 0.5;

struct Pad {
    const char* hotspot;
    const char* flag;
    PadKind kind;
};
// _refresh picks the pads by index, 0 left, 1 middle and 2 right, so the order of the rows matters
// as much as their contents.
constexpr std::array<Pad, 3> kPads = {{
    {"left", "chapter4-corridor-leftPad", PadKind::Single},
    {"mid", "chapter4-corridor-midPad", PadKind::Single},
    {"right", "chapter4-corridor-rightPad", PadKind::Pair},
}};

// Returns null for a hotspot that is no pad, which callers use as the test for one. The pointer
// leads into the constant table and stays valid.
const Pad* padOf(const std::string& hotspotId) {
    for (const Pad& pad : kPads)
        if (hotspotId == pad.hotspot) return &pad;
    return nullptr;
}

bool mainDoorOpen() { return flagIsSet(kMainDoorFlag); }

vantor::Inventory* inventory() { return vantor::Vantor::instance().Inventory.get(); }

class Chapter4CorridorScript : public vantor::Script {
public:
    void onLoad() override {
        scene->setObjectVisibility("rightDoorOpen", flagIsSet(kChangingRoomFlag));
        _refresh();
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == "doorCentre") {
            if (mainDoorOpen()) {
                if (auto* manager = vantor::Vantor::instance().SceneManager.get()) manager->performAction(kNextChapter);
            } else {
                playSound("doorLocked");
                speak("|It's locked. Did you really need to check?|");
            }
            return;
        }
        const Pad* pad = padOf(hotspotId);
        if (pad && mainDoorOpen()) {
            speak("|I'll just leave these here now.|");
            return;
        }
        // A cube for a pad or the key for the door, used on this very tap, selected or dragged (a
        // dragged item arrives unselected), comes first: the tap waits a moment for its use.
        if (pad || hotspotId == "doorRight") _mark.close(*scene, [this, hotspotId] { _tapped(hotspotId); });
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        // The mark has to be set before the item is used, and it is set even when the use is then
        // refused. A cube turned down by a full pad must not be followed by the tap emptying that
        // pad.
        if (_heldBackBy(itemId, hotspotId)) _mark.markItemUse(*scene);
        return _use(itemId, hotspotId);
    }

    std::vector<std::string> scenesAhead() const override { return {"chapter4/corridor/changing"}; }

private:
    // The items whose use keeps the same tap's own reaction from running.
    static bool _heldBackBy(const std::string& itemId, const std::string& hotspotId) {
        if (hotspotId == "doorRight") return itemId == "changingRoomKey";
        // Other items do not hold the tap back, so trying one on a pad still lets the pad react as
        // to a plain tap.
        return padOf(hotspotId) && (isSingleCube(itemId) || itemId == kDoubleCube);
    }

    void _tapped(const std::string& hotspotId) {
        if (hotspotId == "doorRight") {
            if (flagIsSet(kChangingRoomFlag)) {
                goToScene("chapter4/corridor/changing");
            } else {
                playSound("doorLocked");
                speak("|What do you know, another locked door.|");
            }
        } else if (const Pad* pad = padOf(hotspotId)) {
            // Asked again because this runs after the wait, and the doors' state may no longer be
            // what it was when the finger lifted.
            if (mainDoorOpen()) {
                speak("|I'll just leave these here now.|");
                return;
            }
            const PadLoad load = readPadLoad(pad->flag);
            if (load.empty()) {
                speak("|More pressure pads?|");
                return;
            }
            // The pad is emptied first; load is a local copy, so the items to hand back can still
            // be worked out from it.
            writePadLoad(pad->flag, {});
            for (const auto& item : takeBackFromPad(pad->kind, load))
                if (auto* inv = inventory()) inv->addItem(item);
            _refresh();
        }
    }

    std::optional<ItemUse> _use(const std::string& itemId, const std::string& hotspotId) {
        if (itemId == "changingRoomKey" && hotspotId == "doorRight") {
            playSound("doorUnlock");
            // The door counts as unlocked at once, while its picture follows half a second later.
            // Leaving the room in between loses nothing, as onLoad shows the open door from the
            // flag.
            setFlag(kChangingRoomFlag, true);
            if (auto* inv = inventory()) inv->dropItem(itemId);
            scene->performAfterDelay(kDoorOpenSeconds, [this] {
                playSound("doorOpen");
                scene->showObjects("rightDoorOpen");
            });
            return ItemUse{true, std::nullopt};
        }
        const Pad* pad = padOf(hotspotId);
        if (!pad) return std::nullopt;
        // Cubes are stopped here before placeOnPad can change a load; other items go on and get
        // the usual answer for a pad.
        if (mainDoorOpen() && (isSingleCube(itemId) || itemId == kDoubleCube))
            return ItemUse{false, "|I'll just leave these here now.|"};
        const auto placed = placeOnPad(pad->kind, readPadLoad(pad->flag), itemId);
        if (!placed.accepted) {
            // Two kinds of refusal: with a line, the item is answered and stays with the player;
            // without one, the result is the same as for an item used on a hotspot that is no pad.
            if (!placed.refusal) return std::nullopt;
            return ItemUse{false, placed.refusal};
        }
        writePadLoad(pad->flag, placed.load);
        if (auto* inv = inventory()) {
            inv->dropItem(itemId);
            // Placing a cube can push out what lay on the pad, and those items go back to the
            // inventory in the same step, so none is lost.
            for (const auto& item : placed.givenBack) inv->addItem(item);
        }
        playSound("metalPlace");
        _refresh();
        return ItemUse{true, std::nullopt};
    }

    void _refresh() {
        const PadLoad left = readPadLoad(kPads[0].flag);
        const PadLoad mid = readPadLoad(kPads[1].flag);
        const PadLoad right = readPadLoad(kPads[2].flag);
        scene->setObjectVisibility("1CubeLeft", !left.empty());
        scene->setObjectVisibility("1CubeMid", !mid.empty());
        // A load of one entry shows one cube unless that entry is the double cube; two single
        // cubes fail the size test and are left to isPair.
        scene->setObjectVisibility("1CubeRight", right.size() == 1 && right.front() != kDoubleCube);
        scene->setObjectVisibility("2CubesRight", isPair(right));
        // The flag is never cleared here, so the doors open once and the sounds are not repeated
        // on later refreshes or when the room is loaded again.
        if (!mainDoorOpen() && corridorPadsOpen(left, mid, right)) {
            setFlag(kMainDoorFlag, true);
            playSound("doorUnlock");
            playSound("doorOpen");
        }
        // Reads the flag afresh, so doors opened a few lines above appear in this same pass.
        scene->setObjectVisibility("doorOpen", mainDoorOpen());
    }

    DeferredClose _mark{0.1, 0.5};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter4/corridor", Chapter4CorridorScript)

}  // namespace lidomere
