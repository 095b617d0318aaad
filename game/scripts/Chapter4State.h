#pragma once
// What several of chapter 4's rooms read: the lasers' state, the double cube and its halves,
// and the cube pads' flags, so the main room's glimpses agree with the rooms themselves.

#include <string>

namespace lidomere {

inline constexpr const char* kLasersOffFlag = "chapter4-lasersDeactivated";
inline constexpr const char* kDoubleCubePlacedFlag = "chapter4-doubleCubePlaced";
inline constexpr const char* kCubeSlicedFlag = "chapter4-cubeSliced";
inline constexpr const char* kLockersPadFlag = "chapter4-lockers-pressureCubeItem";
inline constexpr const char* kMainDoorFlag = "chapter4-corridor-mainDoorUnlocked";
inline constexpr const char* kLaserPuzzle = "chapter4-laserDoorKeypad";

[[nodiscard]] bool lasersOff();
[[nodiscard]] bool itemCollected(const std::string& item);
// The double cube lies in the doorway, not yet cut.
[[nodiscard]] bool cubeWaitingInDoorway();

}  // namespace lidomere
