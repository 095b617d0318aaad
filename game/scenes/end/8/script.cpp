// Out in the middle of the cover, nothing left to tap: a second later the bars close in, the
// player loses control, and the cover's machinery starts to pull it away. From then on there is
// no way back either: the back key would otherwise walk out of the scene the bars have closed.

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

class End8Script : public vantor::Script {
public:
    void onLoad() override {
        _bars = std::make_unique<LetterboxBars>(*scene, LetterboxBars::kBottomFactor);
        _bars->moveIn(false);
        _bars->moveOut(false);
        scene->performAfterDelay(1, [this] {
            _locked = true;
            forgetTheWayBack();
            _bars->moveIn(true, [this] {
                scene->performAfterDelay(1, [] {
                    playSound("outro-retract");
                    if (auto& manager = vantor::Vantor::instance().SceneManager) manager->goToScene("end/9", true);
                });
            });
        });
    }

    void update(int) override {
        if (_locked) lockInput();
    }

    void destroy() override {
        if (_bars) _bars->cancel();
    }

    std::vector<std::string> scenesAhead() const override { return {"end/9"}; }

private:
    std::unique_ptr<LetterboxBars> _bars;
    bool _locked = false;
};

}  // namespace

VANTOR_SCENE_SCRIPT("end/8", End8Script)

}  // namespace lidomere
