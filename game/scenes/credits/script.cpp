// The credits played inside the game, after either ending: the logo fades in over the dark, the
// names scroll up to their own music, and at the end the saved game is wiped and the main menu
// offers a new one. Input stays locked throughout; the menu layer opened meanwhile holds the
// start and the scene-timed steps.

#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "platform/core/Timer.h"
#include "platform/core/Window.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr double kMusicDelay = 0.5;
constexpr const char* kMusic = "credits.mp3";
constexpr double kLogoDelayMs = 500;
constexpr double kLogoFadeMs = 2000;
constexpr double kScrollMs = 20000;
constexpr double kFadeOutMs = 500;
constexpr double kResetDelay = 1;
constexpr float kDesignHeight = 320;

class CreditsScript : public vantor::Script {
public:
    void onLoad() override {
        if (auto& inventory = vantor::Vantor::instance().Inventory) inventory->close();
        for (auto* logo : scene->getObjects("logo")) logo->setAlpha(0.01f);
    }

    void update(int) override {
        lockInput();
        if (_started || scene->getFrames() <= 1 || frontendOpen()) return;
        _started = true;
        _start();
    }

    void destroy() override {
        for (auto id : {_logoFade, _scroll})
            if (id) platform::Tween::cancel(id);
    }

    [[nodiscard]] bool started() const { return _started; }

private:
    void _start() {
        auto& app = vantor::Vantor::instance();
        if (app.AudioManager) app.AudioManager->stopMusic();
        scene->performAfterDelay(kMusicDelay, [] {
            auto& audio = vantor::Vantor::instance().AudioManager;
            if (!audio) return;
            audio->setMusicPlaylist(std::vector<std::string>{kMusic});
            audio->playMusicPlaylist();
        });
        auto* logo = scene->getObject("logo");
        if (!logo || !logo->getVisual()) {
            _scrollNames();
            return;
        }
        _logoFade = platform::Tween::to(logo->getVisual(), {.alpha = 1}, kLogoFadeMs, kLogoDelayMs,
                                        platform::Easing::Linear, [this] {
                                            _logoFade = 0;
                                            _scrollNames();
                                        });
    }

    void _scrollNames() {
        auto* group = scene->getObject("group");
        if (!group || !group->getVisual()) {
            _end();
            return;
        }
        const auto& node = group->getVisual();
        const float height = node->contentBounds().height();
        // Until the last line has gone above the top of the screen.
        const float to = -height - kDesignHeight / 2;
        _scroll = platform::Tween::to(node, {.y = to}, kScrollMs, 0, platform::Easing::Linear, [this] {
            _scroll = 0;
            _end();
        });
    }

    void _end() {
        scene->fadeOut(kFadeOutMs, [this] {
            if (auto& audio = vantor::Vantor::instance().AudioManager) audio->stopMusic();
            scene->performAfterDelay(kResetDelay, [] {
                auto& app = vantor::Vantor::instance();
                if (app.SaveManager) app.SaveManager->reset();
                if (app.Frontend) app.Frontend->showScreen("mainMenu");
                app.startMusic();
            });
        });
    }

    bool _started = false;
    platform::TweenId _logoFade = 0;
    platform::TweenId _scroll = 0;
};

}  // namespace

VANTOR_SCENE_SCRIPT("credits", CreditsScript)

}  // namespace lidomere
