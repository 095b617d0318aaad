/*
 * Synthesises sounds sample by sample into Signal buffers, then shapes them with envelopes and a
 * state-variable filter. Richer sounds are built from simpler ones: filteredNoise chains noise,
 * filter and an amplitude curve, while modal, click and creak reuse those pieces. No state
 * outlives a call. Randomness comes only from the caller's Rng, so adding or reordering a draw
 * changes what follows in that stream.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

#include "Svf.h"

namespace assetgen {

double Synth::waveAt(Wave w, double ph) {
    // Phase counts cycles, not radians. Subtracting the floor wraps negatives too: -0.25 becomes
    // 0.75, where a saw gives 0.5.
    ph -= std::floor(ph);
    switch (w) {
        case Wave::Sine: return std::sin(kTau * ph);
        case Wave::Triangle: return ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph;
        case Wave::Square: return ph < 0.5 ? 1 : -1;
        case Wave::Saw: return 2 * ph - 1;
        case Wave::Pulse25: return ph < 0.25 ? 1 : -1;
    }
    return 0;
}

Signal Synth::tone(int rate, double seconds, const Curve& freq, const Curve& amp, Wave wave) {
    Signal s(rate, seconds);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double f = freq(t);
        // Band-limit the edgy waves a little by mixing towards a sine at high pitches.
        double v = waveAt(wave, phase);
        if (wave != Wave::Sine && f > rate / 8.0) v = 0.5 * v + 0.5 * std::sin(kTau * phase);
        s[i] = static_cast<float>(v * amp(t));
        // Accumulating phase, rather than multiplying frequency by time, keeps the wave continuous
        // while the pitch moves.
        phase += f / rate;
        if (phase > 1e6) phase -= std::floor(phase);
    }
    return s;
}

Signal Synth::noise(int rate, double seconds, Rng& rng, Colour colour) {
    Signal s(rate, seconds);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, brown = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double w = rng.uniform(-1, 1);
        double v = w;
        if (colour == Colour::Pink) {
            // Paul Kellet's economy pink filter.
            b0 = 0.99886 * b0 + w * 0.0555179;
            b1 = 0.99332 * b1 + w * 0.0750759;
            b2 = 0.96900 * b2 + w * 0.1538520;
            b3 = 0.86650 * b3 + w * 0.3104856;
            b4 = 0.55000 * b4 + w * 0.5329522;
            b5 = -0.7616 * b5 - w * 0.0168980;
            v = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362) * 0.11;
            // Set after v is summed, so b6 feeds this sample's noise into the next output; moving
            // it up would lose that one-sample delay.
            b6 = w * 0.115926;
        } else if (colour == Colour::Brown) {
            // The division leaks the running sum, which keeps it within -1 to 1 instead of
            // wandering off; the gain below can still take peaks past 1.
            brown = (brown + 0.02 * w) / 1.02;
            v = brown * 3.5;
        }
        s[i] = static_cast<float>(v);
    }
    return s;
}

void Synth::filter(Signal& s, const Curve& cutoff, double q, Band band) {
    Svf f(s.rate());
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / s.rate();
        // Recomputing coefficients needs a tan, so the sweep moves in steps of 16 samples. Sample
        // 0 is included, which sets the filter before its first use.
        if (i % 16 == 0) f.set(cutoff(t), q);
        auto o = f.process(s[i]);
        s[i] = static_cast<float>(band == Band::Low ? o.low : band == Band::Band ? o.band : o.high);
    }
}

Signal Synth::filteredNoise(int rate, double seconds, Rng& rng, const Curve& cutoff, double q, Band band,
                            const Curve& amp, Colour colour) {
    Signal s = noise(rate, seconds, rng, colour);
    filter(s, cutoff, q, band);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(s[i] * amp(static_cast<double>(i) / rate));
    return s;
}

Signal Synth::modal(int rate, double seconds, const std::vector<Mode>& modes, Rng& rng, double strike) {
    Signal s(rate, seconds);
    for (const auto& m : modes) {
        // Skips partials close to or above half the sample rate, which would alias. The skip comes
        // before the phase draw, so a dropped mode uses no random number.
        if (m.freq >= rate * 0.45) continue;
        double phase = rng.uniform(0, kTau);
        double w = kTau * m.freq / rate;
        // Recursive oscillator: cheaper than sin() per sample.
        double c = 2 * std::cos(w);
        // Seeds the two samples before the start, so the first output is exactly sin(phase).
        double y1 = std::sin(phase - w), y2 = std::sin(phase - 2 * w);
        double k = std::exp(-1.0 / (m.decay * rate));
        double env = m.amp;
        for (size_t i = 0; i < s.size(); ++i) {
            double y = c * y1 - y2;
            y2 = y1;
            y1 = y;
            s[i] += static_cast<float>(y * env);
            env *= k;
            // At 1e-5 the mode is 100 dB below full scale, so the rest of the buffer gains nothing
            // from it.
            if (env < 1e-5) break;
        }
    }
    if (strike > 0) {
        Signal n = filteredNoise(rate, strike * 4, rng, [](double) { return 4000.0; }, 0.7, Band::High,
                                 [strike](double t) { return std::exp(-t / strike); });
        s.mix(n, 0, 0.5);
    }
    return s;
}

std::vector<Synth::Mode> Synth::metalModes(double base, double decay, Rng& rng, int count, double spread) {
    // Ratios of a free bar/plate, jittered so no two objects ring the same.
    static const double ratios[] = {1.0, 2.756, 5.404, 8.933, 13.34, 18.64, 24.81, 31.87};
    std::vector<Mode> m;
    for (int i = 0; i < count && i < 8; ++i) {
        // Spread scales each ratio's distance from the fundamental: at 0.5, 2.756 becomes 1.878.
        // The first partial stays at the base, apart from jitter.
        double r = 1 + (ratios[i] - 1) * spread;
        m.push_back({base * r * rng.uniform(0.97, 1.03), decay / (1 + i * 0.6), 1.0 / (1 + i * 0.8)});
    }
    return m;
}

Signal Synth::click(int rate, double freq, double decay, Rng& rng, double q) {
    Signal s = noise(rate, decay * 6, rng);
    // This faster decay shortens the burst before filtering, so the resonance is excited briefly
    // and then rings; the second envelope fades that ringing.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(s[i] * std::exp(-static_cast<double>(i) / rate / (decay * 0.4)));
    filter(s, [freq](double) { return freq; }, q, Band::Band);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(s[i] * std::exp(-static_cast<double>(i) / rate / decay));
    return s;
}

Signal Synth::creak(int rate, double seconds, const Curve& pulseRate, const std::vector<double>& formants, Rng& rng,
                    const Curve& amp) {
    Signal pulses(rate, seconds);
    double phase = 0;
    for (size_t i = 0; i < pulses.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        phase += pulseRate(t) * rng.uniform(0.7, 1.3) / rate;
        if (phase >= 1) {
            // Subtracting 1 instead of clearing keeps the overshoot, so the average pulse rate
            // still follows the curve.
            phase -= 1;
            pulses[i] = static_cast<float>(amp(t) * rng.uniform(0.6, 1.0));
        }
    }
    Signal out(rate, seconds);
    for (size_t k = 0; k < formants.size(); ++k) {
        // Each formant filters its own copy of the pulses, so the resonances run in parallel,
        // weighted 1, 0.67, 0.5 and so on.
        Signal band = pulses;
        double f = formants[k];
        filter(band, [f](double) { return f; }, 12, Band::Band);
        out.mix(band, 0, 1.0 / (1 + k * 0.5));
    }
    return out;
}

Signal Synth::bubble(int rate, double freq, double decay, double rise) {
    Signal s(rate, decay * 6);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double f = freq * (1 + rise * t / decay);
        phase += f / rate;
        // The last factor fades in over half a millisecond. With rise 0.6, a 400 Hz bubble has
        // reached 640 Hz when t equals decay.
        s[i] = static_cast<float>(std::sin(kTau * phase) * std::exp(-t / decay) * std::min(1.0, t * 2000));
    }
    return s;
}

double Synth::perc(double t, double attack, double decay) {
    if (t < 0) return 0;
    // A zero attack never enters this branch, so nothing is divided by zero.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

double Synth::adsr(double t, double a, double d, double s, double r, double length) {
    if (t < 0) return 0;
    double v;
    if (t < a) v = t / a;
    else if (t < a + d) v = 1 - (1 - s) * (t - a) / d;
    else v = s;
    // Release starts at length and scales whatever level the earlier stages give, even if the
    // attack is unfinished.
    if (t > length) v *= std::max(0.0, 1 - (t - length) / r);
    return v;
}

double Synth::ramp(double t, double t0, double t1, double v0, double v1) {
    // With t0 equal to t1 these two tests cover every time, giving a step without a division by
    // zero.
    if (t <= t0) return v0;
    if (t >= t1) return v1;
    return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
}

}  // namespace assetgen
