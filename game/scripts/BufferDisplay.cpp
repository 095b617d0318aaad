/*
 * Works out a display's text from the puzzle's state and a flag, and writes it to the scene object
 * only when it differs from the last text.
 */
#include "game/scripts/BufferDisplay.h"

#include <utility>

#include "game/scripts/ScriptHelpers.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"

namespace lidomere {

BufferDisplay::BufferDisplay(std::string bufferFlag, std::optional<std::string> puzzle, std::string elementId)
    : _flag(std::move(bufferFlag)), _puzzle(std::move(puzzle)), _elementId(std::move(elementId)) {}

std::string BufferDisplay::text() const {
    if (_puzzle && puzzleSolved(*_puzzle)) return "OPEN";
    const auto value = flagValue(_flag);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

void BufferDisplay::refresh(vantor::Scene& scene) {
    const std::string now = text();
    // _shown starts unset, so the first refresh writes even an empty text and clears whatever the
    // object held.
    if (_shown && *_shown == now) return;
    if (auto* output = scene.getObject(_elementId)) output->setText(now);
    _shown = now;
}

}  // namespace lidomere
