// The prize machine: the start button plays six lamps, and the last six buttons pressed are
// the answer. A wrong answer gets no reply; the buffer just rolls on. Solved, the claw comes
// down the chute with a cube (the puzzle's visibility and the hotspot's item do that).

#include <array>
#include <optional>
#include <string>

#include "game/scripts/RollingKeypad.h"
#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"

namespace lidomere {

namespace {

constexpr const char* kPuzzle = "chapter2-seatingAreaPuzzle";
constexpr const char* kBufferFlag = "chapter2-seatingAreaSequence";
constexpr const char* kActiveFlag = "chapter2FlashSequenceActive";
constexpr const char* kIndexFlag = "chapter2FlashSequenceIndex";
constexpr const char* kStart = "startButton";
constexpr const char* kCube = "quazzCube2";
// Must agree with the puzzle's value, "241342".
constexpr std::array<int, 6> kSequence = {2, 4, 1, 3, 4, 2};
constexpr std::size_t kBufferLength = kSequence.size();
constexpr int kLamps = 4;

// Alpha of a button's image: almost transparent at rest, fully opaque while it is held.
constexpr float kUp = 0.01f;
constexpr float kDown = 1.0f;
constexpr double kStartVolume = 0.3;
constexpr double kButtonVolume = 0.2;
constexpr double kStepVolume = 0.1;
constexpr double kStartDelay = 0.5;
constexpr double kStepTime = 1;

std::string lamp(int number) { return "lights" + std::to_string(number); }

// The button's number: "button3" is 3; nothing for any other id.
std::optional<int> buttonNumber(const std::string& hotspotId) {
    const std::string prefix = "button";
    // Exactly one character may follow the prefix, so "button12" is refused here. A single
    // non-digit gets through and fails the range check below: "buttonA" gives 17.
    if (hotspotId.size() != prefix.size() + 1 || hotspotId.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const int n = hotspotId.back() - '0';
    if (n < 1 || n > kLamps) return std::nullopt;
    return n;
}

// The stored step, 1 when unset or not a step of the sequence (an old or hand-edited save).
int storedIndex() {
    const auto value = flagValue(kIndexFlag);
    if (!value || !value->is_number()) return 1;
    const double index = value->get<double>();
    // Written as a negated range test so that NaN, which fails both comparisons, also falls back
    // to 1. A fraction is cut down: 2.7 becomes step 2.
    if (!(index >= 1 && index <= static_cast<double>(kSequence.size()))) return 1;
    return static_cast<int>(index);
}

// Playback and answering share their state through flags rather than members. While the active
// flag is set, step() walks the sequence and the buttons add nothing to the buffer. Otherwise a
// press lights the button's lamp and the release puts it out and records the digit. The buffer is
// only stored here, not compared with the sequence.
class SeatingAreaScript : public vantor::Script {
public:
    void onLoad() override {
        setAlpha(kStart, kUp);
        for (int n = 1; n <= kLamps; ++n) {
            setAlpha("button" + std::to_string(n), kUp);
            if (auto* light = scene->getObject(lamp(n))) light->hide();
        }
        if (solved()) {
            if (cubeCollected()) scene->hideObjects("clawAndCube");
        } else {
            scene->hideObjects("claw");
            scene->hideObjects("clawAndCube");
        }
        // A flag left set by an interrupted playback would make playSequence() return at once and
        // keep answering() false, so neither the start button nor the answer would work.
        setFlag(kActiveFlag, false);
    }

    void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == kStart) {
            playSound("buttonOut", kStartVolume);
            setAlpha(kStart, kDown);
            return;
        }
        if (hotspotId.find("button") == std::string::npos) return;
        setAlpha(hotspotId, kDown);
        playSound("buttonOut", kButtonVolume);
        const auto n = buttonNumber(hotspotId);
        // During playback or after solving, the button still moves and clicks, but its lamp stays
        // out of it.
        if (n && answering()) scene->showScenery(lamp(*n));
    }

    void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) override {
        if (hotspotId == kStart) {
            // The button comes back up half a second after release, and playSequence() waits as
            // long again, so the first lamp lights about one second after the release.
            scene->performAfterDelay(kStartDelay, [this] {
                playSound("buttonOut", kStartVolume);
                setAlpha(kStart, kUp);
                playSequence();
            });
            return;
        }
        if (hotspotId.find("button") == std::string::npos) return;
        setAlpha(hotspotId, kUp);
        playSound("buttonOut", kButtonVolume);
        const auto n = buttonNumber(hotspotId);
        // Tested afresh rather than remembered from the press: a button held while playback starts
        // adds no digit.
        if (!n || !answering()) return;
        scene->hideScenery(lamp(*n));
        std::string buffer;
        // An unset or non-string flag counts as an empty buffer.
        if (const auto value = flagValue(kBufferFlag); value && value->is_string()) buffer = value->get<std::string>();
        setFlag(kBufferFlag, RollingKeypad::roll(buffer, std::to_string(*n), kBufferLength));
    }

private:
    void playSequence() {
        if (solved() || flagIsSet(kActiveFlag)) return;
        // Set before the delay, so a second start during the wait cannot run two chains of steps
        // at once.
        setFlag(kActiveFlag, true);
        scene->performAfterDelay(kStartDelay, [this] { step(); });
    }

    void step() {
        int index = storedIndex();
        hideLamps();
        playSound("buttonOut", kStepVolume);
        // The stored step counts from 1 and the array from 0: step 1 reads kSequence[0], which is
        // 2, and shows "lights2".
        scene->showScenery(lamp(kSequence[static_cast<std::size_t>(index - 1)]));
        ++index;
        // After the sixth lamp the index reaches 7, so it returns to 1 for the next playback and
        // the active flag drops. Answers count from then on, while the last lamp still burns for
        // its final second.
        if (index > static_cast<int>(kSequence.size())) {
            index = 1;
            setFlag(kActiveFlag, false);
        }
        setFlag(kIndexFlag, index);
        if (flagIsSet(kActiveFlag))
            scene->performAfterDelay(kStepTime, [this] { step(); });
        else
            scene->performAfterDelay(kStepTime, [this] { hideLamps(); });
    }

    void hideLamps() {
        for (int n = 1; n <= kLamps; ++n) scene->hideScenery(lamp(n));
    }

    // The buttons light and count only while the machine is waiting for an answer.
    [[nodiscard]] static bool answering() { return !flagIsSet(kActiveFlag) && !solved(); }

    [[nodiscard]] static bool solved() { return puzzleSolved(kPuzzle); }

    [[nodiscard]] static bool cubeCollected() {
        auto* inventory = vantor::Vantor::instance().Inventory.get();
        // Without an inventory the cube counts as not collected.
        return inventory && inventory->hasItemBeenCollected(kCube);
    }

    void setAlpha(const std::string& id, float alpha) {
        for (auto* object : scene->getObjects(id)) object->setAlpha(alpha);
    }
};

}  // namespace

VANTOR_SCENE_SCRIPT("chapter2/seatingArea", SeatingAreaScript)

}  // namespace lidomere
