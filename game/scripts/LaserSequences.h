#pragma once
// Chapter 4's four laser stages: the shape the control shows and the pattern of lamps 1 to 4
// that clears it. The showers play the same patterns, so both read them from here.

#include <array>

namespace lidomere {

inline constexpr int kLaserStages = 4;
inline constexpr int kLaserLights = 4;
inline constexpr std::array<const char*, kLaserStages> kLaserShapes = {"circle", "square", "triangle", "rectangle"};
// No pattern lights the same lamp twice in a row, so every step is seen.
inline constexpr std::array<std::array<int, 4>, kLaserStages> kLaserSequences = {{
    {1, 3, 2, 4},
    {2, 4, 1, 3},
    {3, 2, 4, 1},
    {4, 1, 3, 2},
}};

// Stage 1 to 4.
[[nodiscard]] inline const std::array<int, 4>& laserSequence(int stage) {
    return kLaserSequences[static_cast<std::size_t>(stage - 1)];
}

}  // namespace lidomere
