// The computer on the lifeguard's desk, close up: four letter tiles reading ECDI. Tap two and
// they swap. ICED freezes the pool and DICE throws dice over it, each drawn on the screen as it
// is made; any other word undoes both. Tapping where either picture stands goes to the pool.

#include <optional>
#include <string>

#include "game/scripts/PoolWords.h"
#include "game/scripts/ScriptHelpers.h"
#include "platform/core/Timer.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr float kOff = 0.01f;
constexpr double kFadeOutMs = 500;
constexpr double kAppearMs = 500;
// The ice takes longer to form, with the freezing sound over it.
constexpr double kFreezeMs = 1000;

class PoolComputerScript : public TileComputerScript {
public:
    PoolComputerScript() : TileComputerScript(pool::tileWord("game/scenes/chapter5/computer/")) {}

    void onLoad() override {
        for (const char* word : pool::kWords) _setAlpha(word, kOff);
        TileComputerScript::onLoad();
        for (const char* word : pool::kWords)
            if (pool::created(word)) _setAlpha(word, 1);
    }

    // On the press: the pictures stay tappable at alpha 0.01, so the pool is always a tap away.
    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>& itemId) override {
        if (hotspotId == pool::kIced || hotspotId == pool::kDice) {
            goToScene("chapter5/pool");
            return;
        }
        TileComputerScript::onHotspotPress(hotspotId, itemId);
    }

    void destroy() override {
        _cancelFades();
        stopSound(_freezeChannel);
    }

protected:
    bool onWord(const std::string& word) override {
        if (word == pool::kIced || word == pool::kDice) {
            _make(word);
            return true;
        }
        playSound("chapter3-computerWrong");
        pool::clearWords();
        _cancelFades();
        for (const char* made : pool::kWords) _fade(made, kOff, kFadeOutMs);
        return false;
    }

    std::vector<std::string> scenesAhead() const override { return {"chapter5/pool"}; }

private:
    void _make(const std::string& word) {
        pool::clearWords();
        _cancelFades();
        stopSound(_freezeChannel);
        _freezeChannel.reset();
        for (const char* made : pool::kWords) _setAlpha(made, kOff);
        setFlag(pool::justCreatedFlag(word), true);
        double time = kAppearMs;
        if (word == pool::kIced) {
            time = kFreezeMs;
            _freezeChannel = playSound("chapter5-poolFreeze");
        }
        setFlag(pool::createdFlag(word), true);
        playSound("chapter3-computerCorrect");
        scene->showObjects(word);
        _fade(word, 1, time, [this] {
            stopSound(_freezeChannel);
            _freezeChannel.reset();
        });
    }

    void _setAlpha(const std::string& id, float alpha) {
        for (auto* object : scene->getObjects(id)) object->setAlpha(alpha);
    }

    void _fade(const std::string& id, float alpha, double ms, std::function<void()> done = {}) {
        auto* object = scene->getObject(id);
        if (!object || !object->getVisual()) return;
        _fades[id == pool::kIced ? 0 : 1] = platform::Tween::to(object->getVisual(), {.alpha = alpha}, ms, 0,
                                                                 platform::Easing::Linear, std::move(done));
    }

    void _cancelFades() {
        for (auto& fade : _fades) {
            if (fade) platform::Tween::cancel(fade);
            fade = 0;
        }
    }

    platform::TweenId _fades[2] = {0, 0};
    std::optional<int> _freezeChannel;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter5/computer", PoolComputerScript)

}  // namespace lidomere
