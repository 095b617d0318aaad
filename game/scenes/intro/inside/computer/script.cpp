// The terminal on the desk. The first visit types the message and spells its word on the
// letter tiles, which opens the hatch; later visits show it at once. After the story's end it
// owns up to a typo and spells the other word, and after the egg it says goodbye and rolls the
// credits.

#include <memory>
#include <optional>
#include <string>

#include "game/scripts/IntroMessages.h"
#include "game/scripts/LetterboxBars.h"
#include "game/scripts/NoWayBack.h"
#include "game/scripts/ScriptHelpers.h"
#include "game/scripts/TreasureTimer.h"
#include "game/scripts/Typewriter.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

enum class Variant { Normal, Ending, Egg };

constexpr double kLetterStep = 0.5;

class ComputerScript : public vantor::Script {
public:
    void onLoad() override {
        _inputEnabled = true;
        _bars = std::make_unique<LetterboxBars>(*scene, LetterboxBars::kBottomFactor);
        _bars->moveIn(false);
        if (flagIsSet("endingJustSeen") || flagIsSet("intro-eggJustCollected"))
            clearFlag("intro-wordShown");
        else
            _bars->moveOut(false);
        if (!flagIsSet("intro-wordShown"))
            for (const char* id : {"p", "o1", "o2", "l"}) scene->hideObjects(id);

        std::string message = intro::kNormalMessage;
        if (flagIsSet("endingJustSeen")) {
            _variant = Variant::Ending;
            message = intro::kEndingMessage;
            swapX(*scene, "p", "l");
        } else if (flagIsSet("intro-eggCollected")) {
            _variant = Variant::Egg;
            message = intro::kEggMessage;
            _inputEnabled = false;
            setFlag("intro-eggJustCollected");
        } else {
            _bars->moveOut(false);
        }
        // The ending's and the egg's messages run by themselves to their end: the back key must
        // not walk out of them into the scene before (the last picture of the fall, the cabinets).
        if (_variant != Variant::Normal) forgetTheWayBack();

        _typewriter = std::make_unique<Typewriter>(*scene, "label");
        if (flagIsSet("intro-wordShown")) {
            _typewriter->showAll(message);
        } else {
            _typewriter->type(
                message,
                [] {
                    setFlag("intro-wordShown");
                    setFlag("outro-wordShown");
                    setFlag("intro-hatchOpen");
                },
                [this] { _afterMessage(); });
        }

        _timer = std::make_unique<TreasureTimer>(*scene, "cabinetsOpen");
        _timer->start();
    }

    void update(int) override {
        if (_timer) _timer->count();
        if (!_inputEnabled) lockInput();
    }

    std::vector<std::string> scenesAhead() const override {
        return {_variant == Variant::Egg ? "credits" : "intro/inside"};
    }

private:
    void _afterMessage() {
        switch (_variant) {
            case Variant::Egg:
                goToScene("credits");
                return;
            case Variant::Ending:
                _spell({"l", "o1", "o2", "p"});
                scene->performAfterDelay(3, [this] {
                    _bars->moveOut(true, [] {
                        playSound("intro-hatchOpen");
                        goToScene("intro/inside");
                    });
                });
                return;
            case Variant::Normal:
                _spell({"p", "o1", "o2", "l"});
                scene->performAfterDelay(3, [] {
                    playSound("intro-hatchOpen");
                    goToScene("intro/inside");
                });
                return;
        }
    }

    // The tiles light one by one, left to right as the word reads, each with a beep.
    void _spell(std::initializer_list<const char*> letters) {
        double at = kLetterStep;
        for (const char* id : letters) {
            scene->performAfterDelay(at, [this, name = std::string(id)] {
                scene->showObjects(name);
                playSound("beep");
            });
            at += kLetterStep;
        }
    }

    std::unique_ptr<LetterboxBars> _bars;
    std::unique_ptr<Typewriter> _typewriter;
    std::unique_ptr<TreasureTimer> _timer;
    Variant _variant = Variant::Normal;
    bool _inputEnabled = true;
};

}  // namespace

VANTOR_SCENE_SCRIPT("intro/inside/computer", ComputerScript)

}  // namespace lidomere
