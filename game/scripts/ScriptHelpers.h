#pragma once
// Small things every content script does through the application object: read a flag as a
// yes/no, speak, play a sound, give and take items, change scene, and hide or show the HUD and
// the cursor. Each does nothing when the manager it needs is absent.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vantor {
class Scene;
}

namespace lidomere {

// Holds a value other than false and null.
[[nodiscard]] bool flagIsSet(const std::string& name);
void setFlag(const std::string& name, const nlohmann::json& value = true);
void clearFlag(const std::string& name);
[[nodiscard]] std::optional<nlohmann::json> flagValue(const std::string& name);
// Whether the puzzle is solved (false without a puzzle registry).
[[nodiscard]] bool puzzleSolved(const std::string& puzzle);

void speak(const std::string& text);
// Speaks `text` `delaySeconds` of scene time from now, or, when a chapter title card is showing
// then, that long after the card has gone: a line spoken under the card would never be read.
void speakAfterCard(vantor::Scene& scene, double delaySeconds, const std::string& text);
std::optional<int> playSound(const std::string& id, double volume = 1);
void stopSound(std::optional<int> channel);
void goToScene(const std::string& name);
// Back to the scene before (a close-up closing).
void goBack();
// Puts an item into the hands, with its sound and pick-up line, or takes one out of them.
void giveItem(const std::string& id);
void takeItem(const std::string& id);

// A cut-scene keeps the HUD and the cursor hidden (alpha 0.01) by hiding them on every frame.
void lockInput();
void showHudAndCursor();

[[nodiscard]] bool frontendOpen();

// Swaps the x positions of two elements of the scene (nothing when either is missing).
void swapX(vantor::Scene& scene, const std::string& a, const std::string& b);

}  // namespace lidomere
