#include "game/scripts/VendingMachines.h"

#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/game/Flags.h"
#include "vantor/game/content/Scene.h"

namespace lidomere::vending {

bool isFlagSet(const std::string& name) {
    auto* flags = vantor::Vantor::instance().Flags.get();
    if (!flags) return false;
    auto value = flags->get(name);
    return value && !value->is_null() && *value != vantor::Json(false);
}

int nextLightIndex() {
    auto* flags = vantor::Vantor::instance().Flags.get();
    auto value = flags ? flags->get(kLightIndexFlag) : std::nullopt;
    // A saved game edited by hand may hold anything here; an odd value restarts the cycle.
    if (!value || !value->is_number()) return 1;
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
    auto& app = vantor::Vantor::instance();
    const int index = nextLightIndex();
    hideAll(scene);
    scene.showScenery("lights" + std::to_string(index));
    if (app.AudioManager) {
        vantor::AudioManager::PlayOptions options;
        options.volume = _volume;
        app.AudioManager->playSound(kButtonSound, options);
    }
    // Kept in a flag, so the next view of the machine goes on from here.
    if (app.Flags) app.Flags->set(kLightIndexFlag, index % kLightCount + 1);
    scene.performAfterDelay(1, [this, &scene] { _step(scene); });
}

void CoinReturnBlink::start(vantor::Scene& scene) {
    const unsigned generation = ++_generation;
    scene.performAfterDelay(_period, [this, &scene, generation] { _check(scene, generation); });
}

void CoinReturnBlink::_check(vantor::Scene& scene, unsigned generation) {
    if (generation != _generation) return;
    if (!isFlagSet(kColaFlag)) {
        scene.hideScenery(_id);
        return;
    }
    scene.showScenery(_id);
    scene.performAfterDelay(_period, [this, &scene, generation] {
        if (generation != _generation) return;
        scene.hideScenery(_id);
        scene.performAfterDelay(_period, [this, &scene, generation] { _check(scene, generation); });
    });
}

void WiderViewScript::onLoad() {
    scene->hideScenery("coinReturn");
    if (isFlagSet(kColaFlag)) {
        scene->showScenery("coinReturn");
        _blink.start(*scene);
    }
    LagerLights::hideAll(*scene);
    if (isFlagSet(kLagerFlag)) _lights.start(*scene);
}

}  // namespace lidomere::vending
