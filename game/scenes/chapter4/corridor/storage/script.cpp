// Chapter 4's storage room: a jammed tumble dryer with a note taped on it, a cube behind the
// bars of a cage, and seven tubs of chemicals. A tub is picked up with a tap and set on one of
// the two places of the shelf with another; the right pair opens the cage.

#include <array>
#include <optional>
#include <string>

#include "game/scripts/Chapter4State.h"
#include "game/scripts/DeferredClose.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"
#include "vantor/lib/Utils.h"

namespace lidomere {

namespace {

// Keeps the storage puzzle in two flags, one for each side of the shelf, each holding the name of
// a chemical. A tap on a tub puts its name in _selected; a tap on the shelf writes that name to
// the side's flag and drops the selection. Both end in _refresh, which redraws tubs and shelf from
// the flags and opens the cage once both sides are right. The note's closing is deferred through
// _close, so an item used on the same tap can hold it back.
constexpr std::array<const char*, 7> kChemicals = {"chlorine", "calcium", "lithium", "sodium",
                                                   "uranium", "iron", "sulphur"};
constexpr const char* kCageFlag = "chapter4-cageOpen";
constexpr const char* kDryerFlag = "chapter4-dryerOpen";
constexpr const char* kCube = "quazzCube8";
// Salt: sodium on the left, chlorine on the right.
constexpr const char* kLeftChemical = "sodium";
constexpr const char* kRightChemical = "chlorine";
constexpr double kCageOpenSeconds = 0.5;

std::string shelfFlag(const std::string& side) { return "chapter4-storage-shelf-" + side; }

// An empty result means nothing stands on that side; a flag holding something other than a string
// is treated the same way.
std::optional<std::string> shelfChemical(const std::string& side) {
    auto value = flagValue(shelfFlag(side));
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// Hotspot names carry capitals while flags and chemicals are in lower case. The cast to unsigned
// char is needed because std::tolower is undefined for negative values other than EOF.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The way back from a chemical to its object: "iron" gives "tubIron".
std::string tubId(const std::string& chemical) { return "tub" + vantor::Utils::capitaliseFirstLetter(chemical); }

class Chapter4StorageScript : public vantor::Script {
public:
    void onLoad() override {
        scene->hideObjects("noteBig");
        // Both dryer pictures are in the scene and the one that does not apply is hidden. The flag
        // is set by the star chart's script, so the change shows when this room is loaded again.
        scene->hideObjects(flagIsSet(kDryerFlag) ? "dryerClosed" : "dryerOpen");
        if (flagIsSet(kCageFlag)) {
            scene->hideObjects("quazzCube");
            if (itemCollected(kCube)) scene->hideObjects("cageOpenCube");
        } else {
            scene->hideObjects("cageOpenCube");
        }
        _refresh();
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == "dryerNote") {
            scene->showObjects("noteBig");
            playSound("paper", 0.5);
            return;
        }
        if (hotspotId == "noteBig") {
            _close.close(*scene, [this] {
                scene->hideObjects("noteBig");
                playSound("paper", 0.5);
            });
            return;
        }
        const bool cageOpen = flagIsSet(kCageFlag);
        if (hotspotId == "cage") {
            if (!cageOpen) {
                speak("|It's locked, another poor little cube trapped.|");
            } else if (itemCollected(kCube)) {
                speak("|Now it's just an empty cage.|");
            } else {
                giveItem(kCube);
                scene->hideObjects("cageOpenCube");
                scene->hideObjects("quazzCube");
            }
        } else if (hotspotId.find("tub") != std::string::npos) {
            if (cageOpen) {
                speak("|I'll just leave these here now.|");
                return;
            }
            std::string chemical = hotspotId;
            // "tubIron" loses its "tub" and becomes "Iron", then "iron", the spelling used in
            // kChemicals. Tapping another tub simply replaces the selection.
            chemical.erase(chemical.find("tub"), 3);
            _selected = lower(chemical);
            _refresh();
        } else if (hotspotId.find("shelf") != std::string::npos) {
            if (cageOpen) {
                speak("|I'll just leave these here now.|");
                return;
            }
            std::string side = hotspotId;
            side.erase(side.find("shelf"), 5);
            side = lower(side);
            if (_selected) {
                // Writing over the flag also clears the place: with iron on the left and sodium
                // selected, the left flag becomes sodium, and _refresh shows the iron tub again
                // because no side names it.
                setFlag(shelfFlag(side), *_selected);
                playSound("chapter4-tubPlace");
            } else if (auto chemical = shelfChemical(side)) {
                speak("|It's a tub of| " + *chemical + ".");
            }
            // The selection ends with the tap on the shelf, so one tub cannot be set down twice.
            _selected.reset();
            _refresh();
        }
    }

    std::optional<ItemUse> onItemUse(const std::string&, const std::string&, bool) override {
        // No item has a use in this room, but using one must still keep the same tap from closing
        // the note.
        _close.markItemUse(*scene);
        return std::nullopt;
    }

private:
    void _refresh() {
        // Both places are faded first, and _showShelf then raises the filled ones to full alpha.
        // In the other order a filled place would end up faded.
        for (const char* side : {"Left", "Right"})
            if (auto* shelf = scene->getObject(std::string("shelf") + side)) shelf->setAlpha(vantor::Scene::kFadedAlpha);
        const auto left = shelfChemical("left");
        const auto right = shelfChemical("right");
        for (const char* chemical : kChemicals) {
            const std::string tub = tubId(chemical);
            scene->setObjectVisibility(tub + "Over", _selected == std::optional<std::string>(chemical));
            // A tub is shown while neither side holds it. An empty side is an empty optional,
            // which equals no chemical, so it hides nothing.
            scene->setObjectVisibility(tub, left != std::optional<std::string>(chemical) &&
                                                right != std::optional<std::string>(chemical));
        }
        _showShelf("left", left);
        _showShelf("right", right);
        scene->invalidate();
        // The sides are not interchangeable: chlorine on the left with sodium on the right leaves
        // the cage shut. The flag test keeps later refreshes from playing the sound and starting
        // the delay again.
        if (left == std::optional<std::string>(kLeftChemical) && right == std::optional<std::string>(kRightChemical) &&
            !flagIsSet(kCageFlag)) {
            // The cage is open from this moment; only the picture follows.
            setFlag(kCageFlag, true);
            playSound("chapter3-cageOpen");
            scene->performAfterDelay(kCageOpenSeconds, [this] {
                scene->showObjects("cageOpenCube");
                scene->hideObjects("quazzCube");
            });
        }
    }

    void _showShelf(const std::string& side, const std::optional<std::string>& chemical) {
        if (!chemical) return;
        const std::string id = "shelf" + vantor::Utils::capitaliseFirstLetter(side);
        for (auto* object : scene->getObjects(id)) {
            object->setAlpha(1);
            // The picture's name is built from both parts: sodium on the left loads
            // "shelfSodiumLeft.png" from the scene's folder, so each chemical needs one picture
            // for each side.
            if (const auto& visual = object->getVisual())
                visual->fill = platform::Paint::image(scene->folder() + "shelf" +
                                                      vantor::Utils::capitaliseFirstLetter(*chemical) +
                                                      vantor::Utils::capitaliseFirstLetter(side) + ".png");
        }
    }

    std::optional<std::string> _selected;
    DeferredClose _close{0.1, 0.5};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter4/corridor/storage", Chapter4StorageScript)

}  // namespace lidomere
