// The corridor outside the storage room: the little display above the letter keypad mirrors
// what has been typed on it, and a door that gives while the player stands here is heard.

#include <optional>
#include <string>

#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/game/Flags.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

class CorridorScript : public vantor::Script {
public:
    void onLoad() override { _showDisplay(); }

    // The buffer changes on the keypad's own scene; the check is cheap and keeps the display
    // true whatever else sets the flag.
    void update(int) override { _showDisplay(); }

    void onPuzzleSolved(const std::string&) override {
        if (auto& audio = vantor::Vantor::instance().AudioManager) {
            audio->playSound("doorUnlock");
            audio->playSound("doorOpen");
        }
        _showDisplay();
    }

private:
    void _showDisplay() {
        auto& app = vantor::Vantor::instance();
        std::string text;
        if (auto value = app.Flags ? app.Flags->get("corridorKeypadSequence") : std::nullopt;
            value && value->is_string())
            text = value->get<std::string>();
        if (text == _shown) return;
        if (auto* output = scene->getObject("output")) output->setText(text);
        _shown = text;
    }

    std::string _shown;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter1/corridor", CorridorScript)

}  // namespace lidomere
