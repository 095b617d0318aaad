// Chapter 5's corridor: the cog machine on the left wall and the front doors at the end. Once
// the cog is in, the machine's hatch is shut and the doors stand open, the first time after a
// second's opening, and lead on to chapter 6.

#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kCogPlaced = "cogPlaced";
constexpr const char* kCogJustPlaced = "cogJustPlaced";
constexpr double kOpeningTime = 1;
constexpr int kChapter6 = 7;

class CorridorScript : public vantor::Script {
public:
    void onLoad() override {
        scene->hideObjects("doorOpen");
        scene->hideObjects("hatchClosed");
        if (!flagIsSet(kCogPlaced)) return;
        if (flagIsSet(kCogJustPlaced)) {
            _opening = true;
            clearFlag(kCogJustPlaced);
            scene->performAfterDelay(kOpeningTime, [this] {
                _opening = false;
                playSound("doorOpen");
                scene->showObjects("doorOpen");
            });
        } else {
            scene->showObjects("doorOpen");
        }
        scene->showObjects("hatchClosed");
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == "machineLeft") {
            if (flagIsSet(kCogPlaced))
                speak("This one's firmly closed now.");
            else
                goToScene("chapter5/corridor/cogMachine");
        } else if (hotspotId == "doorCentre") {
            if (flagIsSet(kCogPlaced) && !_opening) {
                if (auto& chapters = vantor::Vantor::instance().Chapters) {
                    chapters->setNextScene("chapter6");
                    chapters->goTo(kChapter6);
                }
            } else {
                speak("It's locked.");
                playSound("doorLocked");
            }
        }
    }

    [[nodiscard]] bool opening() const { return _opening; }

    std::vector<std::string> scenesAhead() const override { return {"chapter5/corridor/cogMachine"}; }

private:
    bool _opening = false;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter5/corridor", CorridorScript)

}  // namespace lidomere
