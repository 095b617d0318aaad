/*
 * Builds smooth noise from hashed grid points: value() blends the four corners around a point, and
 * fbm() sums rotated, ever finer copies. Nothing is stored, so a result depends on the arguments
 * alone.
 */
#include "Noise.h"

#include <cmath>

namespace assetgen {

double Noise::lattice(int64_t x, int64_t y, uint32_t seed) {
    uint64_t h = static_cast<uint64_t>(x) * 0x9e3779b185ebca87ull ^ static_cast<uint64_t>(y) * 0xc2b2ae3d27d4eb4full ^
                 (static_cast<uint64_t>(seed) << 32 | seed) * 0x165667b19e3779f9ull;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    // The top 53 bits fit a double exactly, so the result stays below 1.
    return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

double Noise::value(double x, double y, uint32_t seed) {
    // floor() instead of a cast keeps the cells even across zero.
    double fx = std::floor(x), fy = std::floor(y);
    auto ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double Noise::fbm(double x, double y, uint32_t seed, int octaves, double gain) {
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * value(x, y, seed + static_cast<uint32_t>(i) * 1013u);
        norm += amp;
        amp *= gain;
        // Rotate a little between octaves so the lattice does not show.
        double nx = x * 1.6 + y * 1.2, ny = -x * 1.2 + y * 1.6;
        // The rotation also doubles the scale, as (1.6, 1.2) has length 2.
        x = nx + 17.3;
        y = ny + 5.1;
    }
    // octaves must be at least 1, or this divides 0 by 0.
    return sum / norm;
}

}  // namespace assetgen
