#pragma once
// Deterministic 2D value noise in art units, so a texture looks the same at 1x, @2x and @3x.

#include <cstdint>

namespace assetgen {

class Noise {
public:
    // Hash of a lattice point to [0, 1).
    static double lattice(int64_t x, int64_t y, uint32_t seed);
    // Smooth value noise in [0, 1).
    static double value(double x, double y, uint32_t seed);
    // Fractal sum of `octaves` layers, normalised to [0, 1).
    static double fbm(double x, double y, uint32_t seed, int octaves = 4, double gain = 0.5);
};

}  // namespace assetgen
