#pragma once
// Chapter 5's computer by the pool: four letter tiles that read ECDI at the start. Two words
// can be formed, and each changes the pool: ICED freezes it, DICE throws five dice over it.
// Only one of them exists at a time. The close-up and the main room draw the screen alike.

#include <array>
#include <string>

#include "game/scripts/TileComputer.h"

namespace vantor {
class Scene;
}

namespace lidomere::pool {

inline constexpr const char* kWordFlag = "chapter5-computerWord";
inline constexpr const char* kStartWord = "ecdi";
inline constexpr const char* kIced = "iced";
inline constexpr const char* kDice = "dice";
inline constexpr std::array<const char*, 2> kWords = {kIced, kDice};
inline constexpr const char* kKey = "chapter5Key1";

// "chapter5-<word>-created" and "chapter5-<word>-justCreated".
[[nodiscard]] std::string createdFlag(const std::string& word);
[[nodiscard]] std::string justCreatedFlag(const std::string& word);
[[nodiscard]] bool created(const std::string& word);
// Clears the four flags: neither word stands.
void clearWords();

// The word as a scene shows it: the letters' pictures in `folder`.
[[nodiscard]] TileWord tileWord(const std::string& folder);

// Hides "iced" and "dice" unless made (the elements of the same ids in the scene).
void showMadeWords(vantor::Scene& scene);

}  // namespace lidomere::pool
