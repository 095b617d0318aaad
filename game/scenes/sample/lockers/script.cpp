// The locker room: a three-digit keypad. Each press lights its key and adds a digit to the
// flag "sample-lockerCode"; the puzzle "sampleLocker" waits for the right code, and a wrong one
// is wiped after half a second.

#include <string>

#include "vantor/core/Vantor.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kCodeFlag = "sample-lockerCode";
constexpr const char* kPuzzle = "sampleLocker";
constexpr std::size_t kDigits = 3;

class LockersScript : public vantor::Script {
public:
    void onLoad() override { _updateDisplay(); }

    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) override {
        auto* flagStore = vantor::Vantor::instance().Flags.get();
        if (!flagStore || hotspotId.rfind("button", 0) != 0 || hotspotId.size() != 7 || _wiping || _solved())
            return;
        _light(hotspotId + "Lit");
        auto& flags = *flagStore;
        vantor::Json code = flags.get(kCodeFlag).value_or(vantor::Json::array());
        if (!code.is_array() || code.size() >= kDigits) code = vantor::Json::array();
        code.push_back(hotspotId.back() - '0');
        // Setting the flag is what lets the puzzle see the code.
        flags.set(kCodeFlag, code);
        _updateDisplay();
        if (code.size() == kDigits && !_solved()) {
            _wiping = true;
            scene->performAfterDelay(0.5, [this] {
                _wiping = false;
                if (auto* flagStore = vantor::Vantor::instance().Flags.get()) flagStore->set(kCodeFlag);
                _updateDisplay();
            });
        }
    }

    void onPuzzleSolved(const std::string& puzzle) override {
        if (puzzle == kPuzzle) _updateDisplay();
    }

private:
    // A pressed key lights for a moment; "off" is alpha 0.01, so the key keeps its place.
    void _light(const std::string& id) {
        auto* lit = scene->getObject(id);
        if (!lit) return;
        lit->setAlpha(1);
        scene->performAfterDelay(0.2, [this, id] {
            if (auto* again = scene->getObject(id)) again->setAlpha(0.01f);
        });
    }

    [[nodiscard]] static bool _solved() {
        auto& app = vantor::Vantor::instance();
        return app.Puzzles && app.Puzzles->isPuzzleSolved(kPuzzle);
    }

    void _updateDisplay() {
        auto* display = scene->getObject("display");
        if (!display) return;
        if (_solved()) {
            display->setText("OPEN");
            return;
        }
        std::string shown;
        auto* flagStore = vantor::Vantor::instance().Flags.get();
        auto code =
            flagStore ? flagStore->get(kCodeFlag).value_or(vantor::Json::array()) : vantor::Json::array();
        for (std::size_t i = 0; i < kDigits; ++i) {
            if (i) shown += ' ';
            shown += code.is_array() && i < code.size() && code[i].is_number_integer()
                         ? std::to_string(code[i].get<int>())
                         : std::string("-");
        }
        display->setText(shown);
    }

    bool _wiping = false;
};

}  // namespace

VANTOR_SCENE_SCRIPT("sample/lockers", LockersScript)

}  // namespace lidomere
