// The back wall: the exit door, the glass door to the pool and the pool keypad. The keypad's
// display says what has been typed, or OPEN once the pool door is open; the exit door shows
// open once the key has turned in its lock.

#include <optional>
#include <string>

#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kExitPuzzle = "chapter1Door";
constexpr const char* kExitOpen = "exitDoorOpen";

[[nodiscard]] bool solved(const char* puzzle) {
    auto& app = vantor::Vantor::instance();
    return app.Puzzles && app.Puzzles->isPuzzleSolved(puzzle);
}

void playSound(const char* id) {
    if (auto& audio = vantor::Vantor::instance().AudioManager) audio->playSound(id);
}

class DoorBackScript : public vantor::Script {
public:
    void onLoad() override {
        scene->hideScenery(kExitOpen);
        if (solved(kExitPuzzle)) scene->showScenery(kExitOpen);
        _showDisplay();
    }

    void update(int) override { _showDisplay(); }

    void onPuzzleSolved(const std::string& puzzle) override {
        if (puzzle == kExitPuzzle) {
            scene->showScenery(kExitOpen);
            playSound("doorUnlock");
            scene->performAfterDelay(0.5, [] { playSound("doorOpen"); });
        }
        _showDisplay();
    }

private:
    void _showDisplay() {
        auto& app = vantor::Vantor::instance();
        std::string text;
        if (solved("keypadNearPool")) {
            text = "OPEN";
        } else if (auto value = app.Flags ? app.Flags->get("keypadSequence") : std::nullopt;
                   value && value->is_string()) {
            text = value->get<std::string>();
        }
        if (text == _shown) return;
        if (auto* output = scene->getObject("output")) output->setText(text);
        _shown = text;
    }

    std::string _shown;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter1/doorBack", DoorBackScript)

}  // namespace lidomere
