// Chapter 4's showers: tapping a shower plays its pattern on the four lamps above, one lamp a
// second. Shower k plays the laser control's stage k, the shape on its wall the stage's shape.

#include <array>
#include <optional>
#include <string>

#include "game/scripts/LaserSequences.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr double kStepSeconds = 1;

// "shower3" is stage 3; nothing for anything else.
std::optional<int> showerNumber(const std::string& hotspotId) {
    if (hotspotId.size() != 7 || hotspotId.rfind("shower", 0) != 0) return std::nullopt;
    const int k = hotspotId[6] - '0';
    if (k < 1 || k > kLaserStages) return std::nullopt;
    return k;
}

class Chapter4ShowersScript : public vantor::Script {
public:
    void onLoad() override {
        for (int n = 1; n <= kLaserLights; ++n) _off(n, true);
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        const auto k = showerNumber(hotspotId);
        if (!k || _playing) return;
        _playing = true;
        const auto& sequence = laserSequence(*k);
        for (std::size_t step = 0; step < sequence.size(); ++step)
            scene->performAfterDelay(kStepSeconds * static_cast<double>(step),
                                     [this, n = sequence[step]] { _light(n); });
        scene->performAfterDelay(kStepSeconds * static_cast<double>(sequence.size()), [this, last = sequence.back()] {
            _off(last, false);
            _playing = false;
        });
    }

private:
    void _light(int n) {
        if (_litBefore)
            for (int other = 1; other <= kLaserLights; ++other) _off(other, true);
        _litBefore = true;
        scene->showObjects("light" + std::to_string(n));
        playSound("chapter2-showerOn");
    }

    void _off(int n, bool silent) {
        scene->hideObjects("light" + std::to_string(n));
        if (!silent) playSound("chapter2-showerOff");
    }

    bool _playing = false;
    bool _litBefore = false;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter4/showers", Chapter4ShowersScript)

}  // namespace lidomere
