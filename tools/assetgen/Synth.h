#pragma once
// Building blocks for the sound recipes: tones, noises, struck resonant bodies and envelopes.
// Every generator takes its random stream explicitly, so each sound is reproducible alone.

#include <functional>
#include <vector>

#include "Rng.h"
#include "Signal.h"

namespace assetgen {

class Synth {
public:
    using Curve = std::function<double(double t)>;  // a value over time in seconds

    enum class Wave { Sine, Triangle, Square, Saw, Pulse25 };
    enum class Colour { White, Pink, Brown };
    enum class Band { Low, Band, High };

    struct Mode {
        double freq;   // Hz
        double decay;  // seconds for the mode to fall by 1/e
        double amp;
    };

    static constexpr double kTau = 6.283185307179586;

    // A tone whose frequency and amplitude follow curves.
    static Signal tone(int rate, double seconds, const Curve& freq, const Curve& amp, Wave wave = Wave::Sine);
    static Signal noise(int rate, double seconds, Rng& rng, Colour colour = Colour::White);
    // Noise through a state-variable filter whose cutoff follows a curve.
    static Signal filteredNoise(int rate, double seconds, Rng& rng, const Curve& cutoff, double q, Band band,
                                const Curve& amp, Colour colour = Colour::White);
    // Runs a signal through a swept filter.
    static void filter(Signal& s, const Curve& cutoff, double q, Band band);
    // A struck body: damped sinusoids with slightly random phases, plus an optional noise
    // transient of `strike` seconds.
    static Signal modal(int rate, double seconds, const std::vector<Mode>& modes, Rng& rng, double strike = 0.004);
    // Inharmonic metal partials around `base` Hz (bells, clinks, lockers, cages).
    static std::vector<Mode> metalModes(double base, double decay, Rng& rng, int count = 7, double spread = 1.0);
    // A short impulse-like click, coloured by a resonance at `freq`.
    static Signal click(int rate, double freq, double decay, Rng& rng, double q = 4);
    // A stick-slip friction sound (creaks): impulses at a rate following `pulseRate`, through
    // resonances at `formants`.
    static Signal creak(int rate, double seconds, const Curve& pulseRate, const std::vector<double>& formants, Rng& rng,
                        const Curve& amp);
    // A bubble: a sine chirping upward as it decays.
    static Signal bubble(int rate, double freq, double decay, double rise = 0.6);

    // Envelopes.
    static double perc(double t, double attack, double decay);
    static double adsr(double t, double a, double d, double s, double r, double length);
    static double ramp(double t, double t0, double t1, double v0, double v1);
    static double waveAt(Wave w, double phase);
};

}  // namespace assetgen
