// The main room of the baths, at the foot of the hatch's ladder: the way into the chapter, so
// the history starts here. The display by the back passage mirrors the pool keypad.

#include <optional>
#include <string>

#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kIntroSeen = "chapter1-introTextSeen";

class Chapter1Script : public vantor::Script {
public:
    void onLoad() override {
        auto& app = vantor::Vantor::instance();
        _showDisplay();
        if (app.SceneManager) app.SceneManager->clearSceneHistory();
        if (app.Flags && !_isSet(app.Flags->get(kIntroSeen))) {
            app.Flags->set(kIntroSeen, true);
            scene->performAfterDelay(0.5, [] {
                if (auto& captions = vantor::Vantor::instance().Captions)
                    captions->speak("|A swimming baths? Down here? What is this place?|");
            });
        }
    }

    // The buffer changes on the keypad's own scene; the check is cheap and keeps the display
    // true whatever else sets the flag.
    void update(int) override { _showDisplay(); }

    void onPuzzleSolved(const std::string&) override { _showDisplay(); }

private:
    // A flag counts as set when it holds anything but false or null.
    [[nodiscard]] static bool _isSet(const std::optional<vantor::Json>& value) {
        return value && !value->is_null() && *value != vantor::Json(false);
    }

    void _showDisplay() {
        auto& app = vantor::Vantor::instance();
        std::string text;
        if (app.Puzzles && app.Puzzles->isPuzzleSolved("keypadNearPool")) {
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

VANTOR_SCENE_SCRIPT("chapter1", Chapter1Script)

}  // namespace lidomere
