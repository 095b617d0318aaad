// The café corner: five pressure pads in a row, each with a tower of cubes. Tap a tower to take
// its top cube; use a cube on a pad to stack it there, three at most. Built to the dice's
// numbers, 2 1 3 1 2, the counter's drawer slides open on a key.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/scripts/DeferredClose.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kOrderFlag = "chapter5-mateCubeOrder";
constexpr const char* kPuzzle = "chapter5Cubes";
constexpr const char* kTokenPrefix = "chapter5_quazzCube_";
constexpr const char* kPadPrefix = "pressurePad";
// Pads 1 to 5 from left to right in the array. The counts add up to nine, the same as kTokens, and
// so do the dice's 2 1 3 1 2, so the solution uses every cube.
constexpr std::array<int, 5> kStartCounts = {3, 2, 2, 1, 1};
constexpr int kPads = 5;
constexpr int kLevels = 3;
constexpr int kTokens = 9;

// The stored counts when they are five whole numbers from 0 to 3, else the start counts.
std::vector<int> storedCounts() {
    // One bad entry discards the whole stored list: 2, 1, 4, 1, 1 gives back 3, 2, 2, 1, 1, not a
    // repaired mix. Callers can therefore index by pad without a size check.
    std::vector<int> start(kStartCounts.begin(), kStartCounts.end());
    const auto value = flagValue(kOrderFlag);
    if (!value || !value->is_array() || value->size() != kPads) return start;
    std::vector<int> counts;
    for (const auto& count : *value) {
        if (!count.is_number_integer() || count.get<int>() < 0 || count.get<int>() > kLevels) return start;
        counts.push_back(count.get<int>());
    }
    return counts;
}

// "pressurePad4" is pad 4 (from 1); nothing for anything else.
std::optional<int> padNumber(const std::string& id) {
    const std::string prefix = kPadPrefix;
    // The exact length rejects longer ids such as "pressurePad12" before the last character is
    // read as the pad number, which works only while kPads is a single digit.
    if (id.size() != prefix.size() + 1 || id.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const char digit = id.back();
    if (digit < '1' || digit > '0' + kPads) return std::nullopt;
    return digit - '0';
}

std::string tokenId(int n) { return kTokenPrefix + std::to_string(n); }

bool itemSelected() {
    auto& inventory = vantor::Vantor::instance().Inventory;
    return inventory && inventory->getSelectedItemID().has_value();
}

class SeatingAreaScript : public vantor::Script {
public:
    void onLoad() override {
        // Writes the checked counts back, so the flag holds a valid list from the first visit on.
        setFlag(kOrderFlag, storedCounts());
        _refresh();
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>& itemId) override {
        // A release that carries an item is left to onItemUse.
        if (hotspotId.find(kPadPrefix) == std::string::npos || itemId || _mark.marked()) return;
        _mark.close(*scene, [this, hotspotId] {
            // Asked again when the callback runs, because an item may have been selected since the
            // release.
            if (itemSelected()) return;
            _take(hotspotId);
        });
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (itemId.find(kTokenPrefix) == std::string::npos || hotspotId.find(kPadPrefix) == std::string::npos)
            return std::nullopt;
        const auto pad = padNumber(hotspotId);
        if (!pad) return std::nullopt;
        auto counts = storedCounts();
        auto& count = counts[static_cast<std::size_t>(*pad - 1)];
        // Marked before the full-tower check, so a refused cube counts as an item use too;
        // onHotspotRelease ignores taps while the mark is set.
        _mark.markItemUse(*scene);
        if (count >= kLevels) return ItemUse{false, "I don't feel safe balancing any more on there."};
        ++count;
        takeItem(itemId);
        // Storing the counts solves the puzzle when they match.
        setFlag(kOrderFlag, counts);
        // Storing the flag can end the scene, and _refresh would then use a dead pointer. The use
        // still succeeds, as the cube is already taken and counted.
        if (scene == nullptr || scene->isDestroyed()) return ItemUse{true, std::nullopt};
        _refresh();
        playSound("metalPlace");
        return ItemUse{true, std::nullopt};
    }

private:
    void _take(const std::string& hotspotId) {
        // Comes before any change, so a solved arrangement cannot be taken apart.
        if (puzzleSolved(kPuzzle)) {
            speak("I'll just leave these here now.");
            return;
        }
        const auto pad = padNumber(hotspotId);
        if (!pad) return;
        auto counts = storedCounts();
        auto& count = counts[static_cast<std::size_t>(*pad - 1)];
        if (count == 0) {
            speak("Now it's just an empty pressure pad.");
            return;
        }
        auto& inventory = vantor::Vantor::instance().Inventory;
        // Leaves before the count drops, so no cube vanishes from its tower without reaching the
        // player.
        if (!inventory) return;
        // Cubes are interchangeable, so the lowest number not in hand is given: holding 1 and 3,
        // the player gets 2.
        for (int n = 1; n <= kTokens; ++n) {
            if (inventory->isItemCurrentlyHeld(tokenId(n))) continue;
            inventory->addItem(tokenId(n));
            break;
        }
        --count;
        setFlag(kOrderFlag, counts);
        _refresh();
    }

    // Redraws every tower from the stored counts, so the flag must be set first. With two cubes on
    // pad 4, "4_1" and "4_2" show and "4_3" stays hidden.
    void _refresh() {
        const auto counts = storedCounts();
        for (int pad = 1; pad <= kPads; ++pad) {
            for (int level = 1; level <= kLevels; ++level) {
                const std::string image = std::to_string(pad) + "_" + std::to_string(level);
                scene->hideObjects(image);
                if (level <= counts[static_cast<std::size_t>(pad - 1)]) scene->showObjects(image);
            }
        }
    }

    DeferredClose _mark{0.1, 0.5};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter5/seatingArea", SeatingAreaScript)

}  // namespace lidomere
