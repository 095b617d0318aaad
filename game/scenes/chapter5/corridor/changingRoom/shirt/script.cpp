// The shirt on its hanger, close up: five buttons down its front. The top one, held for three
// seconds as the card on the wall says, does it: the breast pocket comes open on a key.

#include <optional>
#include <string>

#include "game/scripts/HeldButton.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kTop = "button1";
constexpr const char* kPressedFlag = "chapter5ButtonPressed";
constexpr const char* kJustAButton = "It's just a button, I think?";

class ShirtScript : public vantor::Script {
public:
    void update(int) override { _top.count(); }

    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == kTop) _top.press();
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == kTop) {
            if (!_top.release()) {
                speak(kJustAButton);
            } else if (flagIsSet(kPressedFlag)) {
                speak("I guess now it's just back to being a regular button.");
            } else {
                speak("That did it.");
                setFlag(kPressedFlag);
            }
        } else if (hotspotId.find("button") != std::string::npos) {
            speak(kJustAButton);
        }
    }

private:
    HeldButton _top;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter5/corridor/changingRoom/shirt", ShirtScript)

}  // namespace lidomere
