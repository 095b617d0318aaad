// The cover slides away under the player's feet: a cry cut off, the picture goes black, a
// scream in the hall and, a while later, the splash.

#include <memory>

#include "game/scripts/LetterboxBars.h"
#include "game/scripts/NoWayBack.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr double kSplashDelay = 2.5;

class End9Script : public vantor::Script {
public:
    void onLoad() override {
        _bars = std::make_unique<LetterboxBars>(*scene, LetterboxBars::kBottomFactor);
        _bars->moveIn(false);
        forgetTheWayBack();
        scene->performAfterDelay(0.01, [] { speak("|Wait, what's happen—|"); });
        scene->performAfterDelay(0.1, [this] {
            scene->fadeToBlack([this] {
                playSound("outro-scream");
                scene->performAfterDelay(kSplashDelay, [] {
                    playSound("outro-splash");
                    if (auto& manager = vantor::Vantor::instance().SceneManager) manager->goToScene("end/10", true);
                });
            });
        });
    }

    void update(int) override { lockInput(); }

    std::vector<std::string> scenesAhead() const override { return {"end/10"}; }

private:
    std::unique_ptr<LetterboxBars> _bars;
};

}  // namespace

VANTOR_SCENE_SCRIPT("end/9", End9Script)

}  // namespace lidomere
