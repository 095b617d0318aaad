/*
 * Opens the cabinets after a long wait measured in frames. count() adds to a flag while a chain of
 * one-second checks, begun by start(), reads the same flag, so the wait carries over to another
 * timer object using it. setUpCabinets() needs no timer: it redraws the scene from the flags
 * alone.
 */
#include "game/scripts/TreasureTimer.h"

#include <utility>

#include "game/scripts/ScriptHelpers.h"
#include "platform/core/Runtime.h"
#include "vantor/game/content/Scene.h"

namespace lidomere {

namespace {

double waitedFrames() {
    auto value = flagValue(TreasureTimer::kWaitFrames);
    return value && value->is_number() ? value->get<double>() : 0;
}

}  // namespace

TreasureTimer::TreasureTimer(vantor::Scene& scene, std::string openCabinets)
    : _scene(scene), _openCabinets(std::move(openCabinets)) {}

double TreasureTimer::threshold() {
    // Without a running runtime 60 frames a second are assumed, giving 60 x 60 x 15 = 54000
    // frames; at 30 the threshold is 27000.
    const int fps = platform::Runtime::isInitialised() ? platform::Runtime::fps() : 60;
    return fps * 60 * kMinutes;
}

void TreasureTimer::start() {
    // Only a missing count is set, so one begun earlier goes on from where it stood.
    if (!flagValue(kWaitFrames)) setFlag(kWaitFrames, 0);
    _checking = true;
    _scene.performAfterDelay(1, [this] { _check(); });
}

void TreasureTimer::count() {
    if (frontendOpen() || !flagIsSet("intro-hatchOpen")) return;
    // A count that is not a number (an old or damaged save) starts again from nothing.
    setFlag(kWaitFrames, static_cast<long long>(waitedFrames()) + 1);
}

void TreasureTimer::_check() {
    if (waitedFrames() < threshold()) {
        _scene.performAfterDelay(1, [this] { _check(); });
        return;
    }
    // The chain ends before the conditions below are tested, so a refusal there is not tried again
    // until start() is called.
    _checking = false;
    if (frontendOpen() || flagIsSet(kCabinetsOpen) || flagIsSet("endingJustSeen")) return;
    setFlag(kCabinetsOpen, true);
    _scene.showObjects(_openCabinets);
    _scene.showObjects("leftTreasure");
    _scene.showObjects("rightTreasure");
    playSound("intro-cabinetOpen");
}

void TreasureTimer::setUpCabinets(vantor::Scene& scene, const std::string& openCabinets) {
    // Everything is hidden first, so the branches below only have to decide what to show.
    for (const char* id : {"leftTreasure", "rightTreasure", "egg"}) scene.hideObjects(id);
    scene.hideObjects(openCabinets);
    if (!flagIsSet(kCabinetsOpen)) return;
    scene.showObjects(openCabinets);
    if (!flagIsSet("intro-rightTreasureCollected"))
        scene.showObjects("rightTreasure");
    else if (!flagIsSet("intro-eggCollected"))
        scene.showObjects("egg");
    if (!flagIsSet("intro-leftTreasureCollected")) scene.showObjects("leftTreasure");
}

}  // namespace lidomere
