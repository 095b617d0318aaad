#pragma once
// The one random generator of the program, seeded once (--seed N) so runs can be repeated.

#include <cstdint>

namespace platform {

class Random {
public:
    static void seed(std::uint64_t seed);
    [[nodiscard]] static std::uint64_t currentSeed();
    // Uniform integer in [low, high], both included.
    [[nodiscard]] static std::int64_t uniformInt(std::int64_t low, std::int64_t high);
    // Uniform real in [0, 1).
    [[nodiscard]] static double uniform();
};

}  // namespace platform
