/*
 * Turns key releases into a rolling code kept in a flag. A press only lights the key; the release
 * passes several gates, finds the key's legend, and either clears, resets or appends to the
 * buffer. Storing the buffer may solve the puzzle, so the solved state is asked again afterwards.
 * Wrong full codes and "ENT" start a timed reset, and _resetPending blocks entry until _endReset
 * has wiped the buffer.
 */
#include "game/scripts/RollingKeypad.h"

#include <array>
#include <utility>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Flags.h"
#include "vantor/game/content/Scene.h"

namespace lidomere {

namespace {

constexpr const char* kKeyPrefix = "button";
constexpr std::array<const char*, 9> kLetterLegends = {"I", "V", "X", "L", "C", "D", "DEL", "M", "ENT"};

// Looser than legendFor: an id that merely contains "button" lights and beeps, yet enters nothing
// without a legend.
[[nodiscard]] bool isKey(const std::string& hotspotId) {
    return hotspotId.find(kKeyPrefix) != std::string::npos;
}

}  // namespace

RollingKeypad::RollingKeypad(Options options) : _options(std::move(options)) {
    // With a length of 0, roll would cut every key away and the empty result would count as a full
    // buffer.
    if (_options.length == 0) _options.length = 1;
}

// Accepts the prefix plus exactly one digit, so "button10" is no key. In the letter layout
// "button7" takes index 6, "DEL"; "button0" is refused there because its index would fall before
// the table.
std::optional<std::string> RollingKeypad::legendFor(Layout layout, const std::string& hotspotId) {
    const std::string prefix = kKeyPrefix;
    if (hotspotId.size() != prefix.size() + 1 || hotspotId.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const char digit = hotspotId.back();
    if (digit < '0' || digit > '9') return std::nullopt;
    if (layout == Layout::Digits) return std::string(1, digit);
    if (digit == '0') return std::nullopt;
    return std::string(kLetterLegends[static_cast<std::size_t>(digit - '1')]);
}

// With length 6, "123456" and "7" give "234567".
std::string RollingKeypad::roll(const std::string& buffer, const std::string& legend, std::size_t length) {
    std::string next = buffer + legend;
    // More than one character may have to go when a saved buffer was already too long.
    if (next.size() > length) next.erase(0, next.size() - length);
    return next;
}

// The buffer comes from the flag, so a code typed in part on an earlier visit is shown again.
void RollingKeypad::onLoad() {
    for (int n = 0; n <= 9; ++n) _setKey(kKeyPrefix + std::to_string(n), kKeyUp);
    showOnDisplay(buffer());
}

void RollingKeypad::onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) {
    if (!isKey(hotspotId)) return;
    if (!_options.animateWhenSolved && solved()) return;
    playSound("buttonOut", 0.1);
    _setKey(hotspotId, kKeyDown);
}

void RollingKeypad::onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>&) {
    if (!isKey(hotspotId)) return;
    // The key goes up before any of the returns below, or it could stay lit.
    _setKey(hotspotId, kKeyUp);
    if (_options.solvedRemark && solved()) {
        if (auto* captions = vantor::Vantor::instance().Captions.get()) captions->speak(*_options.solvedRemark);
        return;
    }
    if (_options.clickOnRelease) playSound("buttonOut", 0.1);
    if (_resetPending) return;
    // This beep and the one after the solved check exclude each other, so a release beeps once at
    // most.
    if (_options.beepWhenSolved) playSound("beep");
    if (solved()) return;
    if (!_options.beepWhenSolved) playSound("beep");

    const auto legend = legendFor(_options.layout, hotspotId);
    if (!legend) return;
    if (_options.layout == Layout::Letters && *legend == "DEL") {
        playSound("keypadClear");
        _clear();
        return;
    }
    if (_options.layout == Layout::Letters && *legend == "ENT") {
        _shortReset();
        return;
    }

    const std::string next = roll(buffer(), *legend, _options.length);
    // The display first: storing the flag may solve the puzzle, and the solve writes "OPEN".
    showOnDisplay(next);
    setBuffer(next);
    // Storing the flag can set off other code, so the scene is checked again before anything is
    // scheduled on it.
    if (scene == nullptr || scene->isDestroyed()) return;
    // Asked after the store, since this very key may have solved the puzzle; a right code must not
    // be wiped.
    if (next.size() == _options.length && !solved()) _longReset();
}

void RollingKeypad::onPuzzleSolved(const std::string&) {
    onSolved();
}

// Each delayed step asks shown again because the player may leave in the meantime; going back then
// would leave whichever scene came next.
void RollingKeypad::onSolved() {
    grantAccess();
    scene->performAfterDelay(kUnlockAt, [this] {
        if (shown()) playSound("doorUnlock");
    });
    scene->performAfterDelay(kOpenAt, [this] {
        if (!shown()) return;
        playSound("doorOpen");
        if (auto* manager = vantor::Vantor::instance().SceneManager.get()) manager->goToPreviousScene();
    });
}

void RollingKeypad::grantAccess() {
    playSound("accessGranted");
    showOnDisplay("OPEN");
}

bool RollingKeypad::shown() const {
    auto* manager = vantor::Vantor::instance().SceneManager.get();
    return scene != nullptr && !scene->isDestroyed() && manager && manager->getCurrentScene() == scene;
}

bool RollingKeypad::solved() const { return puzzleSolved(_options.puzzle); }

std::string RollingKeypad::buffer() const {
    auto* flags = vantor::Vantor::instance().Flags.get();
    if (!flags) return {};
    const auto value = flags->get(_options.bufferFlag);
    // Reading a value of another type as text would throw, so it gives an empty buffer instead.
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

void RollingKeypad::setBuffer(const std::string& text) {
    if (auto* flags = vantor::Vantor::instance().Flags.get()) flags->set(_options.bufferFlag, vantor::Json(text));
}

void RollingKeypad::showOnDisplay(const std::string& text) {
    if (scene == nullptr) return;
    // Several objects may answer to the id, and all of them get the text.
    for (auto* display : scene->getObjects(kDisplay)) display->setText(text);
}

void RollingKeypad::playSound(const std::string& id, double volume) {
    vantor::AudioManager::play(id, volume);
}

void RollingKeypad::_setKey(const std::string& hotspotId, float alpha) {
    if (scene == nullptr) return;
    for (auto* key : scene->getObjects(hotspotId)) key->setAlpha(alpha);
}

void RollingKeypad::_clear() {
    showOnDisplay("");
    setBuffer("");
}

void RollingKeypad::_endReset() {
    // A keypad that has been left keeps its buffer for the next visit, even while its scene
    // is still fading out.
    if (!shown()) return;
    _clear();
    _resetPending = false;
}

void RollingKeypad::_shortReset() {
    // Set before the delays start, so keys released while "NOPE" is on its way are not entered.
    _resetPending = true;
    playSound("accessDenied");
    scene->performAfterDelay(kShortNopeAt, [this] { showOnDisplay("NOPE"); });
    scene->performAfterDelay(kShortWipeAt, [this] { _endReset(); });
}

void RollingKeypad::_longReset() {
    _resetPending = true;
    scene->performAfterDelay(kLongDeniedAt, [this] {
        if (shown()) playSound("accessDenied");
    });
    // Needs no shown check, unlike the buzz: it changes only this scene's own display, while a
    // sound would be heard in the next scene.
    scene->performAfterDelay(kLongNopeAt, [this] { showOnDisplay("NOPE"); });
    scene->performAfterDelay(kLongWipeAt, [this] { _endReset(); });
}

}  // namespace lidomere
