/*
 * Redraws the bird head from flags on load, then answers taps and the use of the stone on the
 * hole. Putting the stone in or taking it out moves it between a flag kept per bird and the
 * inventory, and switches the pictures to match. Late steps run on scene timers whose callbacks
 * read the stone's flag again when they fire. The eyes' fade is a tween whose id is kept, so that
 * a new touch or the script's end can cancel it.
 */
#include "game/scripts/BirdHead.h"

#include "game/scripts/Chapter6State.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"

namespace lidomere {

std::string BirdHeadScript::_stoneFlag() const { return chapter6::birdStoneFlag(_bird); }

bool BirdHeadScript::_stoneHere() const { return flagIsSet(_stoneFlag()); }

void BirdHeadScript::onLoad() {
    if (_seesShowerPad) {
        for (const char* id : {"showerCube", "lasersOn_showerCube", "lasersOn_plusStone_showerCube"}) {
            // Hidden first, then shown if the left pad is loaded, so the flag alone decides
            // whatever the pictures' state was before.
            scene->hideObjects(id);
            if (flagIsSet(chapter6::kPadLeft)) scene->showObjects(id);
        }
    }
    scene->hideObjects("stone");
    scene->hideObjects("lasersOn_plusStone_laser");
    // kOff is the resting state of this picture; _touchLaser raises it to 1 for the dark eyes and
    // fades it back to here.
    for (auto* eyes : scene->getObjects("eyes")) eyes->setAlpha(kOff);
    if (_stoneHere()) {
        scene->showObjects("stone");
        scene->showObjects("lasersOn_plusStone_laser");
        scene->hideObjects("hole");
    }
    // The door's stone turns both beams off whatever the birds' own flags say.
    if (flagIsSet(chapter6::kStonePlaced)) {
        for (const char* id : {"lasersOn_laser", "lasersOn_plusStone_laser", "laser", "lasersOn_showerCube",
                               "lasersOn_plusStone_showerCube"})
            scene->hideObjects(id);
    }
}

void BirdHeadScript::onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) {
    if (hotspotId == "stone") {
        if (!_stoneHere()) return;
        // Clearing the flag first makes the guard above ignore a second tap while the stone's
        // picture is still up, so the stone is not handed over twice.
        clearFlag(_stoneFlag());
        // The stone is in the hand at once: leaving or quitting before its pictures go must not
        // lose the only stone there is.
        if (auto& inventory = vantor::Vantor::instance().Inventory) inventory->addItem(chapter6::kStone);
        playSound("laserActivate");
        scene->performAfterDelay(kTakeBackDelay, [this] {
            if (_stoneHere()) return;  // put back in meanwhile
            scene->hideObjects("stone");
            scene->hideObjects("lasersOn_plusStone_laser");
            scene->showObjects("hole");
        });
    } else if (hotspotId == "laser" || (_seesShowerPad && hotspotId == "lasersOn_showerCube")) {
        _touchLaser();
    } else if (hotspotId == "hole") {
        if (flagIsSet(chapter6::kStonePlaced))
            speak("The laser is permanently blocked now.");
        else
            speak("Looks like the laser is hitting some kind of sensor.");
    } else if (hotspotId == "bird") {
        if (_stoneHere())
            speak("With the stone blocking the laser, the eyes have stopped glowing.");
        else if (flagIsSet(chapter6::kStonePlaced))
            speak("With the stone blocking the lasers, the eyes have stopped glowing.");
        else
            speak("That is one enormous bird head. I'd rather not meet the rest of it.");
    }
}

std::optional<vantor::Script::ItemUse> BirdHeadScript::onItemUse(const std::string& itemId,
                                                                 const std::string& hotspotId, bool) {
    if (itemId != chapter6::kStone || hotspotId != "hole") return std::nullopt;
    // The flag also stops a take-back still pending: stone out at 0 s and in again at 0.2 s, the
    // callback at 0.4 s finds it set and leaves the pictures alone.
    setFlag(_stoneFlag());
    scene->showObjects("stone");
    scene->showObjects("lasersOn_plusStone_laser");
    scene->hideObjects("hole");
    if (auto& inventory = vantor::Vantor::instance().Inventory) inventory->dropItem(chapter6::kStone);
    playSound("chapter6-rockPlace");
    playSound("laserDeactivate");
    return ItemUse{true, std::nullopt};
}

void BirdHeadScript::_touchLaser() {
    if (auto* eyes = scene->getObject("eyes"); eyes && eyes->getVisual()) {
        // Without this, a second touch during the fade would leave two tweens driving the same
        // alpha.
        if (_eyesFade) platform::Tween::cancel(_eyesFade);
        eyes->setAlpha(1);
        // Dark for the 500 ms delay, then 500 ms of fading, so the eyes are back at kOff one
        // second after the touch.
        _eyesFade = platform::Tween::to(eyes->getVisual(), {.alpha = kOff}, kEyesFadeMs, kEyesDelayMs);
    }
    scene->performAfterDelay(kOuchDelay, [this] {
        if (_stoneHere())
            speak("Ouch! Stupid laser!");
        else
            speak("Ouch! Stupid laser! Although that did seem to stop the eyes glowing for a bit.");
    });
}

void BirdHeadScript::destroy() {
    if (_eyesFade) platform::Tween::cancel(_eyesFade);
    // Zero means no fade, as in the field's initial value, so a repeated call cancels nothing.
    _eyesFade = 0;
}

}  // namespace lidomere
