// The concrete room behind the door: the hatch in the floor leads on to chapter 1 once the
// computer has opened it. After the story's end the message on the wall board has changed, the
// hatch slams shut and the credits follow; from then on the hatch only leads to the credits.

#include <memory>
#include <optional>
#include <string>

#include "game/scripts/IntroMessages.h"
#include "game/scripts/ScriptHelpers.h"
#include "game/scripts/TreasureTimer.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kOpenCabinets = "hatchOpenCabinetsOpen";
constexpr int kChapterOne = 2;
// Spoken after "The hatch is locked shut." has faded while the computer is still unread. The
// hatch has a ring pull drawn on it, so the line owns up to the ring rather than denying a handle.
constexpr const char* kHatchNudge = "|The ring pull won't budge. That computer's screen is lit, though.|";

class InsideScript : public vantor::Script {
public:
    void onLoad() override {
        auto& app = vantor::Vantor::instance();
        showHudAndCursor();
        if (app.SceneManager) app.SceneManager->clearSceneHistory();

        if (!flagIsSet("intro-wordShown"))
            for (const char* id : {"p", "o1", "o2", "l", "label"}) scene->hideObjects(id);
        if (!flagIsSet("intro-hatchOpen")) scene->hideObjects("hatchOpen");

        if (!flagIsSet("intro-inside-introTextSeen")) {
            setFlag("intro-inside-introTextSeen");
            scene->performAfterDelay(0.5, [] { speak("|Where am I? And who builds a room like this in the middle of the dunes?|"); });
        }

        if (flagIsSet("endingJustSeen")) {
            if (auto* label = scene->getObject("label")) label->setText(intro::kEndingMessage);
            swapX(*scene, "p", "l");
            if (flagIsSet("intro-hatchOpen")) {
                setFlag("intro-hatchOpen", false);
                scene->performAfterDelay(2, [this] {
                    scene->hideObjects("hatchOpen");
                    playSound("intro-hatchOpen");
                    speak("|What?!?|");
                    scene->performAfterDelay(2, [] { goToScene("credits"); });
                });
            } else {
                scene->hideObjects("hatchOpen");
            }
        }

        TreasureTimer::setUpCabinets(*scene, kOpenCabinets);
        _timer = std::make_unique<TreasureTimer>(*scene, kOpenCabinets);
        _timer->start();
    }

    void update(int) override {
        if (_timer) _timer->count();
        showHudAndCursor();
        if (flagIsSet("endingJustSeen"))
            if (auto& app = vantor::Vantor::instance(); app.Inventory) app.Inventory->close();
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "hatch") return;
        const bool open = flagIsSet("intro-hatchOpen");
        if (flagIsSet("endingJustSeen")) {
            goToScene("credits");
        } else if (open) {
            auto& app = vantor::Vantor::instance();
            if (!app.Chapters) {
                goToScene("chapter1");
                return;
            }
            app.Chapters->setNextScene("chapter1");
            app.Chapters->goTo(kChapterOne);
        } else {
            // The hatch has no handle of its own; the follow-up points at what opens it.
            if (auto& app = vantor::Vantor::instance(); app.Captions)
                app.Captions->speak("|The hatch is locked shut.|", [] { speak(kHatchNudge); });
        }
    }

    std::vector<std::string> scenesAhead() const override {
        // The hatch leads to chapter 1, or once the ending has been seen, the credits.
        return {flagIsSet("endingJustSeen") ? "credits" : "chapter1"};
    }

private:
    std::unique_ptr<TreasureTimer> _timer;
};

}  // namespace

VANTOR_SCENE_SCRIPT("intro/inside", InsideScript)

}  // namespace lidomere
