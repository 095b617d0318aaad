#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "platform/core/Random.h"

using platform::Random;

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::vector<double> sequence(std::uint64_t seed) {
    Random::seed(seed);
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(static_cast<double>(Random::uniformInt(-1000, 1000)));
        out.push_back(Random::uniform());
    }
    return out;
}

TEST(Random, SameSeedRepeatsTheRunAndOthersDiffer) {
    const auto first = sequence(7);
    EXPECT_EQ(Random::currentSeed(), 7u);
    EXPECT_EQ(sequence(7), first);
    EXPECT_NE(sequence(8), first);
}

// The generator is the standard's 64-bit Mersenne Twister, which the standard pins down
// exactly: its 10000th output from the default seed is fixed.
TEST(Random, EngineIsTheStandardMersenneTwister) {
    Random::seed(5489);
    std::uint64_t value = 0;
    for (int i = 0; i < 10000; ++i) value = static_cast<std::uint64_t>(Random::uniformInt(kMin, kMax));
    EXPECT_EQ(value, 9981545732273789042ull);
}

// Our own mapping to ranges, so a seed means the same game with any standard library. The
// first output from 5489 is 14514284786278117030; these follow from it by hand.
TEST(Random, MappingToRangesIsFixed) {
    Random::seed(5489);
    EXPECT_EQ(Random::uniformInt(0, 9), 0);  // 14514284786278117030 % 10
    Random::seed(5489);
    EXPECT_EQ(Random::uniformInt(1, 6), 1 + static_cast<std::int64_t>(14514284786278117030ull % 6));
    Random::seed(5489);
    EXPECT_DOUBLE_EQ(Random::uniform(),
                     static_cast<double>(14514284786278117030ull >> 11) / 9007199254740992.0);
}

TEST(Random, UniformIntStaysInsideInclusiveBounds) {
    struct Case {
        std::int64_t low, high;
    };
    const std::vector<Case> cases = {
        {0, 0},           {-3, 3}, {5, 2} /* swapped */, {kMin, kMax}, {kMax - 1, kMax},
        {kMin, kMin + 2}, {0, 1},  {-1000000, 1000000}};
    Random::seed(11);
    for (const auto& c : cases) {
        const std::int64_t low = std::min(c.low, c.high), high = std::max(c.low, c.high);
        std::map<std::int64_t, int> seen;
        for (int i = 0; i < 2000; ++i) {
            std::int64_t v = Random::uniformInt(c.low, c.high);
            ASSERT_GE(v, low) << c.low << ".." << c.high;
            ASSERT_LE(v, high) << c.low << ".." << c.high;
            ++seen[v];
        }
        // Small ranges: both ends and everything between come up.
        if (static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) < 10) {
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(high - low + 1)) << c.low << ".." << c.high;
        }
    }
}

TEST(Random, DrawsAreEvenlySpread) {
    // A die: chi-square with 5 degrees of freedom stays under 20.5 (p = 0.001) for a fair one;
    // a mapping with modulo bias or an off-by-one end fails by far.
    Random::seed(3);
    std::vector<int> counts(6, 0);
    const int n = 60000;
    for (int i = 0; i < n; ++i) ++counts[static_cast<std::size_t>(Random::uniformInt(1, 6) - 1)];
    double chi = 0;
    for (int c : counts) chi += std::pow(c - n / 6.0, 2) / (n / 6.0);
    EXPECT_LT(chi, 20.5);

    std::vector<int> buckets(10, 0);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        double u = Random::uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        sum += u;
        ++buckets[static_cast<std::size_t>(u * 10)];
    }
    EXPECT_NEAR(sum / n, 0.5, 0.01);
    for (int b : buckets) EXPECT_NEAR(b, n / 10, n / 10 * 0.1);
}

}  // namespace
