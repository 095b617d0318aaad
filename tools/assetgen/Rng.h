#pragma once
// Small, fast, seedable generator: every asset draws from its own instance with a fixed seed,
// so the output never depends on thread scheduling or on what else was generated.

#include <cstdint>
#include <string_view>

namespace assetgen {

class Rng {
public:
    explicit Rng(uint64_t seed = 1);
    // Seeds from a name, so each asset's stream is stable when others are added or removed.
    static Rng forName(std::string_view name, uint64_t salt = 0);

    uint64_t next();
    double uniform();                      // [0, 1)
    double uniform(double lo, double hi);  // [lo, hi)
    int range(int lo, int hi);             // [lo, hi], both included
    double normal();                       // mean 0, deviation 1
    bool chance(double p);

private:
    uint64_t _state;
};

uint64_t hashName(std::string_view name);

}  // namespace assetgen
