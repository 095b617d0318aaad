// The star chart close up: a letter beside every star. Holding the T for three seconds opens
// the jammed dryer; any other letter, or a short press, only puzzles the player.

#include <optional>
#include <string>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kDryerFlag = "chapter4-dryerOpen";
constexpr double kHoldSeconds = 3;

class StarsScript : public vantor::Script {
public:
    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId != "t") return;
        _held = true;
        _holdCheck = scene->performAfterDelay(kHoldSeconds, [this] {
            _holdCheck.reset();
            if (!_held) return;
            _longHold = true;
            if (flagIsSet(kDryerFlag)) {
                speak("|Now it's just a regular star.|");
                return;
            }
            setFlag(kDryerFlag, true);
            playSound("chapter2-washingMachineOpen");
            speak("|Nice!|");
        });
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == "t") {
            _held = false;
            scene->cancelTimer(_holdCheck);
            _holdCheck.reset();
            if (_longHold) {
                _longHold = false;
                return;
            }
        }
        speak("|Why would someone put letters near the stars?|");
    }

private:
    bool _held = false;
    bool _longHold = false;
    std::optional<std::string> _holdCheck;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter4/corridor/storage/stars", StarsScript)

}  // namespace lidomere
