// The main room of the baths, at the foot of the hatch's ladder: the way into the chapter, so
// the history starts here. The display by the back passage mirrors the pool keypad.

#include <string>

#include "game/scripts/BufferDisplay.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kIntroSeen = "chapter1-introTextSeen";
constexpr double kRemarkDelaySeconds = 0.5;

class Chapter1Script : public vantor::Script {
public:
    void onLoad() override {
        _display.refresh(*scene);
        if (auto& manager = vantor::Vantor::instance().SceneManager) manager->clearSceneHistory();
        if (!flagIsSet(kIntroSeen)) {
            setFlag(kIntroSeen);
            // Under the chapter's title card when one is showing: the card covers the line, which
            // runs on its timer.
            scene->performAfterDelay(kRemarkDelaySeconds,
                                     [] { speak("|A swimming baths? Down here? What is this place?|"); });
        }
    }

    void update(int) override { _display.refresh(*scene); }
    void onPuzzleSolved(const std::string&) override { _display.refresh(*scene); }

private:
    BufferDisplay _display{"keypadSequence", "keypadNearPool"};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter1", Chapter1Script)

}  // namespace lidomere
