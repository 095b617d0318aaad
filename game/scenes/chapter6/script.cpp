// Chapter 6's main room by the pool, where the chapter begins: a shop mannequin floats face down
// in the water until the litter picker fishes it out, and the saw takes off its hollow head to
// free the key rattling inside. Either side of the pool a bird head stands on its plinth, its
// sensor lit by a beam and its eyes glowing; through the arch the showers' pads show their cubes,
// and beside the right door the sign hides a star until the lasers are off for good.

#include <optional>
#include <string>

#include "game/scripts/ChapterEntry.h"
#include "game/scripts/Chapter6State.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kFishedOut = "mannequinFishedOut";
constexpr const char* kHeadCutOff = "mannequinHeadCutOff";
constexpr const char* kMannequinKey = "mannequinKey";
constexpr const char* kSaw = "saw";
// The head drops this long after the saw starts.
constexpr double kHeadDropDelay = 0.5;

bool collected(const std::string& item) {
    auto& inventory = vantor::Vantor::instance().Inventory;
    return inventory && inventory->hasItemBeenCollected(item);
}

class Chapter6Script : public vantor::Script {
public:
    void onLoad() override {
        for (const char* id : {"mannequinOut", "key", "headOff", "headOff_key", "headFloor", "cubeShowerLeft",
                               "cubeShowerRight"})
            scene->hideObjects(id);
        if (flagIsSet(chapter6::kPadLeft)) scene->showObjects("cubeShowerLeft");
        if (flagIsSet(chapter6::kPadRight)) scene->showObjects("cubeShowerRight");
        if (flagIsSet(kFishedOut)) {
            scene->hideObjects("mannequinPool");
            scene->showObjects("mannequinOut");
            scene->showObjects("key");
        }
        if (flagIsSet(kHeadCutOff)) _showHeadOff();
        if (collected(kMannequinKey)) {
            scene->hideObjects("key");
            scene->hideObjects("headOff_key");
        }
        if (flagIsSet(chapter6::kStonePlaced)) scene->hideObjects("lasersOn");
        if (!flagIsSet(chapter6::birdStoneFlag("rightBird"))) scene->hideObjects("rightBirdOff");
        if (!flagIsSet(chapter6::birdStoneFlag("leftBird"))) scene->hideObjects("leftBirdOff");
        if (!flagIsSet(chapter6::kStonePlaced)) {
            scene->hideObjects("hatchOpen");
            scene->hideObjects("star");
        }
        if (collected("star1")) scene->hideObjects("star");
        enterChapter(*scene, "", "");
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "key") return;
        if (flagIsSet(kHeadCutOff)) {
            if (auto& inventory = vantor::Vantor::instance().Inventory) inventory->addItem(kMannequinKey);
            scene->hideObjects("headOff_key");
            scene->hideObjects("key");
        } else {
            speak("The head is too big, I can't get the key off. Just trust me ok?");
        }
    }

    std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId, bool) override {
        if (itemId == chapter6::kLitterPicker && hotspotId == "mannequinPool") {
            // The picker stays in hand: the door's hole wants it held.
            setFlag(kFishedOut);
            scene->hideObjects("mannequinPool");
            scene->showObjects("mannequinOut");
            scene->showObjects("key");
            playSound("chapter3-splash");
            return ItemUse{true, std::nullopt};
        }
        if (itemId == kSaw && (hotspotId == "mannequinOut" || hotspotId == "key")) {
            playSound("chapter6-headSaw");
            setFlag(kHeadCutOff);
            if (auto& inventory = vantor::Vantor::instance().Inventory) inventory->dropItem(kSaw);
            scene->performAfterDelay(kHeadDropDelay, [this] {
                playSound("chapter6-headDrop");
                _showHeadOff();
            });
            return ItemUse{true, std::nullopt};
        }
        return std::nullopt;
    }

private:
    void _showHeadOff() {
        scene->showObjects("headOff");
        scene->showObjects("headFloor");
        if (!collected(kMannequinKey)) scene->showObjects("headOff_key");
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter6", Chapter6Script)

}  // namespace lidomere
