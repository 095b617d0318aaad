// The storage room's computer close up: five letter tiles reading ONTES. Tap two and they swap.
// STONE makes a stone (it waits on the shelf), TONES dials a number and shows its digits while it
// does, NOTES makes a radio that plays a little tune under its notes. Each is made once; forming
// it again replays its clue. Any other word is wrong and undoes nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "game/scripts/Chapter6State.h"
#include "game/scripts/ScriptHelpers.h"
#include "platform/core/Timer.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kStoneWord = "stone";
constexpr const char* kTonesWord = "tones";
// The third word, and the thing it makes.
constexpr const char* kNotesWord = "notes";
constexpr const char* kRadio = "radio";
constexpr float kOff = 0.01f;
constexpr double kAppearMs = 500;
constexpr double kRadioClueTime = 8;
// The number shows while it is dialled, then the line fails and the second picture stays.
constexpr double kDialTime = 2;
constexpr double kNoCarrierEnd = 4;

class StorageComputerScript : public TileComputerScript {
public:
    StorageComputerScript()
        : TileComputerScript(chapter6::storageWord("game/scenes/chapter6/corridor/storage/computer/", 0.2f)) {}

    void onLoad() override {
        for (const char* id : {kRadio, kStoneWord, "tonesClue1", "tonesClue2", "radioClue"}) scene->hideObjects(id);
        TileComputerScript::onLoad();
    }

    void destroy() override {
        for (auto& fade : _fades)
            if (fade) platform::Tween::cancel(fade);
        stopSound(_dialChannel);
        _dialChannel.reset();
    }

protected:
    bool onWord(const std::string& word) override {
        if (word == kStoneWord) {
            _make(kStoneWord);
        } else if (word == kTonesWord) {
            _make(kTonesWord);
            _tonesClue();
        } else if (word == kNotesWord) {
            _make(kRadio);
            _radioClue();
        } else {
            playSound("chapter3-computerWrong");
            return false;
        }
        return true;
    }

private:
    void _make(const std::string& thing) {
        setFlag(chapter6::justCreatedFlag(thing));
        if (flagIsSet(chapter6::createdFlag(thing))) return;
        setFlag(chapter6::createdFlag(thing));
        playSound("chapter3-computerCorrect");
        auto* object = scene->getObject(thing);
        if (!object || !object->getVisual()) return;
        scene->showObjects(thing);
        object->setAlpha(kOff);
        _fades[thing == kRadio ? 0 : 1] = platform::Tween::to(object->getVisual(), {.alpha = 1}, kAppearMs);
    }

    void _radioClue() {
        const std::uint64_t run = ++_radioRun;
        scene->showObjects("radioClue");
        playSound("chapter6-piano");
        scene->performAfterDelay(kRadioClueTime, [this, run] {
            if (run != _radioRun) return;  // formed again meanwhile: the newer clue ends it
            scene->hideObjects("radioClue");
            clearFlag(chapter6::justCreatedFlag(kRadio));
        });
    }

    void _tonesClue() {
        const std::uint64_t run = ++_tonesRun;
        scene->hideObjects("tonesClue2");
        scene->showObjects("tonesClue1");
        stopSound(_dialChannel);
        _dialChannel = playSound("chapter6-dialUp");
        scene->performAfterDelay(kDialTime, [this, run] {
            if (run != _tonesRun) return;
            scene->hideObjects("tonesClue1");
            scene->showObjects("tonesClue2");
            playSound("chapter6-dialUpFail");
            clearFlag(chapter6::justCreatedFlag(kTonesWord));
        });
        scene->performAfterDelay(kNoCarrierEnd, [this, run] {
            if (run == _tonesRun) scene->hideObjects("tonesClue2");
        });
    }

    platform::TweenId _fades[2] = {0, 0};
    std::optional<int> _dialChannel;
    std::uint64_t _radioRun = 0;
    std::uint64_t _tonesRun = 0;
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter6/corridor/storage/computer", StorageComputerScript)

}  // namespace lidomere
