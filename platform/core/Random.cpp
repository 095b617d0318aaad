#include "platform/core/Random.h"

#include <random>
#include <utility>

namespace platform {

namespace {

// mt19937_64 is fully defined by the standard; the mapping to ranges below is our own, so a
// seed gives the same game on every standard library (the distributions are not portable).
struct State {
    std::uint64_t seed = 1;
    std::mt19937_64 engine{1};
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Random::seed(std::uint64_t seed) {
    state().seed = seed;
    state().engine.seed(seed);
}

std::uint64_t Random::currentSeed() {
    return state().seed;
}

std::int64_t Random::uniformInt(std::int64_t low, std::int64_t high) {
    if (low > high) std::swap(low, high);
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    auto& engine = state().engine;
    if (span == UINT64_MAX) return static_cast<std::int64_t>(engine());
    // Rejection keeps every value equally likely: draws from the incomplete top block are
    // thrown away.
    const std::uint64_t range = span + 1;
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % range + 1) % range;
    std::uint64_t draw;
    do {
        draw = engine();
    } while (draw > limit);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + draw % range);
}

double Random::uniform() {
    // The top 53 bits fill a double's mantissa exactly, so the result is never 1.
    return static_cast<double>(state().engine() >> 11) * 0x1.0p-53;
}

}  // namespace platform
