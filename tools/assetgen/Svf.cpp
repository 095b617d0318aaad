/*
 * Turns a cutoff and resonance into solver coefficients that process reuses per sample while two
 * integrator states carry over, so set must run first: until then low and band stay zero.
 */
#include "Svf.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

void Svf::set(double cutoff, double q) {
    cutoff = std::clamp(cutoff, 5.0, _rate * 0.49);
    _g = std::tan(M_PI * cutoff / _rate);
    _k = 1.0 / std::max(0.05, q);
    _a1 = 1.0 / (1.0 + _g * (_g + _k));
    _a2 = _g * _a1;
    _a3 = _g * _a2;
}

Svf::Out Svf::process(double x) {
    double v3 = x - _ic2;
    double v1 = _a1 * _ic1 + _a2 * v3;
    double v2 = _ic2 + _a2 * _ic1 + _a3 * v3;
    _ic1 = 2 * v1 - _ic1;
    _ic2 = 2 * v2 - _ic2;
    return {v2, v1, x - _k * v1 - v2};
}

}  // namespace assetgen
