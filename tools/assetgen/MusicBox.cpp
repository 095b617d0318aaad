/*
 * Composes stereo tracks from code and queues one job for each. A job seeds a random stream from
 * the file name and runs the track's function, which adds pads, bells, drums and noise into a
 * Stereo buffer and lets master() finish it; the job then encodes the result. Notes add to what
 * the buffer already holds, so a part with its own filter is filtered before the rest goes in. The
 * voices that need chance draw from one Rng in turn, so adding or moving a draw alters what later
 * voices get. Phases are counted in cycles, not radians.
 */
#include "MusicBox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "AudioWriter.h"
#include "Reverb.h"
#include "Rng.h"
#include "Signal.h"
#include "Svf.h"
#include "Synth.h"

namespace assetgen {

namespace {

constexpr int R = MusicBox::kRate;
constexpr double kTau = Synth::kTau;

double midi(double n) { return 440.0 * std::pow(2.0, (n - 69) / 12.0); }

// Band-limited saw (polyBLEP), so pads stay smooth at 44.1 kHz.
double polyBlep(double t, double dt) {
    // t is the phase from 0 to 1 and dt its step per sample. Only samples within one step of the
    // wrap are corrected: the result nears 1 just before it and is -1 just after. Subtracted from
    // the raw saw, 1 - 1 and -1 + 1 both give 0, so the jump becomes a short slope.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Equal-power pan position, -1 (left) to 1 (right), worked out once per note.
struct Pan {
    double l, r;
    // The squares of the two gains sum to 1, so a sound keeps its power wherever it sits; pan 0
    // gives about 0.707 on both sides.
    Pan(double pan) : l(std::cos((pan + 1) * M_PI / 4)), r(std::sin((pan + 1) * M_PI / 4)) {}  // NOLINT: implicit on purpose
};

struct Stereo {
    Signal l, r;
    explicit Stereo(double seconds) : l(R, seconds), r(R, seconds) {}
    void add(size_t i, double v, const Pan& pan) {
        // Voices may run past the end of the track; the samples beyond it are dropped here.
        if (i >= l.size()) return;
        l[i] += static_cast<float>(v * pan.l);
        r[i] += static_cast<float>(v * pan.r);
    }
};

// Sine of a phase in cycles, from a table: the inner loops call it millions of times.
double fastSin(double cycles) {
    // The language builds a static once even when several jobs arrive together. The extra entry,
    // 4097 for 4096 steps, lets table[i + 1] be read at i = 4095.
    static const std::vector<double> table = [] {
        std::vector<double> t(4097);
        for (size_t i = 0; i < t.size(); ++i) t[i] = std::sin(kTau * static_cast<double>(i) / 4096);
        return t;
    }();
    // Truncation instead of floor(): without SSE4.1 floor() is a library call.
    double x = cycles * 4096;
    auto whole = static_cast<int64_t>(x);
    // Truncation rounds towards zero, so a negative phase needs one step down to act as floor().
    // At x = -0.4, whole becomes -1, f is 0.6 and the mask picks entry 4095.
    if (x < static_cast<double>(whole)) --whole;
    double f = x - static_cast<double>(whole);
    auto i = static_cast<size_t>(whole & 4095);
    return table[i] + (table[i + 1] - table[i]) * f;
}

// A slow tape wobble shared by every voice of a track: the music is a little unsteady.
double wobble(double t, double depth) {
    // The weights sum to 1, so a depth of 0.0025 keeps the factor between 0.9975 and 1.0025. It
    // depends on track time alone, so voices with the same depth drift together.
    return 1 + depth * (0.6 * fastSin(0.23 * t) + 0.4 * fastSin(0.071 * t + 0.207));
}

// One pad note: two detuned saws and a sine an octave down, through a drifting low-pass.
void padNote(Stereo& out, Rng& rng, double start, double length, double note, double gain, double cutoff,
             double attack, double release, double wob, Pan pan) {
    double f = midi(note);
    double det = 0.0045;
    // Random starting phases keep the notes of a chord from beginning in step. Each note takes
    // these three draws and two more for the filter's drift, even if it lies past the end.
    double p1 = rng.uniform(), p2 = rng.uniform(), p3 = rng.uniform();
    Svf lp(R);
    double lfoRate = rng.uniform(0.04, 0.1), lfoPhase = rng.uniform(0, 1);
    size_t s0 = static_cast<size_t>(std::max(0.0, start) * R);
    size_t s1 = std::min(out.l.size(), static_cast<size_t>((start + length + release) * R));
    double w = 1, env = 0;
    for (size_t i = s0; i < s1; ++i) {
        // Control rate: envelope, wobble and filter move every 32 samples.
        if (((i - s0) & 31) == 0) {
            // The first sample comes through here, so env and the filter are set before they are
            // used. They then hold for 32 samples, which is 1 ms at 32 kHz.
            double t = static_cast<double>(i) / R;
            env = Synth::adsr(t - start, attack, 1.0, 0.85, release, length);
            w = wobble(t, wob);
            lp.set(cutoff * (1 + 0.35 * fastSin(lfoRate * t + lfoPhase)) * (0.6 + 0.4 * env), 0.9);
        }
        double dt1 = f * (1 + det) * w / R, dt2 = f * (1 - det) * w / R, dt3 = f * 0.5 * w / R;
        p1 += dt1; p2 += dt2; p3 += dt3;
        if (p1 >= 1) p1 -= 1;
        if (p2 >= 1) p2 -= 1;
        if (p3 >= 1) p3 -= 1;
        double saw = (2 * p1 - 1 - polyBlep(p1, dt1)) + (2 * p2 - 1 - polyBlep(p2, dt2));
        double v = saw * 0.5 + fastSin(p3) * 0.6;
        out.add(i, lp.low(v) * env * gain, pan);
    }
}

// A soft FM bell: glass and distant chimes.
void bell(Stereo& out, double start, double note, double gain, double decay, double ratio, Pan pan, double wob) {
    // A modulator at ratio times the note's pitch bends the phase of the carrier. Its index falls
    // four times as fast as the loudness, so the bell starts bright and ends near a plain sine.
    // After four decays the loudness is e^-4, about 0.02, and the note is cut there.
    double f = midi(note);
    size_t s0 = static_cast<size_t>(start * R), n = static_cast<size_t>(decay * 4 * R);
    double pc = 0, pm = 0, w = 1;
    double kEnv = std::exp(-1.0 / (decay * R)), kIndex = std::exp(-1.0 / (decay * 0.25 * R));
    double env = 1, index = 1.6;
    for (size_t k = 0; k < n; ++k) {
        size_t i = s0 + k;
        double t = static_cast<double>(k) / R;
        if ((k & 63) == 0) w = wobble(static_cast<double>(i) / R, wob);
        pm += f * ratio * w / R;
        pc += f * w / R;
        // The index is in radians and fastSin() takes cycles, hence the division by kTau.
        double v = fastSin(pc + index * fastSin(pm) / kTau);
        out.add(i, v * env * std::min(1.0, t * 200) * gain, pan);
        env *= kEnv;
        index *= kIndex;
    }
}

// An electric-piano chord stab (FM at 1:1 with a fast-falling index).
void epiano(Stereo& out, double start, double note, double gain, double length, Pan pan) {
    double f = midi(note);
    // The extra 0.6 s is room for the release, whose time constant is 0.08 s, so almost nothing is
    // left at the cut.
    size_t s0 = static_cast<size_t>(start * R), n = static_cast<size_t>((length + 0.6) * R);
    size_t held = static_cast<size_t>(length * R);
    // Exponentials advanced by multiplication: exp() per sample was most of the cost.
    double kIndex = std::exp(-1.0 / (0.12 * R)), kBody = std::exp(-1.0 / (1.2 * R)), kRelease = std::exp(-1.0 / (0.08 * R));
    double index = 1.2, body = 1, release = 1, pc = 0;
    for (size_t k = 0; k < n; ++k) {
        double t = static_cast<double>(k) / R;
        pc += f / R;
        double v = fastSin(pc + (index + 0.2) * fastSin(pc) / kTau);
        double env = std::min(1.0, t * 300) * body * release;
        out.add(s0 + k, v * env * gain * (1 + 0.15 * fastSin(4.5 * t)), pan);
        index *= kIndex;
        body *= kBody;
        if (k >= held) release *= kRelease;
    }
}

void pluck(Stereo& out, double start, double note, double gain, Pan pan, double detuneCents) {
    // A music-box tine: a sine with a bright, short attack partial.
    double f = midi(note + detuneCents / 100);
    size_t s0 = static_cast<size_t>(start * R), n = static_cast<size_t>(2.5 * R);
    double kA = std::exp(-1.0 / (0.8 * R)), kB = std::exp(-1.0 / (0.08 * R)), a = 1, b = 0.4;
    for (size_t k = 0; k < n; ++k) {
        double t = static_cast<double>(k) / R;
        double v = fastSin(f * t) * a + fastSin(f * 4.02 * t) * b;
        out.add(s0 + k, v * gain * std::min(1.0, t * 400), pan);
        a *= kA;
        b *= kB;
    }
}

void kick(Stereo& out, double start, double gain) {
    const Pan centre(0);
    size_t s0 = static_cast<size_t>(start * R), n = static_cast<size_t>(0.4 * R);
    double ph = 0;
    for (size_t k = 0; k < n; ++k) {
        double t = static_cast<double>(k) / R;
        // The pitch falls from 138 Hz towards 48 Hz. Because it changes, the phase is summed step
        // by step; multiplying the current frequency by t would give a wrong pitch.
        ph += (48 + 90 * std::exp(-t / 0.03)) / R;
        out.add(s0 + k, fastSin(ph) * std::exp(-t / 0.12) * gain, centre);
    }
}

void brush(Stereo& out, Rng& rng, double start, double gain, double length, Pan pan) {
    size_t s0 = static_cast<size_t>(start * R), n = static_cast<size_t>(length * R);
    Svf bp(R);
    bp.set(3500, 0.8);
    for (size_t k = 0; k < n; ++k) {
        double t = static_cast<double>(k) / R;
        // One draw per sample, also for samples that Stereo::add() drops, so a new length or
        // sample rate shifts the random stream for what follows.
        double v = bp.band(rng.uniform(-1, 1));
        out.add(s0 + k, v * gain * Synth::perc(t, 0.01, length * 0.35), pan);
    }
}

void noiseBed(Stereo& out, Rng& rng, double gain, double cutoff) {
    Svf a(R), b(R);
    a.set(cutoff, 0.6);
    b.set(cutoff * 0.8, 0.6);
    double brownL = 0, brownR = 0;
    for (size_t i = 0; i < out.l.size(); ++i) {
        double t = static_cast<double>(i) / R;
        // A leaky sum of white noise, which favours low frequencies; dividing by 1.02 pulls it
        // back towards 0 so it cannot wander off. Separate sums and filters for the two sides make
        // the noise wide.
        brownL = (brownL + 0.02 * rng.uniform(-1, 1)) / 1.02;
        brownR = (brownR + 0.02 * rng.uniform(-1, 1)) / 1.02;
        double swell = 0.7 + 0.3 * fastSin(t / 23.0);
        out.l[i] += static_cast<float>(a.low(brownL * 3.5) * gain * swell);
        out.r[i] += static_cast<float>(b.low(brownR * 3.5) * gain * swell);
    }
}

void drips(Stereo& out, Rng& rng, double gain, double every) {
    // The gaps average "every": 9 gives 4.5 to 13.5 seconds. It must be above 0, or t would stand
    // still.
    for (double t = rng.uniform(2, every); t < out.l.seconds() - 3; t += rng.uniform(every * 0.5, every * 1.5)) {
        double f = rng.uniform(900, 1700), d = rng.uniform(0.02, 0.04);
        Pan pan(rng.uniform(-0.8, 0.8));
        size_t s0 = static_cast<size_t>(t * R), n = static_cast<size_t>(d * 6 * R);
        double ph = 0;
        for (size_t k = 0; k < n; ++k) {
            double tt = static_cast<double>(k) / R;
            ph += f * (1 + 0.8 * tt / d) / R;
            out.add(s0 + k, fastSin(ph) * std::exp(-tt / d) * gain, pan);
        }
    }
}

// The hall's reverb in stereo, a gentle bus compressor, fades, and a peak normalisation.
void master(Stereo& s, double wet, double size, double fadeIn, double fadeOut, double peak) {
    // The order matters: the compressor works on dry sound and reverb together, the fades come
    // after it so that it does not work against them, and the peak is measured last, on what will
    // be encoded.
    Reverb rl(R, size, 0.45, 0), rr(R, size, 0.45, 23);
    for (size_t i = 0; i < s.l.size(); ++i) {
        double l = s.l[i], r = s.r[i];
        double wl = rl.process((l + r) * 0.5 + l * 0.3), wr = rr.process((l + r) * 0.5 + r * 0.3);
        s.l[i] = static_cast<float>(l + wl * wet);
        s.r[i] = static_cast<float>(r + wr * wet);
    }
    s.l.highpass(28);
    s.r.highpass(28);
    // Slow compression evens out chord changes.
    double envl = 0;
    for (size_t i = 0; i < s.l.size(); ++i) {
        double m = std::max(std::abs(s.l[i]), std::abs(s.r[i]));
        envl = m > envl ? envl + (m - envl) * 0.002 : envl + (m - envl) * 0.00005;
        // Below 0.5 nothing changes; at envl = 1 the gain is 0.5 to the power 0.6, about 0.66.
        // Both sides share it, which keeps the stereo picture still.
        double g = envl > 0.5 ? 0.5 / envl : 1.0;
        g = std::pow(g, 0.6);
        s.l[i] = static_cast<float>(s.l[i] * g);
        s.r[i] = static_cast<float>(s.r[i] * g);
    }
    s.l.fadeIn(fadeIn);
    s.r.fadeIn(fadeIn);
    s.l.fadeOut(fadeOut);
    s.r.fadeOut(fadeOut);
    double p = std::max(s.l.peak(), s.r.peak());
    // A silent track has no peak to divide by.
    if (p > 0) {
        s.l.gain(peak / p);
        s.r.gain(peak / p);
    }
}

using Chord = std::vector<int>;

void pads(Stereo& out, Rng& rng, const std::vector<Chord>& chords, double bar, double total, double gain, double cutoff, double wob) {
    size_t k = 0;
    for (double t = 0; t < total - 2; t += bar, ++k) {
        // Cycles through the list, which must not be empty.
        const Chord& c = chords[k % chords.size()];
        for (size_t i = 0; i < c.size(); ++i) {
            // Spreads the chord from -0.6 to 0.6 in list order. A single note divides by 1 instead
            // of 0 and lands at -0.6.
            double pan = (static_cast<double>(i) / std::max<size_t>(1, c.size() - 1) - 0.5) * 1.2;
            // Dividing by the root of the note count keeps chords of different sizes about equally
            // loud: 0.5 over six notes is 0.2 each. The release of 0.3 bars runs into the next
            // chord.
            padNote(out, rng, t, bar, c[i], gain / std::sqrt(static_cast<double>(c.size())), cutoff, bar * 0.25, bar * 0.3, wob, pan);
        }
    }
}

Stereo liminal1(Rng& rng, double L) {
    Stereo s(L);
    std::vector<Chord> chords = {{50, 57, 62, 65, 69, 76}, {46, 53, 58, 62, 65, 69}, {43, 50, 55, 58, 62, 69}, {45, 52, 57, 62, 64, 67}};
    pads(s, rng, chords, 12, L, 0.5, 1400, 0.0025);
    // Sparse glass bells from the chord, now and then a note that does not belong.
    double t = 3;
    size_t k = 0;
    while (t < L - 6) {
        // 12 is the bar length given to pads(), so the bell picks from the chord now sounding;
        // change both together.
        const Chord& c = chords[static_cast<size_t>(t / 12) % chords.size()];
        int note = c[static_cast<size_t>(rng.range(2, static_cast<int>(c.size()) - 1))] + 12;
        if (++k % 9 == 0) note += 6;
        bell(s, t, note, 0.09, 2.8, 3.5, rng.uniform(-0.7, 0.7), 0.0025);
        t += rng.uniform(2.2, 5.5);
    }
    noiseBed(s, rng, 0.05, 500);
    drips(s, rng, 0.03, 9);
    master(s, 1.1, 0.85, 4, 6, 0.7);
    return s;
}

Stereo liminal2(Rng& rng, double L) {
    Stereo s(L);
    std::vector<Chord> chords = {{41, 53, 57, 60, 64, 71}, {39, 51, 55, 58, 62, 69}};
    pads(s, rng, chords, 14, L, 0.45, 1000, 0.004);
    // A music box somewhere down the corridor, playing slightly out of tune.
    const int tune[] = {72, 76, 79, 78, 74, 71, 72, 69, 67, 71, 74, 72};
    for (double t = 8, drift = 0; t < L - 10; t += 1.4, drift += 0.6) {
        int note = tune[static_cast<size_t>((t - 8) / 1.4) % 12];
        // The detuning follows a slow sine: 0 at the first note, 30 cents about 26 notes later,
        // then easing back.
        pluck(s, t, note, 0.06, 0.5, std::sin(drift * 0.1) * 30);
    }
    Stereo far(L);
    // Moves the pads and the music box into far, filters them and moves them back. Bells, noise
    // and drips are added afterwards and so keep their highs, which makes them seem closer.
    std::swap(far, s);
    Synth::filter(far.l, [](double) { return 1800.0; }, 0.7, Synth::Band::Low);
    Synth::filter(far.r, [](double) { return 1800.0; }, 0.7, Synth::Band::Low);
    s = std::move(far);
    for (double t = 5; t < L - 6; t += rng.uniform(5, 9))
        bell(s, t, chords[static_cast<size_t>(t / 14) % 2][static_cast<size_t>(rng.range(3, 5))] + 12, 0.06, 3.5, 2.0, rng.uniform(-0.6, 0.6), 0.004);
    noiseBed(s, rng, 0.06, 420);
    drips(s, rng, 0.035, 7);
    master(s, 1.3, 0.9, 5, 7, 0.68);
    return s;
}

Stereo liminal3(Rng& rng, double L) {
    // Muzak from an aerobics room behind the wall, and the hall's own drone in front of it.
    Stereo wall(L);
    const double beat = 60.0 / 84;
    std::vector<Chord> prog = {{60, 64, 67, 71}, {57, 60, 64, 67}, {62, 65, 69, 72}, {55, 59, 62, 65}};
    const int bass[][2] = {{36, 43}, {33, 40}, {38, 45}, {31, 38}};
    size_t bar = 0;
    for (double t = 2; t < L - 4; t += 4 * beat, ++bar) {
        const Chord& c = prog[bar % 4];
        for (int b = 0; b < 4; ++b) {
            double bt = t + b * beat;
            if (b == 0 || b == 2) kick(wall, bt, 0.5);
            if (b == 1 || b == 3) {
                brush(wall, rng, bt, 0.12, 0.25, 0.2);
                for (int n : c) epiano(wall, bt + rng.uniform(0, 0.01), n, 0.06, beat * 0.8, rng.uniform(-0.3, 0.3));
            }
            epiano(wall, bt, bass[bar % 4][b % 2], 0.16, beat * 0.9, 0);
            brush(wall, rng, bt + beat / 2, 0.04, 0.1, -0.3);
        }
    }
    // Heard through a wall: only the lows pass, except when a door swings open for a while.
    double open0 = L * 0.45, open1 = open0 + 10;
    auto cutoff = [=](double t) {
        // o is how far the door stands open. In a track of 84 seconds it starts to open at 37.8,
        // is fully open 1.5 s later, starts to close at 47.8 and is shut at 49.8. Half open, the
        // cutoff is 1820 Hz.
        double o = t < open0 ? 0 : t < open0 + 1.5 ? (t - open0) / 1.5 : t < open1 ? 1 : t < open1 + 2 ? 1 - (t - open1) / 2 : 0;
        return 520 + 2600 * o;
    };
    Synth::filter(wall.l, cutoff, 0.8, Synth::Band::Low);
    Synth::filter(wall.r, cutoff, 0.8, Synth::Band::Low);
    // The drone and noise go into a fresh buffer after the wall is filtered, so the door does not
    // touch them.
    Stereo s(L);
    s.l.mix(wall.l, 0, 0.8);
    s.r.mix(wall.r, 0, 0.8);
    pads(s, rng, {{36, 43, 55}, {33, 40, 52}}, 16, L, 0.3, 500, 0.002);
    noiseBed(s, rng, 0.07, 380);
    master(s, 0.9, 0.8, 4, 6, 0.68);
    return s;
}

Stereo credits(Rng& rng, double L) {
    Stereo s(L);
    std::vector<Chord> chords = {{41, 53, 57, 60, 64, 67}, {40, 52, 55, 60, 67}, {38, 50, 57, 60, 65}, {34, 50, 53, 57, 62}};
    // Stops the cycle early for the closing chord: at 72 seconds the last bar starts at 56 and the
    // closing chord at 62, and its 6 s hold and 4 s release end with the track.
    pads(s, rng, chords, 8, L - 8, 0.45, 1800, 0.0015);
    // The closing chord rings out.
    for (int n : {41, 53, 57, 60, 64, 69}) padNote(s, rng, L - 10, 6, n, 0.18, 1600, 3, 4, 0.0015, 0);
    // A simple tune in F, in two phrases, played on a soft bell.
    const int phrase[][8] = {{69, 72, 74, 72, 69, 67, 65, 67}, {69, 72, 77, 76, 74, 72, 69, 72}};
    for (int rep = 0; rep < 4; ++rep) {
        double t0 = 8 + rep * 16.0;
        // With 72 seconds the limit is 52, so phrases start at 8, 24 and 40 and the fourth, at 56,
        // is left out.
        if (t0 > L - 20) break;
        for (int i = 0; i < 8; ++i) bell(s, t0 + i * 2.0, phrase[rep % 2][i], 0.13, 1.8, 1.0, 0.15, 0.0015);
    }
    // These bells fall on odd seconds, between the tune's notes on even ones.
    for (double t = 4; t < L - 8; t += 2) bell(s, t + 1, chords[static_cast<size_t>(t / 8) % 4].back() + 12, 0.03, 2.2, 3.0, -0.5, 0.0015);
    noiseBed(s, rng, 0.03, 500);
    master(s, 1.0, 0.8, 3, 8, 0.75);
    return s;
}

}  // namespace

const std::vector<MusicBox::Track>& MusicBox::tracks() {
    static const std::vector<Track> list = {
        {"liminal-1.ogg", 78, "slow pads in D minor, glass bells, a wrong note now and then"},
        {"liminal-2.ogg", 70, "two floating chords and a music box down the corridor, drifting out of tune"},
        {"liminal-3.ogg", 84, "muffled aerobics-room music behind a wall that once swings open, over the hall's drone"},
        {"credits.mp3", 72, "warm pads in F with a simple bell tune, resolving"},
    };
    return list;
}

void MusicBox::schedule(JobPool& pool, OutputTree& out) {
    for (const auto& tr : tracks()) {
        // The job runs later, inside runAll(): out is held by reference and must live until then,
        // while tr is a copy. The weight of 1000 ranks music far above jobs with the default of 1.
        pool.add("game/audio/music/" + tr.file, [&out, tr]() {
            Rng rng = Rng::forName(tr.file);
            // The file name picks the composition, and a name not listed here gets credits(), so a
            // new track needs a branch as well as an entry in tracks().
            Stereo s = tr.file == "liminal-1.ogg"   ? liminal1(rng, tr.seconds)
                       : tr.file == "liminal-2.ogg" ? liminal2(rng, tr.seconds)
                       : tr.file == "liminal-3.ogg" ? liminal3(rng, tr.seconds)
                                                    : credits(rng, tr.seconds);
            bool mp3 = tr.file.size() > 4 && tr.file.substr(tr.file.size() - 4) == ".mp3";
            std::string stem = tr.file.substr(0, tr.file.rfind('.'));
            out.write("game/audio/music/" + tr.file, mp3 ? AudioWriter::mp3(s.l, s.r, 112) : AudioWriter::ogg(s.l, s.r, 0.15, stem));
        }, 1000);
    }
}

}  // namespace assetgen
