#pragma once
// What the scenes of chapter 6 read from each other: the one stone (in a bird's sensor, in the
// hole above the right door, or in the hand), the cubes on the showers' pads and the
// computer's five letters. Each scene draws itself from these flags when it loads.

#include <string>

#include "game/scripts/TileComputer.h"

namespace lidomere::chapter6 {

inline constexpr const char* kStone = "stone";
inline constexpr const char* kLitterPicker = "litterPicker";
// The stone in the hole above the right door: both lasers are off for good.
inline constexpr const char* kStonePlaced = "chapter6-stonePlaced";
inline constexpr const char* kPadLeft = "chapter6-showers-pressurePadLeft";
inline constexpr const char* kPadRight = "chapter6-showers-pressurePadRight";
inline constexpr const char* kBothCubesPlaced = "chapter6-showers-bothCubesPlaced";
inline constexpr const char* kWordFlag = "chapter6-storageWord";
inline constexpr const char* kStartWord = "ontes";

// "chapter6-leftBird-stonePlaced" for "leftBird".
[[nodiscard]] inline std::string birdStoneFlag(const std::string& bird) {
    return "chapter6-" + bird + "-stonePlaced";
}

// The computer's word, its letters' pictures taken from `folder` and drawn at `alpha`.
[[nodiscard]] inline TileWord storageWord(const std::string& folder, float alpha) {
    return TileWord{kWordFlag, kStartWord, folder, alpha};
}

// "chapter6-" + thing + "-created" / "-justCreated": made once; its clue still to finish.
[[nodiscard]] inline std::string createdFlag(const std::string& thing) { return "chapter6-" + thing + "-created"; }
[[nodiscard]] inline std::string justCreatedFlag(const std::string& thing) {
    return "chapter6-" + thing + "-justCreated";
}

}  // namespace lidomere::chapter6
