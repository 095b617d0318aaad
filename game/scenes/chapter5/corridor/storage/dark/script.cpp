// The storage room with its bulb gone: too dark to see anything but three faint stars on the
// back wall, which come on one at a time every two seconds, each beeping its number. A photo's
// flash lights the star showing at that moment, and the lit star shows the letters painted
// beside it: in the photo, and for a while in the room as the light fades.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "platform/core/Random.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr int kStars = 3;
constexpr double kStarTime = 2;
constexpr double kBeepGap = 0.25;
constexpr float kOff = 0.01f;
// A lit star fades over about a thousand frames.
constexpr float kFadePerFrame = 0.001f;
constexpr double kIntroDelay = 2;
constexpr const char* kIntroFlag = "chapter5-darkRoom-introTextSeen";
constexpr const char* kTouchFlag = "chapter5-darkRoom-touchCount";
constexpr int kTouchesBeforeHint = 10;
constexpr double kHintDelay = 0.01;

std::string lightId(int star) { return "light" + std::to_string(star); }

class DarkRoomScript : public vantor::Script {
public:
    void onLoad() override {
        for (int star = 1; star <= kStars; ++star) {
            scene->hideObjects(std::to_string(star));
            _setLight(star, kOff);
        }
        _index = static_cast<int>(platform::Random::uniformInt(0, kStars - 1));
        _nextStar(true);
        vantor::EventBus::addListener("camera", this, [this](vantor::Event& event) {
            if (event.phase == "prePhoto") _lightCurrentStar();
            return false;
        });
        if (!flagIsSet(kIntroFlag)) {
            scene->performAfterDelay(kIntroDelay, [] {
                setFlag(kIntroFlag);
                speak("It's too dark to see but it sounds like something is happening.");
            });
        }
    }

    void update(int) override {
        for (int star = 1; star <= kStars; ++star) {
            for (auto* light : scene->getObjects(lightId(star))) {
                const auto& visual = light->getVisual();
                if (visual && visual->alpha > kOff) visual->alpha = std::max(kOff, visual->alpha - kFadePerFrame);
            }
        }
    }

    void onHotspotRelease(const std::string&, const std::optional<std::string>&) override {
        const auto count = flagValue(kTouchFlag);
        const int touches = (count && count->is_number() ? count->get<int>() : 0) + 1;
        setFlag(kTouchFlag, touches);
        if (touches <= kTouchesBeforeHint) return;
        scene->performAfterDelay(kHintDelay, [] {
            setFlag(kTouchFlag, 0);
            speak("If only I had a flashy thing in my hand I'd be able to see more.");
        });
    }

    void destroy() override { vantor::EventBus::removeListener("camera", this); }

    [[nodiscard]] int currentStar() const { return _index; }

private:
    void _nextStar(bool first) {
        for (int star = 1; star <= kStars; ++star) scene->hideObjects(std::to_string(star));
        _index = _index % kStars + 1;
        scene->showObjects(std::to_string(_index));
        scene->performAfterDelay(kStarTime, [this] { _nextStar(false); });
        if (first || frontendOpen()) return;
        for (int beep = 0; beep < _index; ++beep) {
            if (beep == 0)
                playSound("beep");
            else
                scene->performAfterDelay(kBeepGap * beep, [] { playSound("beep"); });
        }
    }

    void _lightCurrentStar() {
        if (scene == nullptr || scene->isDestroyed() || _index < 1) return;
        _setLight(_index, 1);
        // The capture follows at once, before the next frame redraws anything: the scene's
        // picture and the layer it lies in must already hold the light.
        scene->invalidate();
        if (auto& manager = vantor::Vantor::instance().SceneManager) manager->invalidate();
    }

    void _setLight(int star, float alpha) {
        for (auto* light : scene->getObjects(lightId(star))) light->setAlpha(alpha);
    }

    int _index = 0;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter5/corridor/storage/dark", DarkRoomScript)

}  // namespace lidomere
