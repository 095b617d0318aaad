#include "Rng.h"

#include <cmath>

namespace assetgen {

uint64_t hashName(std::string_view name) {
    // FNV-1a, then a final mix so short names still spread over all bits.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

Rng::Rng(uint64_t seed) : _state(seed ? seed : 0x9e3779b97f4a7c15ull) {}

Rng Rng::forName(std::string_view name, uint64_t salt) { return Rng(hashName(name) ^ (salt * 0x9e3779b97f4a7c15ull)); }

uint64_t Rng::next() {
    // splitmix64: good enough statistically and trivially reproducible.
    uint64_t z = (_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }

int Rng::range(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
}

double Rng::normal() {
    // Box-Muller without caching the second value, so the stream stays simple to reason about.
    double u1 = uniform();
    double u2 = uniform();
    if (u1 < 1e-300) u1 = 1e-300;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

bool Rng::chance(double p) { return uniform() < p; }

}  // namespace assetgen
