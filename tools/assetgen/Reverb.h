#pragma once
// A small comb-and-allpass reverb. The building is all tile and water, so most sounds get a
// touch of the same room: it is what makes them sound like one place.

#include <vector>

#include "Signal.h"

namespace assetgen {

class Reverb {
public:
    // size 0..1 (room length), damping 0..1 (high-frequency loss), spread offsets the comb
    // lengths (use a different spread for the right channel of stereo music).
    Reverb(int rate, double size, double damping, int spread = 0);
    double process(double x);
    // Returns dry + wet over the signal, extended by `tail` seconds.
    static Signal apply(const Signal& in, double size, double damping, double wet, double tail);

private:
    struct Comb {
        std::vector<float> buf;
        size_t pos = 0;
        double store = 0;
    };
    struct Allpass {
        std::vector<float> buf;
        size_t pos = 0;
    };
    std::vector<Comb> _combs;
    std::vector<Allpass> _allpasses;
    double _feedback, _damp;
};

}  // namespace assetgen
