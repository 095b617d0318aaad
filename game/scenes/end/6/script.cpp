// Out on the pool cover: the picture swims twice and the player feels unwell. The player keeps
// control throughout.

#include "game/scripts/ScriptHelpers.h"
#include "platform/core/Timer.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr double kPulseDelayMs = 500;
constexpr double kPulseMs = 750;
constexpr int kPulses = 2;
constexpr float kOff = 0.01f;

class End6Script : public vantor::Script {
public:
    void onLoad() override {
        for (auto* blur : scene->getObjects("blur")) blur->setAlpha(kOff);
        _pulse(1);
    }

    void destroy() override {
        if (_tween) platform::Tween::cancel(_tween);
        _tween = 0;
    }

private:
    // In, then out again; the next pulse starts when this one has ended.
    void _pulse(int number) {
        auto* blur = scene->getObject("blur");
        if (!blur || !blur->getVisual()) return;
        const auto node = blur->getVisual();
        _tween = platform::Tween::to(node, {.alpha = 1}, kPulseMs, kPulseDelayMs, platform::Easing::Linear, [this, node, number] {
            _tween = platform::Tween::to(node, {.alpha = kOff}, kPulseMs, kPulseDelayMs, platform::Easing::Linear,
                                         [this, number] {
                                             _tween = 0;
                                             if (number < kPulses)
                                                 _pulse(number + 1);
                                             else
                                                 speak("|Whoa. I don't feel so good. The floor's moving.|");
                                         });
        });
    }

    platform::TweenId _tween = 0;
};

}  // namespace

VANTOR_SCENE_SCRIPT("end/6", End6Script)

}  // namespace lidomere
