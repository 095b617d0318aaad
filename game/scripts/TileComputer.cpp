/*
 * Draws a word kept in a text flag as letter pictures on a scene's tiles, and swaps two letters
 * when one tile is tapped and then another. A swap goes into the flag first, then onto the tiles,
 * then to the script's onWord, whose verdict colours the tiles until a delayed callback restores
 * them. The word is read back from the flag at each tap, so between taps the script remembers only
 * the first tap's position and whether a verdict is showing.
 */
#include "game/scripts/TileComputer.h"

#include <algorithm>
#include <utility>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"

namespace lidomere {

namespace {

constexpr double kBlinkSeconds = 0.5;
constexpr const char* kTilePrefix = "tile";

// Each call books the next one with the opposite state, so the chain has no end of its own. The id
// is held by value because the callbacks run long after the caller's string may have gone.
void blink(vantor::Scene& scene, std::string id, bool show) {
    scene.setObjectVisibility(id, show);
    scene.performAfterDelay(kBlinkSeconds, [&scene, id, show] { blink(scene, id, !show); });
}

}  // namespace

std::string TileWord::stored() const {
    const auto value = flagValue(flag);
    if (!value || !value->is_string()) return start;
    std::string word = value->get<std::string>();
    // Sorted copies match only when both words hold the same letters equally often: with a start
    // of "abca", "caab" is accepted, while "abcc" falls back to the start word.
    std::string a = word, b = start;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b ? word : start;
}

std::string TileWord::ensureStored() const {
    std::string word = stored();
    const auto value = flagValue(flag);
    if (!value || !value->is_string() || value->get<std::string>() != word) setFlag(flag, word);
    return word;
}

void TileWord::show(vantor::Scene& scene, const std::string& word) const {
    for (std::size_t i = 0; i < word.size(); ++i) {
        for (auto* tile : scene.getObjects(tileId(i + 1))) {
            tile->setAlpha(alpha);
            if (const auto& visual = tile->getVisual())
                visual->fill = platform::Paint::image(folder + std::string(1, word[i]) + ".png");
        }
    }
    scene.invalidate();
}

std::string TileWord::tileId(std::size_t position) { return kTilePrefix + std::to_string(position); }

std::optional<std::size_t> TileWord::tilePosition(const std::string& hotspotId) {
    const std::string prefix = kTilePrefix;
    // Exactly one character may follow the prefix, so "tile" and "tile10" both give nothing.
    if (hotspotId.size() != prefix.size() + 1 || hotspotId.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const char digit = hotspotId.back();
    if (digit < '1' || digit > '9') return std::nullopt;
    return static_cast<std::size_t>(digit - '0');
}

void blinkDots(vantor::Scene& scene, const std::string& id) { blink(scene, id, false); }

void tintTile(vantor::Scene& scene, const std::string& id, float alpha, platform::Colour colour) {
    for (auto* object : scene.getObjects(id)) {
        object->setAlpha(alpha);
        if (const auto& visual = object->getVisual()) visual->fill.colour = colour;
    }
}

void TileComputerScript::onLoad() {
    _word.show(*scene, _word.ensureStored());
    blinkDots(*scene);
}

void TileComputerScript::onHotspotPress(const std::string& hotspotId, const std::optional<std::string>&) {
    if (hotspotId.find(kTilePrefix) == std::string::npos || _checking) return;
    const auto position = TileWord::tilePosition(hotspotId);
    std::string word = _word.stored();
    // Keeps the indexing below in range. A stored word has the start word's length, so a position
    // accepted at the first tap still fits at the second.
    if (!position || *position > word.size()) return;
    if (!_selected) {
        playSound("beep");
        _selected = position;
        tintTile(*scene, hotspotId, 1, kWhite);
        return;
    }
    // Positions count from 1: with "abcd", tapping tile1 and then tile3 gives "cbad". Tapping one
    // tile twice leaves the word as it was, but it is still stored and checked.
    std::swap(word[*_selected - 1], word[*position - 1]);
    setFlag(_word.flag, word);
    tintTile(*scene, TileWord::tileId(*_selected), _word.alpha, kWhite);
    tintTile(*scene, hotspotId, _word.alpha, kWhite);
    _selected.reset();
    _word.show(*scene, word);
    _check(word);
}

void TileComputerScript::_check(const std::string& word) {
    const bool right = onWord(word);
    // The effects of onWord may include leaving the scene, so the scene is tested again before its
    // tiles are touched.
    if (scene == nullptr || scene->isDestroyed()) return;
    _checking = true;
    for (std::size_t i = 1; i <= word.size(); ++i) tintTile(*scene, TileWord::tileId(i), 1, right ? kGreen : kRed);
    const std::size_t count = word.size();
    scene->performAfterDelay(kCheckTime, [this, count] {
        for (std::size_t i = 1; i <= count; ++i) tintTile(*scene, TileWord::tileId(i), _word.alpha, kWhite);
        _checking = false;
    });
}

}  // namespace lidomere
