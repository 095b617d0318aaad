// Chapter 3's corridor: two pressure pads before the front doors. A cube used anywhere here goes
// to the pad it was used on if that one is free, else to the other; cubes stay where they are
// put. Both loaded open the front doors.

#include <array>
#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kBothPlacedFlag = "chapter3-bothCubesPlaced";
constexpr std::array<const char*, 2> kPadFlags = {"chapter3-corridorPressurePad-left",
                                                  "chapter3-corridorPressurePad-right"};
constexpr std::array<const char*, 2> kCubeImages = {"1CubeLeft", "1CubeRight"};
constexpr std::size_t kLeft = 0;
constexpr std::size_t kRight = 1;

bool isCube(const std::string& itemId) { return itemId.find("quazzCube") != std::string::npos; }
bool loaded(std::size_t pad) { return flagIsSet(kPadFlags[pad]); }

class Chapter3CorridorScript : public vantor::Script {
public:
    void onLoad() override { _refresh(); }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (!isCube(itemId)) return std::nullopt;
        const bool onRight = hotspotId.find("pressurePad") != std::string::npos &&
                             hotspotId.find("Right") != std::string::npos;
        const std::size_t first = onRight ? kRight : kLeft;
        // With both pads loaded a further cube is spent on the second and changes nothing.
        const std::size_t pad = loaded(first) ? 1 - first : first;
        setFlag(kPadFlags[pad], true);
        takeItem(itemId);
        playSound("metalPlace");
        _refresh();
        return ItemUse{true, std::nullopt};
    }

    void onPuzzleSolved(const std::string&) override {
        playSound("doorUnlock");
        playSound("doorOpen");
    }

private:
    void _refresh() {
        for (std::size_t pad : {kLeft, kRight}) scene->setObjectVisibility(kCubeImages[pad], loaded(pad));
        if (loaded(kLeft) && loaded(kRight) && !flagIsSet(kBothPlacedFlag)) setFlag(kBothPlacedFlag, true);
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter3/corridor", Chapter3CorridorScript)

}  // namespace lidomere
