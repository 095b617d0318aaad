/*
 * Runs the lamp cycle and the blinking coin return as chains of delayed scene callbacks, each step
 * booking the next. The lamps keep their place in a flag, while the blink carries a generation
 * number by which outdated callbacks recognise themselves and end. WiderViewScript starts each
 * chain on load only when its machine's flag is set.
 */
#include "game/scripts/VendingMachines.h"

#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Scene.h"

namespace lidomere::vending {

int nextLightIndex() {
    auto value = flagValue(kLightIndexFlag);
    // A saved game edited by hand may hold anything here; an odd value restarts the cycle.
    if (!value || !value->is_number()) return 1;
    // Compared as a double, so 3.0 counts as 3, while 2.5 matches no lamp and gives 1.
    const double index = value->get<double>();
    for (int i = 1; i <= kLightCount; ++i)
        if (index == i) return i;
    return 1;
}

void LagerLights::hideAll(vantor::Scene& scene) {
    for (int i = 1; i <= kLightCount; ++i) scene.hideScenery("lights" + std::to_string(i));
}

void LagerLights::start(vantor::Scene& scene) {
    if (_running) return;
    _running = true;
    scene.performAfterDelay(0.5, [this, &scene] { _step(scene); });
}

void LagerLights::_step(vantor::Scene& scene) {
    // The flag names the lamp to light now, and its successor is stored below: 3 stores 4, and 4
    // stores 4 % 4 + 1 = 1.
    const int index = nextLightIndex();
    hideAll(scene);
    scene.showScenery("lights" + std::to_string(index));
    playSound(kButtonSound, _volume);
    // Kept in a flag, so the next view of the machine goes on from here.
    setFlag(kLightIndexFlag, index % kLightCount + 1);
    scene.performAfterDelay(1, [this, &scene] { _step(scene); });
}

void CoinReturnBlink::start(vantor::Scene& scene) {
    const unsigned generation = ++_generation;
    scene.performAfterDelay(_period, [this, &scene, generation] { _check(scene, generation); });
}

void CoinReturnBlink::_check(vantor::Scene& scene, unsigned generation) {
    if (generation != _generation) return;
    if (!flagIsSet(kColaFlag)) {
        scene.hideScenery(_id);
        return;
    }
    scene.showScenery(_id);
    scene.performAfterDelay(_period, [this, &scene, generation] {
        // Tested again because a stop or restart may have come during the lit period.
        if (generation != _generation) return;
        scene.hideScenery(_id);
        scene.performAfterDelay(_period, [this, &scene, generation] { _check(scene, generation); });
    });
}

void WiderViewScript::onLoad() {
    scene->hideScenery("coinReturn");
    if (flagIsSet(kColaFlag)) {
        // The first check comes a whole period after start, so the element is shown here at once.
        scene->showScenery("coinReturn");
        _blink.start(*scene);
    }
    LagerLights::hideAll(*scene);
    if (flagIsSet(kLagerFlag)) _lights.start(*scene);
}

}  // namespace lidomere::vending
