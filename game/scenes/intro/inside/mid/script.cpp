// The two steel cabinets close up. They open by themselves after a long wait with the hatch
// open; the left holds a trophy, the right a medal with a painted egg behind it. Taking the egg
// ends the game early, by way of the computer.

#include <memory>
#include <optional>
#include <string>

#include "game/scripts/IntroMessages.h"
#include "game/scripts/LetterboxBars.h"
#include "game/scripts/NoWayBack.h"
#include "game/scripts/ScriptHelpers.h"
#include "game/scripts/TreasureTimer.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kOpenCabinets = "cabinetsOpen";

void addItem(const std::string& id) {
    giveItem(id);
}

class MidScript : public vantor::Script {
public:
    void onLoad() override {
        _bars = std::make_unique<LetterboxBars>(*scene, LetterboxBars::kIntroBottomFactor);
        _bars->moveIn(false);
        _bars->hideTopAndBottom();
        if (!flagIsSet("intro-wordShown"))
            for (const char* id : {"p", "o1", "o2", "l", "label"}) scene->hideObjects(id);
        if (flagIsSet("endingJustSeen")) {
            if (auto* label = scene->getObject("label")) label->setText(intro::kEndingMessage);
            swapX(*scene, "p", "l");
        }
        TreasureTimer::setUpCabinets(*scene, kOpenCabinets);
        _timer = std::make_unique<TreasureTimer>(*scene, kOpenCabinets);
        _timer->start();
    }

    void update(int) override {
        if (_timer) _timer->count();
        if (_eggTaken) lockInput();
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (_eggTaken) return;
        if (hotspotId == "leftTreasure") {
            setFlag("intro-leftTreasureCollected");
            scene->hideObjects("leftTreasure");
            addItem("leftTreasure");
        } else if (hotspotId == "rightTreasure") {
            setFlag("intro-rightTreasureCollected");
            scene->hideObjects("rightTreasure");
            scene->showObjects("egg");
            addItem("rightTreasure");
        } else if (hotspotId == "egg") {
            _takeEgg();
        } else if (hotspotId == "left" || hotspotId == "right") {
            _remark(hotspotId);
        }
    }

    std::vector<std::string> scenesAhead() const override { return {"intro/inside/computer"}; }

private:
    void _takeEgg() {
        _eggTaken = true;
        setFlag("intro-eggCollected");
        setFlag("intro-eggJustCollected");
        scene->hideObjects("egg");
        addItem("easterEgg");
        lockInput();
        _bars->showTopAndBottom();
        // From here the egg's ending runs by itself; the back key must not leave it halfway.
        forgetTheWayBack();
        scene->performAfterDelay(2, [] {
            if (auto& app = vantor::Vantor::instance(); app.Inventory) app.Inventory->close();
            goToScene("intro/inside/computer");
        });
    }

    static void _remark(const std::string& side) {
        // Shut or open, the player can tell what the cabinets hold.
        const bool taken = flagIsSet(side == "left" ? "intro-leftTreasureCollected" : "intro-rightTreasureCollected");
        speak(taken ? "|Now it's just empty.|" : "|Wow, that's a lot of money.|");
    }

    std::unique_ptr<LetterboxBars> _bars;
    std::unique_ptr<TreasureTimer> _timer;
    bool _eggTaken = false;
};

}  // namespace

VANTOR_SCENE_SCRIPT("intro/inside/mid", MidScript)

}  // namespace lidomere
