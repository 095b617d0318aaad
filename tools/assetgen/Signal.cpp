/*
 * Edits a sample buffer in place: mixing, fading, trimming, measuring and filtering. Times in
 * seconds become sample counts through at, which treats negative times as zero.
 */
#include "Signal.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

Signal::Signal(int rate, double seconds) : _rate(rate), _s(static_cast<size_t>(std::max(0.0, seconds) * rate), 0.0f) {}
Signal::Signal(int rate, size_t samples) : _rate(rate), _s(samples, 0.0f) {}

size_t Signal::at(double seconds) const { return static_cast<size_t>(std::max(0.0, seconds) * _rate); }

void Signal::mix(const Signal& o, double when, double g) {
    // Both signals are added sample by sample without resampling, so their rates must match.
    size_t start = at(when);
    if (start + o.size() > _s.size()) _s.resize(start + o.size(), 0.0f);
    for (size_t i = 0; i < o.size(); ++i) _s[start + i] += static_cast<float>(o[i] * g);
}

void Signal::gain(double g) {
    for (auto& v : _s) v = static_cast<float>(v * g);
}

void Signal::fadeIn(double seconds) {
    size_t n = std::min(_s.size(), at(seconds));
    for (size_t i = 0; i < n; ++i) _s[i] *= static_cast<float>(static_cast<double>(i) / n);
}

void Signal::fadeOut(double seconds) {
    size_t n = std::min(_s.size(), at(seconds));
    // Counts back from the end, so the very last sample becomes exactly zero.
    for (size_t i = 0; i < n; ++i) _s[_s.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / n);
}

void Signal::trimTail(double threshold) {
    size_t end = _s.size();
    while (end > 0 && std::abs(_s[end - 1]) < threshold) --end;
    // Up to 20 ms of quiet samples stay, giving the fade room beyond the last audible one.
    size_t keep = std::min(_s.size(), end + at(0.02));
    _s.resize(keep);
    fadeOut(std::min(0.02, seconds()));
}

void Signal::resize(double seconds) { _s.resize(at(seconds), 0.0f); }

double Signal::peak() const {
    double p = 0;
    for (float v : _s) p = std::max(p, static_cast<double>(std::abs(v)));
    return p;
}

// Keeps a running sum of squares, adding the newest sample and dropping the one that leaves the
// window.
double Signal::loudestRms(double window) const {
    size_t w = std::max<size_t>(1, at(window));
    double sum = 0, best = 0;
    for (size_t i = 0; i < _s.size(); ++i) {
        sum += static_cast<double>(_s[i]) * _s[i];
        if (i >= w) sum -= static_cast<double>(_s[i - w]) * _s[i - w];
        if (i + 1 >= w) best = std::max(best, sum / static_cast<double>(w));
    }
    // A signal shorter than the window is averaged over its own length.
    if (_s.size() < w && !_s.empty()) best = sum / static_cast<double>(_s.size());
    // Rounding in the running sum can leave it slightly negative, which the square root could not
    // take.
    return std::sqrt(std::max(0.0, best));
}

void Signal::highpass(double hz) {
    double rc = 1.0 / (2 * M_PI * hz), dt = 1.0 / _rate, a = rc / (rc + dt);
    double prevIn = 0, prevOut = 0;
    for (auto& v : _s) {
        double out = a * (prevOut + v - prevIn);
        prevIn = v;
        prevOut = out;
        v = static_cast<float>(out);
    }
}

}  // namespace assetgen
