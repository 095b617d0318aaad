/*
 * Runs each sample through parallel feedback combs, whose sum then passes through allpasses in
 * series to blur the echoes. The delay lines keep their state between calls, so samples must be
 * fed in order.
 */
#include "Reverb.h"

#include <cmath>

namespace assetgen {

Reverb::Reverb(int rate, double size, double damping, int spread) {
    // Comb and allpass lengths (in samples at 44.1 kHz) that are mutually prime enough to
    // avoid metallic ringing.
    static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int allpasses[] = {556, 441, 341, 225};
    double k = rate / 44100.0;
    for (int c : combs) {
        Comb comb;
        // At 48 kHz, 1116 becomes 1214 and then 1215; the extra sample keeps the buffer from being
        // empty.
        comb.buf.assign(static_cast<size_t>((c + spread) * k) + 1, 0.0f);
        _combs.push_back(std::move(comb));
    }
    for (int a : allpasses) {
        Allpass ap;
        ap.buf.assign(static_cast<size_t>((a + spread) * k) + 1, 0.0f);
        _allpasses.push_back(std::move(ap));
    }
    // For size 0 to 1 this gives 0.7 to 0.98; staying below 1 makes the tail die away.
    _feedback = 0.7 + 0.28 * size;
    _damp = 0.05 + 0.6 * damping;
}

double Reverb::process(double x) {
    double in = x * 0.015;
    double out = 0;
    for (auto& c : _combs) {
        double y = c.buf[c.pos];
        c.store = y * (1 - _damp) + c.store * _damp;
        c.buf[c.pos] = static_cast<float>(in + c.store * _feedback);
        if (++c.pos >= c.buf.size()) c.pos = 0;
        out += y;
    }
    for (auto& a : _allpasses) {
        double b = a.buf[a.pos];
        a.buf[a.pos] = static_cast<float>(out + b * 0.5);
        out = b - out;
        if (++a.pos >= a.buf.size()) a.pos = 0;
    }
    return out;
}

Signal Reverb::apply(const Signal& in, double size, double damping, double wet, double tail) {
    Reverb r(in.rate(), size, damping);
    Signal out(in.rate(), in.size() + in.at(tail));
    for (size_t i = 0; i < out.size(); ++i) {
        // Silence after the input lets the delay lines ring out.
        double x = i < in.size() ? in[i] : 0.0;
        out[i] = static_cast<float>(x + r.process(x) * wet);
    }
    return out;
}

}  // namespace assetgen
