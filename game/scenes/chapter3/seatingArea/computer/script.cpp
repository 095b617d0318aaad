// The old computer close up: tap a letter, then another, and the two change places. A word
// flashes green and, the first time, the computer makes the thing it names; anything else
// flashes red.

#include <algorithm>
#include <optional>
#include <string>

#include "game/scripts/LetterComputer.h"
#include "game/scripts/ScriptHelpers.h"
#include "platform/core/Timer.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

// Lets the player spell words by swapping letters. The first tap stores a letter in _selected; the
// second swaps the two in the order, saves and redraws it, and hands over to _check. That compares
// the word with the known list, flashes the letters green or red and, for a word, has _create
// bring out its object. A later release on that object puts it into the inventory.
constexpr platform::Colour kWhite{1, 1, 1, 1};
constexpr platform::Colour kGreen{0.35f, 1, 0.4f, 1};
constexpr platform::Colour kRed{1, 0.3f, 0.25f, 1};
constexpr double kCheckTime = 0.5;
constexpr double kAppearMs = 500;

bool isLetter(const std::string& id) {
    return std::any_of(kComputerLetters.begin(), kComputerLetters.end(), [&](const char* l) { return id == l; });
}

bool isWord(const std::string& id) {
    return std::any_of(kComputerWords.begin(), kComputerWords.end(), [&](const char* w) { return id == w; });
}

class ComputerScript : public vantor::Script {
public:
    void onLoad() override { _screen.load(*scene); }

    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (!isLetter(hotspotId) || _checking) return;
        if (!_selected) {
            playSound("beep");
            _selected = hotspotId;
            _letter(hotspotId, 1, kWhite);
            return;
        }
        auto order = _screen.order();
        // Tapping the selected letter again swaps it with itself: the order stays as it was, the
        // selection ends and the word is checked all the same.
        std::swap(order[*_selected], order[hotspotId]);
        storeComputerOrder(order);
        _letter(*_selected, kComputerLetterDim, kWhite);
        _letter(hotspotId, kComputerLetterDim, kWhite);
        _selected.reset();
        _screen.placeLetters(order);
        _check();
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (!isWord(hotspotId)) return;
        scene->hideObjects(hotspotId);
        giveItem(hotspotId);
    }

    void destroy() override {
        // Stops a fade that may still be running when the scene goes away; 0 marks a slot that has
        // not been used.
        for (auto id : _fades)
            if (id) platform::Tween::cancel(id);
    }

private:
    void _check() {
        // The word is read back from _screen, not from the caller's local copy, so the new order
        // must be stored and placed before this runs.
        const std::string word = computerWord(_screen.order());
        const bool right = isWord(word);
        if (right) {
            _create(word);
        } else {
            playSound("chapter3-computerWrong");
        }
        // Blocks taps for the half second of the flash. The callback dims every letter, so a
        // letter picked in the meantime would lose its highlight while still being selected.
        _checking = true;
        for (const char* letter : kComputerLetters) _letter(letter, 1, right ? kGreen : kRed);
        scene->performAfterDelay(kCheckTime, [this] {
            for (const char* letter : kComputerLetters) _letter(letter, kComputerLetterDim, kWhite);
            _checking = false;
        });
    }

    void _create(const std::string& item) {
        const std::string flag = "chapter3-" + item + "-created";
        // A word spelled again still flashes green, but makes no second object and plays no sound.
        if (flagIsSet(flag)) return;
        setFlag(flag, true);
        playSound("chapter3-computerCorrect");
        scene->showObjects(item);
        auto* object = scene->getObject(item);
        if (!object || !object->getVisual()) return;
        auto& fade = _fades[item == kComputerWords[0] ? 0 : 1];
        if (fade) platform::Tween::cancel(fade);
        fade = platform::Tween::to(object->getVisual(), {.alpha = 1}, kAppearMs);
    }

    void _letter(const std::string& id, float alpha, platform::Colour colour) {
        for (auto* object : scene->getObjects(id)) {
            object->setAlpha(alpha);
            if (object->getVisual()) object->getVisual()->setFillColour(colour);
        }
    }

    ComputerScreen _screen;
    std::optional<std::string> _selected;
    bool _checking = false;
    platform::TweenId _fades[2] = {0, 0};
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter3/seatingArea/computer", ComputerScript)

}  // namespace lidomere
