// The fridge close up: chained and padlocked until the key from the changing room's peg takes
// the chain off; inside, a note on the top shelf.

#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

// Keeps the fridge in one of two states, chosen on load by a flag: closed, with the open picture
// and the note hidden, or open, with the chains gone. Using the key sets the flag, which the
// seating area also reads.
constexpr const char* kUnlockedFlag = "chapter4-fridgeUnlocked";
constexpr double kDoorSeconds = 0.5;

class FridgeScript : public vantor::Script {
public:
    void onLoad() override {
        if (!flagIsSet(kUnlockedFlag)) {
            scene->hideObjects("open");
            scene->hideObjects("note");
            return;
        }
        _showOpen();
        auto* manager = vantor::Vantor::instance().SceneManager.get();
        // Coming from a scene whose ID contains "note" rustles paper; any other arrival, or no
        // previous scene, sounds the door.
        const auto previous = manager ? manager->getPreviousSceneID() : std::nullopt;
        playSound(previous && previous->find("note") != std::string::npos ? "paper" : "chapter4-fridgeOpen");
    }

    // Only the item is checked, not the hotspot.
    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string&, bool) override {
        if (itemId != "fridgeKey") return std::nullopt;
        playSound("chapter4-lockRemoveChain");
        scene->hideObjects("chains");
        scene->hideObjects("padlock");
        // Set before the delay, so a load within that half second already finds the fridge open.
        setFlag(kUnlockedFlag, true);
        takeItem(itemId);
        scene->performAfterDelay(kDoorSeconds, [this] {
            playSound("chapter4-fridgeOpen");
            _showOpen();
        });
        return ItemUse{true, std::nullopt};
    }

private:
    void _showOpen() {
        // On load nothing has hidden the chains and padlock yet, so they go here too.
        for (const char* id : {"chains", "padlock", "fridge"}) scene->hideObjects(id);
        scene->showObjects("open");
        scene->showObjects("note");
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter4/seatingArea/fridge", FridgeScript)

}  // namespace lidomere
