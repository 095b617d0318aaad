/*
 * Builds each sound by laying short synthesised parts over each other at offsets in seconds, in
 * most cases followed by a reverb. The helpers at the top make the ingredients, the recipes
 * combine them, and the table at the end ties each recipe to an id, an output path and a loudness
 * level. Gains inside a recipe set the balance between its parts, since the final loudness is set
 * from the table's level. Random draws come from the one generator passed in, so adding or moving
 * a draw changes the later parts of the same sound.
 */
#include "SoundRecipes.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Reverb.h"
#include "Svf.h"
#include "Synth.h"

namespace assetgen {

namespace {

// All parts are made at this one rate, because mixing adds samples without converting rates.
constexpr int R = SoundRecipes::kRate;
using W = Synth::Wave;
using B = Synth::Band;
using C = Synth::Colour;
constexpr double kTau = Synth::kTau;

// Note 69 gives 440 Hz and 81 gives 880. Fractions work too, which the detuned and sliding notes
// below rely on.
double midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A tone sweeping exponentially from f0 to f1 with a percussive envelope.
Signal blip(double seconds, double f0, double f1, double attack, double decay, W wave = W::Sine) {
    // Both frequencies must be above zero. A sweep from 880 to 430 passes about 615 Hz halfway,
    // the geometric mean, so the pitch falls evenly to the ear; equal values give a steady tone.
    return Synth::tone(R, seconds, [=](double t) { return f0 * std::pow(f1 / f0, std::min(1.0, t / seconds)); },
                       [=](double t) { return Synth::perc(t, attack, decay); }, wave);
}

// A held tone with short attack and release.
Signal held(double seconds, double f, W wave = W::Sine, double attack = 0.004, double release = 0.02) {
    // The buffer is longer than the hold by the release time, so held(0.11, 1000) lasts 0.13 s.
    // Recipes that space such tones must count the release too.
    return Synth::tone(R, seconds + release, [=](double) { return f; },
                       [=](double t) { return Synth::adsr(t, attack, 0.01, 0.9, release, seconds); }, wave);
}

// A low thump whose pitch drops as it dies: doors, drops, bodies.
Signal thump(double f, double decay) {
    // The pitch starts at 1.8 times f and settles towards f, for example from 162 to 90 Hz. The
    // length follows the decay: 0.06 gives 0.36 s.
    return Synth::tone(R, decay * 6, [=](double t) { return f * (1 + 0.8 * std::exp(-t / (decay * 0.3))); },
                       [=](double t) { return Synth::perc(t, 0.002, decay); });
}

// Takes the signal by value, so the caller's own signal stays unfiltered.
Signal lowpassed(Signal s, double hz, double q = 0.7) {
    Synth::filter(s, [hz](double) { return hz; }, q, B::Low);
    return s;
}


// Noise burst with an exponential decay through a band.
Signal burst(Rng& rng, double seconds, double hz, double q, double decay, B band = B::Band, C colour = C::White) {
    // The 1 ms attack makes the noise start almost at once; `decay` shapes the sound and `seconds`
    // merely limits the buffer.
    return Synth::filteredNoise(R, seconds, rng, [hz](double) { return hz; }, q, band,
                                [decay](double t) { return Synth::perc(t, 0.001, decay); }, colour);
}

Signal metal(Rng& rng, double base, double decay, int modes = 7, double spread = 1.0, double strike = 0.003) {
    // Five decay times let the ringing die before the buffer ends: 0.02 gives 0.15 s. The 3 s cap
    // starts to matter at a decay of 0.59.
    double dur = std::min(3.0, decay * 5 + 0.05);
    return Synth::modal(R, dur, Synth::metalModes(base, decay, rng, modes, spread), rng, strike);
}

// The building's acoustics: tiled rooms with water, a bright short-to-medium tail.
Signal room(const Signal& s, double wet = 0.8, double size = 0.55, double tail = 0.6) {
    // The tail makes the result longer than the input, so a sound that needs an exact length must
    // not pass through here.
    return Reverb::apply(s, size, 0.3, wet, tail);
}
// A size of 0.88 raises the reverb's feedback to about 0.95, against about 0.85 in room, so the
// echoes need the longer 1.6 s tail.
Signal hall(const Signal& s, double wet = 1.2) { return Reverb::apply(s, 0.88, 0.25, wet, 1.6); }

// Telephone line: 300 to 3400 Hz.
Signal telephone(Signal s) {
    // The two filters run one after the other, which leaves just the band between them.
    Synth::filter(s, [](double) { return 300.0; }, 0.7, B::High);
    Synth::filter(s, [](double) { return 3400.0; }, 0.7, B::Low);
    return s;
}

Signal grains(Rng& rng, double seconds, double density, double lo, double hi, const Synth::Curve& env) {
    Signal out(R, seconds);
    // The random factor averages 1, so `density` is the mean number of grains per second: 900
    // gives steps of about 0.2 to 2 ms. The density must be above zero for the loop to advance.
    for (double t = 0; t < seconds; t += rng.uniform(0.2, 1.8) / density) {
        double a = env(t);
        // Near-silent grains are skipped before anything is synthesised, so they draw no random
        // numbers beyond the time step.
        if (a <= 0.001) continue;
        Signal g = Synth::click(R, rng.uniform(lo, hi), rng.uniform(0.0008, 0.003), rng, 2);
        out.mix(g, t, a * rng.uniform(0.4, 1.0));
    }
    return out;
}

// ---- interface ---------------------------------------------------------------------------

Signal goBack(Rng& rng) {
    Signal s = blip(0.22, 880, 430, 0.006, 0.06);
    // The quieter layer runs an octave above the first, from 1760 to 860 Hz, and decays twice as
    // fast, so it brightens the start alone.
    s.mix(blip(0.2, 1760, 860, 0.006, 0.03), 0, 0.2);
    s.mix(Synth::click(R, 1800, 0.004, rng), 0, 0.3);
    return room(s, 0.4);
}

Signal pressButton(Rng& rng) {
    Signal s = Synth::click(R, 2600, 0.005, rng, 3);
    s.mix(blip(0.05, 1900, 1700, 0.001, 0.012), 0, 0.5);
    s.mix(thump(320, 0.012), 0, 0.5);
    // A smaller room and a 0.3 s tail keep the click short enough for quick presses.
    return room(s, 0.3, 0.4, 0.3);
}

Signal takePhoto(Rng& rng) {
    Signal s(R, 0.7);
    // Two pairs of click and metal, 85 ms apart, make the shutter; the second pair is a little
    // lower and softer than the first.
    s.mix(Synth::click(R, 3200, 0.004, rng, 3), 0, 1);
    s.mix(metal(rng, 1250, 0.02, 4, 0.6), 0.006, 0.5);
    s.mix(burst(rng, 0.08, 5000, 0.8, 0.02, B::High), 0.01, 0.35);
    s.mix(Synth::click(R, 2400, 0.005, rng, 3), 0.085, 0.9);
    s.mix(metal(rng, 980, 0.02, 4, 0.6), 0.09, 0.45);
    // Film advance: a quick ratchet.
    for (int i = 0; i < 9; ++i) s.mix(Synth::click(R, 3800, 0.0015, rng, 5), 0.2 + i * 0.028, 0.35 - i * 0.02);
    // The whirr spans the ratchet, whose nine clicks run from 0.2 to 0.424 s. The min holds the
    // sine at its end point, since past 0.28 s it would turn negative and the noise would swell
    // again.
    s.mix(Synth::filteredNoise(R, 0.3, rng, [](double) { return 1800.0; }, 1.5, B::Band,
                               [](double t) { return 0.15 * std::sin(M_PI * std::min(1.0, t / 0.28)); }),
          0.19, 1);
    return room(s, 0.35);
}

Signal pickupItem(Rng& rng) {
    auto bell = [&](double f) {
        // Each overtone is weaker and dies sooner than the one below it. The multiples 3.01 and
        // 4.2 are slightly off whole numbers, which gives the tone a metallic edge.
        std::vector<Synth::Mode> m = {{f, 0.35, 1}, {f * 2.0, 0.2, 0.35}, {f * 3.01, 0.1, 0.15}, {f * 4.2, 0.06, 0.08}};
        return Synth::modal(R, 0.9, m, rng, 0);
    };
    // Notes 88 and 95, about 1319 and 1976 Hz, lie a fifth apart. The second enters after 75 ms
    // while the first still rings.
    Signal s = bell(midi(88));
    s.mix(bell(midi(95)), 0.075, 0.8);
    s.mix(burst(rng, 0.3, 7000, 0.7, 0.08, B::High), 0.05, 0.05);
    return room(s, 0.6);
}

Signal zip(Rng& rng, double seconds, double f0, double f1, bool down) {
    Signal teeth(R, seconds);
    // Teeth pass at 110 to 150 per second, so a 0.2 s zip has roughly 26 clicks. The random
    // spacing keeps them from fusing into a steady tone.
    for (double t = 0; t < seconds; t += 1.0 / rng.uniform(110, 150))
        teeth.mix(Synth::click(R, f0 + (f1 - f0) * t / seconds, 0.0015, rng, 3), t,
                  std::sin(M_PI * t / seconds) * rng.uniform(0.5, 1));
    Signal swish = Synth::filteredNoise(R, seconds, rng, [=](double t) { return f0 + (f1 - f0) * t / seconds; }, 1.2, B::Band,
                                        [=](double t) { return 0.5 * std::sin(M_PI * t / seconds); });
    teeth.mix(swish);
    // The closing zip ends on a thump placed 20 ms before the end, where the teeth have nearly
    // faded out.
    if (down) teeth.mix(thump(130, 0.04), seconds - 0.02, 0.8);
    return teeth;
}

Signal inventoryOpen(Rng& rng) { return room(zip(rng, 0.2, 900, 2600, false), 0.3); }
// Swapping the two frequencies makes the pitch fall instead of rise.
Signal inventoryClose(Rng& rng) { return room(zip(rng, 0.16, 2600, 900, true), 0.3); }

Signal backgroundHum(Rng& rng) {
    // An exact 8 s loop: every periodic part fits the loop a whole number of times, and the
    // noise is cross-faded from the end into the start.
    const double L = 8.0, X = 1.0;
    // Two periods, filtered, of which the second is kept: the filter has settled by then, so
    // the loop's end runs straight into its start.
    Signal s(R, 2 * L);
    // At 50 Hz the wave makes 400 whole turns in 8 s, and the slowest wobble makes one. A new
    // partial must also have a frequency that is a multiple of 1/8 Hz, or the loop will click.
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / R;
        double wob = 1 + 0.08 * std::sin(kTau * t / L) + 0.05 * std::sin(kTau * 3 * t / L + 1);
        double v = 0.35 * std::sin(kTau * 50 * t) + 0.5 * std::sin(kTau * 100 * t + 0.3) * wob +
                   0.22 * std::sin(kTau * 150 * t + 1.1) + 0.18 * std::sin(kTau * 200 * t + 0.7) * wob +
                   0.08 * std::sin(kTau * 250 * t) + 0.05 * std::sin(kTau * 300 * t + 2);
        // The tubes' buzz: a clipped 100 Hz wave, heard through its upper harmonics.
        double buzz = std::clamp(3 * std::sin(kTau * 100 * t), -1.0, 1.0) * 0.05 * (1 + 0.5 * std::sin(kTau * 2 * t / L));
        s[i] = static_cast<float>(v * 0.5 + buzz);
    }
    Synth::filter(s, [](double) { return 2400.0; }, 0.6, B::Low);
    s.samples().erase(s.samples().begin(), s.samples().begin() + static_cast<long>(s.at(L)));
    // Noise never repeats, so it is made 1 s longer than the loop to leave material for the
    // cross-fade.
    Signal air = Synth::noise(R, L + X, rng, C::Brown);
    Synth::filter(air, [](double) { return 380.0; }, 0.6, B::Low);
    Signal hiss = Synth::noise(R, L + X, rng, C::Pink);
    Synth::filter(hiss, [](double) { return 3000.0; }, 0.5, B::Band);
    air.mix(hiss, 0, 0.05);
    // Water lapping somewhere: slow swells of low noise.
    Signal lap = Synth::filteredNoise(R, L + X, rng, [](double t) { return 420 + 180 * std::sin(kTau * t / 2.0); }, 2.5, B::Band,
                                      [](double t) { return 0.25 * (0.5 + 0.5 * std::sin(kTau * t / 4.0 + 0.5)); });
    air.mix(lap, 0, 1);
    // The noise must hold at least n + x samples, since the fade reads x samples beyond the loop's
    // end.
    size_t n = s.size(), x = air.at(X);
    for (size_t i = 0; i < x; ++i) {
        double k = static_cast<double>(i) / x;
        // At i = 0 the result is purely air[n], the sample that follows the loop's last one, so
        // the wrap is continuous. The weight then moves to the noise's own start over 1 s.
        air[i] = static_cast<float>(air[i] * k + air[n + i] * (1 - k));
    }
    for (size_t i = 0; i < n; ++i) s[i] += static_cast<float>(air[i] * 0.9);
    // Returned without reverb, whose tail would lengthen the loop.
    return s;
}

// ---- generic ---------------------------------------------------------------------------------

Signal beep(Rng&) {
    Signal s = held(0.11, 1000);
    // A faint third harmonic at 3000 Hz keeps the beep from sounding like a bare sine.
    s.mix(held(0.11, 3000), 0, 0.08);
    return room(s, 0.3);
}

Signal buttonOut(Rng& rng) {
    Signal s = Synth::click(R, 3000, 0.003, rng, 3);
    // The lower, longer click follows by 2 ms, too close to be heard apart, so the two merge into
    // one press with more body.
    s.mix(Synth::click(R, 900, 0.012, rng, 6), 0.002, 0.8);
    s.mix(thump(210, 0.01), 0, 0.4);
    return room(s, 0.3, 0.45, 0.3);
}

Signal keypadClear(Rng&) {
    Signal s(R, 0.3);
    double f[] = {1200, 900, 600};
    // Each tone lasts 75 ms with its release and starts 80 ms after the previous one, so they stay
    // separate by 5 ms.
    for (int i = 0; i < 3; ++i) s.mix(held(0.055, f[i], W::Triangle), i * 0.08, 1);
    return room(s, 0.3);
}

Signal accessDenied(Rng&) {
    Signal s(R, 0.6);
    for (int i = 0; i < 2; ++i) {
        Signal a = held(0.2, 180, W::Square, 0.005, 0.03);
        // The tones at 180 and 191 Hz beat against each other 11 times a second, which makes the
        // buzz rough.
        a.mix(held(0.2, 191, W::Square, 0.005, 0.03), 0, 0.7);
        // Each buzz lasts 0.23 s and the next starts at 0.28 s, leaving a short gap. The lowpass
        // softens the square waves' hard edges.
        s.mix(lowpassed(a, 1800), i * 0.28, 1);
    }
    return room(s, 0.3);
}

Signal accessGranted(Rng&) {
    Signal s = blip(0.2, 880, 880, 0.004, 0.09, W::Triangle);
    // The second tone is a fifth above the first, 1320 against 880 Hz, and enters while the first
    // is still fading.
    s.mix(blip(0.45, 1320, 1320, 0.004, 0.18, W::Triangle), 0.12, 1);
    return room(lowpassed(s, 5000), 0.4);
}

Signal doorUnlock(Rng& rng) {
    Signal s(R, 0.5);
    s.mix(Synth::click(R, 2300, 0.004, rng, 4), 0, 0.7);
    // The band's centre falls from 1600 to 1120 Hz over the slide. At this slope it would reach
    // zero at 0.4 s, so a much longer slide needs a gentler one.
    s.mix(Synth::filteredNoise(R, 0.12, rng, [](double t) { return 1600 - 4000 * t; }, 3, B::Band,
                               [](double t) { return 0.5 * std::sin(M_PI * t / 0.12); }),
          0.04, 1);
    // The clunk at 0.16 s falls exactly where the slide ends, 0.04 + 0.12 s.
    s.mix(metal(rng, 330, 0.05, 5, 0.7), 0.16, 0.8);
    s.mix(thump(110, 0.05), 0.16, 1);
    return room(s, 0.6);
}

Signal doorOpen(Rng& rng) {
    Signal s(R, 1.4);
    s.mix(metal(rng, 700, 0.03, 5, 0.6), 0, 0.6);
    s.mix(Synth::click(R, 1500, 0.006, rng, 4), 0.05, 0.6);
    // The creak speeds up from 30 to 100 and slows to 30 again by 0.6 s. The min then holds it at
    // 30, where the sine alone would go negative and slow it further.
    s.mix(Synth::creak(R, 0.85, [](double t) { return 30 + 70 * std::sin(M_PI * std::min(1.0, t / 0.6)); }, {650, 1300, 2100},
                       rng, [](double t) { return std::sin(M_PI * t / 0.85); }),
          0.1, 1.6);
    // The rising cutoff, 300 to 1000 Hz in 1 s, lets more air noise through as the door swings.
    s.mix(Synth::filteredNoise(R, 1.0, rng, [](double t) { return 300 + 700 * t; }, 0.7, B::Low,
                               [](double t) { return 0.35 * std::sin(M_PI * t); }, C::Pink),
          0.1, 1);
    return room(s, 0.8);
}

Signal doorLocked(Rng& rng) {
    Signal s(R, 0.6);
    // The uneven gaps of 90 and 110 ms keep the rattle from sounding mechanical. Each knock is
    // softer than the last, and its metal part 30 Hz higher.
    double times[] = {0, 0.09, 0.2};
    for (int i = 0; i < 3; ++i) {
        s.mix(metal(rng, 480 + i * 30, 0.03, 5, 0.7), times[i], 1.0 - i * 0.25);
        s.mix(thump(90, 0.04), times[i], 0.9 - i * 0.2);
    }
    return room(s, 0.6);
}

Signal coinDrop(Rng& rng) {
    Signal s(R, 1.2);
    s.mix(metal(rng, 3200, 0.15, 6, 0.8), 0, 0.8);
    // Each bounce comes sooner and softer: the gaps run 0.12, 0.082, 0.055 s and so on. After
    // seven bounces t is about 0.51 s, where the rolling noise starts, and the final thump follows
    // at 0.76 s.
    double t = 0.16, gap = 0.12, a = 0.7;
    for (int i = 0; i < 7; ++i) {
        s.mix(metal(rng, 2900 + rng.uniform(-200, 300), 0.06, 5, 0.8), t, a);
        t += gap;
        gap *= 0.68;
        a *= 0.75;
    }
    s.mix(Synth::filteredNoise(R, 0.25, rng, [](double) { return 4200.0; }, 4, B::Band,
                               [](double t2) { return 0.12 * (1 - t2 / 0.25) * (0.6 + 0.4 * std::sin(kTau * 28 * t2)); }),
          t, 1);
    s.mix(thump(160, 0.03), t + 0.25, 0.5);
    return room(s, 0.5);
}

Signal metalClink(Rng& rng) { return room(metal(rng, 1850, 0.25, 7, 0.9), 0.5); }

Signal metalPlace(Rng& rng) {
    Signal s = metal(rng, 420, 0.12, 6, 0.8, 0.006);
    s.mix(thump(150, 0.04), 0, 1);
    // A faint second contact after 60 ms makes the object seem to settle.
    s.mix(metal(rng, 1300, 0.06, 5, 0.8), 0.06, 0.25);
    return room(s, 0.6);
}

Signal paper(Rng& rng) {
    Signal s(R, 0.7);
    // Together with the lengths below, each rustle ends no later than the next begins: 0 to 0.12,
    // 0.13 to 0.29 and 0.29 to 0.51 s. Both arrays must be changed together.
    double starts[] = {0, 0.13, 0.29};
    double lens[] = {0.12, 0.16, 0.22};
    for (int i = 0; i < 3; ++i) {
        double len = lens[i];
        // Dense grains give the crackle, and the noise below uses the same hump so that both swell
        // together.
        s.mix(grains(rng, len, 900, 2200, 6500, [len](double t) { return std::sin(M_PI * t / len); }), starts[i], 0.6);
        s.mix(Synth::filteredNoise(R, len, rng, [](double) { return 3500.0; }, 0.8, B::Band,
                                   [len](double t) { return 0.2 * std::sin(M_PI * t / len); }),
              starts[i], 1);
    }
    return room(s, 0.3);
}

Signal dialClick(Rng& rng) {
    Signal s = Synth::click(R, 3500, 0.002, rng, 3);
    s.mix(Synth::click(R, 1200, 0.006, rng, 5), 0.001, 0.6);
    // The short tail keeps clicks distinct when the dial is turned quickly.
    return room(s, 0.3, 0.4, 0.25);
}

Signal laser(Rng& rng, bool up) {
    double len = up ? 0.8 : 0.7;
    Signal sweep = Synth::tone(R, len, [=](double t) {
        // Going up, the pitch climbs from 120 to 900 Hz in 0.25 s and then holds with a slight 30
        // Hz wobble. Going down, it falls from 900 to 60 Hz in 0.5 s.
        return up ? 120 * std::pow(900.0 / 120, std::min(1.0, t / 0.25)) * (1 + 0.01 * std::sin(kTau * 30 * t))
                  : 900 * std::pow(60.0 / 900, std::min(1.0, t / 0.5));
    }, [=](double t) {
        return up ? Synth::adsr(t, 0.01, 0.3, 0.4, 0.3, 0.45) * (0.8 + 0.2 * std::sin(kTau * 30 * t))
                  : Synth::adsr(t, 0.005, 0.1, 0.8, 0.15, 0.5);
    }, W::Saw);
    // The filter runs before the crackle is mixed in, because the grains lie at 3000 to 8000 Hz
    // and would be mostly removed.
    Synth::filter(sweep, [](double) { return 2500.0; }, 1.5, B::Low);
    sweep.mix(grains(rng, len * 0.6, 300, 3000, 8000, [](double t) { return std::exp(-t * 6); }), 0, 0.3);
    if (!up) sweep.mix(Synth::click(R, 1800, 0.004, rng), 0.62, 0.5);
    return room(sweep, 0.4);
}

Signal keyInsertSound(Rng& rng, double len, double pins) {
    Signal s(R, len + 0.2);
    s.mix(Synth::filteredNoise(R, len, rng, [](double) { return 2800.0; }, 2.5, B::Band,
                               [len](double t) { return 0.35 * std::sin(M_PI * t / len); }),
          0, 1);
    // The clicks spread over the slide from 15% to below 90% of its length and rise by 120 Hz
    // each. With 0.25 s and 4 pins they fall at about 0.038, 0.084, 0.131 and 0.178 s.
    for (int i = 0; i < pins; ++i) s.mix(Synth::click(R, 2600 + i * 120, 0.0025, rng, 5), len * (0.15 + 0.75 * i / pins), 0.6);
    // The key hits its stop exactly when the slide ends.
    s.mix(metal(rng, 1500, 0.03, 4, 0.7), len, 0.6);
    return room(s, 0.4);
}

// ---- intro -------------------------------------------------------------------------------

// Engine firings: each a low resonant pop; `rate` firings per second.
Signal engineRun(Rng& rng, double seconds, const Synth::Curve& rate, const Synth::Curve& amp, double misfire = 0.0) {
    Signal s(R, seconds + 0.3);
    double t = 0;
    while (t < seconds) {
        double a = amp(t);
        // A misfire leaves out the pop, but time still advances below, so the rhythm keeps its
        // place. A chance of 0 never misfires.
        if (!rng.chance(misfire)) {
            Signal pop = thump(rng.uniform(70, 95), 0.025);
            pop.mix(burst(rng, 0.05, 600, 1.2, 0.012), 0, 0.5);
            s.mix(pop, t, a * rng.uniform(0.7, 1.0));
        }
        // The floor of one firing per second keeps the step finite when the rate curve drops to
        // zero or below, so the loop always ends.
        t += 1.0 / std::max(1.0, rate(t) * rng.uniform(0.9, 1.1));
    }
    Signal rumble = Synth::noise(R, seconds + 0.3, rng, C::Brown);
    Synth::filter(rumble, [](double) { return 220.0; }, 0.8, B::Low);
    // The rumble follows the same loudness curve as the firings. It runs 0.3 s longer, so `amp`
    // must give sensible values slightly past `seconds`.
    for (size_t i = 0; i < rumble.size(); ++i) rumble[i] = static_cast<float>(rumble[i] * amp(static_cast<double>(i) / R) * 0.5);
    s.mix(rumble);
    return lowpassed(s, 1400);
}

// The whine shifts 4 Hz for each unit between the two rates: 9 to 11 lifts it from 170 to 178 Hz,
// and 10 to 5 drops it to 150.
Signal starter(Rng& rng, double seconds, double rate0, double rate1) {
    // The starter motor's whine, pulsing with each compression stroke.
    Signal s = Synth::tone(R, seconds, [=](double t) { return 170 + (rate1 - rate0) * 4 * t / seconds; }, [=](double t) {
        double r = rate0 + (rate1 - rate0) * t / seconds;
        return 0.35 * (0.55 + 0.45 * std::sin(kTau * r * t)) * Synth::adsr(t, 0.03, 0.1, 1, 0.05, seconds - 0.05);
    }, W::Saw);
    Synth::filter(s, [](double) { return 900.0; }, 1.2, B::Low);
    s.mix(Synth::click(R, 1400, 0.01, rng, 4), 0, 0.8);
    return s;
}

Signal introEngine(Rng& rng) {
    Signal s = starter(rng, 1.0, 9, 11);
    // The firing rate climbs from 14 to 38 in 0.6 s, eases to 26 by 1.4 s and stays there. The
    // pieces meet at their joins, so a change to one slope needs a matching change in the next
    // piece.
    s.mix(engineRun(rng, 3.6, [](double t) { return t < 0.6 ? 14 + 40 * t : t < 1.4 ? 38 - 15 * (t - 0.6) : 26; },
                    [](double t) { return Synth::ramp(t, 0, 0.3, 0.5, 1.0) * Synth::ramp(t, 3.2, 3.6, 1, 0); }, 0.04),
          0.9, 1);
    return room(s, 0.3);
}

Signal introEngineFail(Rng& rng) {
    Signal s = starter(rng, 1.9, 10, 5);
    // Three single firings over a slowing starter suggest an engine that nearly catches.
    for (double t : {0.45, 0.9, 1.25}) {
        s.mix(thump(rng.uniform(75, 90), 0.03), t, 0.9);
        s.mix(burst(rng, 0.08, 700, 1, 0.02), t, 0.4);
    }
    // The last click falls just after the 1.9 s starter ends.
    s.mix(Synth::click(R, 1100, 0.01, rng, 4), 1.95, 0.7);
    return room(s, 0.3);
}

Signal introHatchOpen(Rng& rng) {
    Signal s(R, 2.2);
    s.mix(metal(rng, 250, 0.2, 6, 0.7, 0.008), 0, 0.9);
    s.mix(thump(90, 0.06), 0, 1);
    // The slow groan runs from 0.2 to 1.4 s, and the thud and clang at 1.45 s follow at once.
    // Changing its length means moving those two.
    s.mix(Synth::creak(R, 1.2, [](double t) { return 15 + 18 * std::sin(M_PI * t / 1.2); }, {300, 700, 1150}, rng,
                       [](double t) { return std::sin(M_PI * t / 1.2); }),
          0.2, 1.8);
    s.mix(thump(70, 0.12), 1.45, 1.2);
    s.mix(metal(rng, 180, 0.5, 6, 0.7, 0.01), 1.45, 0.6);
    return hall(s, 1.0);
}

Signal introCabinetOpen(Rng& rng) {
    Signal s(R, 0.7);
    s.mix(Synth::click(R, 2000, 0.004, rng, 4), 0, 0.7);
    // The creak quickens steadily from 60 to 100 as the door gains speed and ends at 0.4 s, just
    // before the stop at 0.45 s.
    s.mix(Synth::creak(R, 0.35, [](double t) { return 60 + 40 * t / 0.35; }, {900, 1800, 2800}, rng,
                       [](double t) { return std::sin(M_PI * t / 0.35); }),
          0.05, 1.2);
    s.mix(thump(160, 0.03), 0.45, 0.6);
    return room(s, 0.5);
}

Signal introComputerType(Rng& rng) {
    Signal s = Synth::click(R, 2200, 0.004, rng, 3);
    // A lower click 6 ms after the first adds the key reaching the bottom of its travel.
    s.mix(Synth::click(R, 520, 0.012, rng, 5), 0.006, 0.9);
    s.mix(blip(0.04, 4100, 4000, 0.001, 0.01), 0.008, 0.06);
    return room(s, 0.3, 0.4, 0.3);
}

// ---- chapters ----------------------------------------------------------------------------------

Signal vendingButton(Rng& rng) {
    Signal s = Synth::click(R, 1100, 0.015, rng, 4);
    s.mix(Synth::click(R, 2800, 0.003, rng, 3), 0, 0.6);
    s.mix(held(0.07, 660, W::Triangle), 0.03, 0.35);
    s.mix(Synth::click(R, 1900, 0.004, rng, 5), 0.07, 0.5);
    Signal motor = Synth::tone(R, 0.4, [](double t) { return 110 + 20 * t; },
                               [](double t) { return 0.3 * std::sin(M_PI * t / 0.4) * (0.7 + 0.3 * std::sin(kTau * 18 * t)); }, W::Saw);
    // The lowpass is applied to the motor alone, so the button and relay clicks mixed earlier keep
    // their sharp highs.
    s.mix(lowpassed(motor, 700), 0.09, 1);
    return room(s, 0.4);
}

Signal washingMachineOpen(Rng& rng) {
    Signal s = metal(rng, 600, 0.05, 5, 0.6);
    // The seal's low burst and thump share the same start, 30 ms after the latch, so they are
    // heard as one event.
    s.mix(burst(rng, 0.06, 500, 0.7, 0.015, B::Low), 0.03, 1.2);
    s.mix(thump(200, 0.03), 0.03, 0.6);
    s.mix(Synth::creak(R, 0.2, [](double) { return 90.0; }, {1200, 2400}, rng, [](double t) { return std::sin(M_PI * t / 0.2); }),
          0.1, 0.4);
    return room(s, 0.5);
}

Signal towelIn(Rng& rng) {
    Signal s = burst(rng, 0.25, 500, 0.7, 0.08, B::Low, C::Pink);
    s.mix(thump(90, 0.05), 0, 0.8);
    // The metal is mixed at 0.12, so the drum rings faintly beneath the soft landing instead of
    // sounding struck.
    s.mix(metal(rng, 260, 0.3, 5, 0.6, 0), 0.01, 0.12);
    return room(s, 0.4);
}

Signal washingCycle(Rng& rng) {
    const double L = 4.0;
    // The motor climbs from 90 to 115 Hz in the first 1.5 s and then holds its speed.
    Signal motor = Synth::tone(R, L, [](double t) { return 90 + 25 * std::min(1.0, t / 1.5); },
                               [L](double t) { return 0.3 * Synth::adsr(t, 0.5, 0.1, 1, 0.4, L - 0.4); }, W::Saw);
    Synth::filter(motor, [](double) { return 500.0; }, 1, B::Low);
    Signal slosh = Synth::filteredNoise(R, L, rng, [](double t) { return 600 + 300 * std::sin(kTau * 0.8 * t); }, 1.5, B::Band,
                                        [L](double t) {
                                            // Squaring the swing makes each slosh narrower and
                                            // leaves quieter gaps: half height becomes a quarter.
                                            return 0.5 * std::pow(0.5 + 0.5 * std::sin(kTau * 0.8 * t), 2) *
                                                   Synth::adsr(t, 0.6, 0.1, 1, 0.4, L - 0.4);
                                        });
    motor.mix(slosh);
    // The step of 1.25 s matches the slosh's 0.8 turns per second, so the thuds keep the same
    // place in each swing. They fall at 0.4, 1.65 and 2.9 s.
    for (double t = 0.4; t < L - 0.4; t += 1.25) motor.mix(thump(110, 0.05), t, 0.6);
    return room(motor, 0.4);
}

Signal spray(Rng& rng, double seconds, const Synth::Curve& amp) {
    Signal s = Synth::filteredNoise(R, seconds, rng, [](double) { return 4500.0; }, 0.6, B::Band, amp);
    // The drops use the same loudness curve as the hiss, so both start and stop together.
    s.mix(grains(rng, seconds, 500, 2000, 7000, amp), 0, 0.5);
    return s;
}

Signal showerOn(Rng& rng) {
    Signal s(R, 2.5);
    s.mix(Synth::creak(R, 0.16, [](double) { return 220.0; }, {1500, 3000}, rng, [](double t) { return std::sin(M_PI * t / 0.16); }),
          0, 0.7);
    s.mix(metal(rng, 180, 0.08, 5, 0.6), 0.15, 0.6);
    // The envelope's hold of 1.8 s and release of 0.5 s fill the 2.3 s of spray exactly; a longer
    // release would be cut off.
    s.mix(spray(rng, 2.3, [](double t) { return Synth::adsr(t, 0.08, 0.2, 0.8, 0.5, 1.8); }), 0.18, 0.8);
    return room(s, 0.6);
}

Signal showerOff(Rng& rng) {
    Signal s(R, 1.9);
    s.mix(spray(rng, 0.35, [](double t) { return 0.8 * std::exp(-t / 0.1); }), 0, 0.8);
    s.mix(Synth::creak(R, 0.14, [](double) { return 160.0; }, {1200, 2600}, rng, [](double t) { return std::sin(M_PI * t / 0.14); }),
          0, 0.6);
    // The drips come at uneven times and random pitches, so they do not sound like a repeated
    // sample.
    for (double t : {0.5, 0.92, 1.4}) s.mix(Synth::bubble(R, rng.uniform(900, 1600), 0.025), t, 0.5);
    return room(s, 0.8);
}

Signal dryTowelPlace(Rng& rng) {
    // Lowpassed pink noise has little treble and no hard click, which is what makes the landing
    // soft.
    Signal s = Synth::filteredNoise(R, 0.3, rng, [](double) { return 1200.0; }, 0.7, B::Low,
                                    [](double t) { return Synth::adsr(t, 0.03, 0.1, 0.3, 0.1, 0.15); }, C::Pink);
    s.mix(thump(110, 0.03), 0.02, 0.4);
    return room(s, 0.3);
}

Signal lockerOpen(Rng& rng) {
    Signal s(R, 1.0);
    s.mix(metal(rng, 1500, 0.02, 5, 0.8), 0, 0.6);
    // The modes are not whole multiples of the lowest one, so the ringing sounds like sheet metal
    // and not like a musical note.
    std::vector<Synth::Mode> sheet = {{150, 0.25, 1}, {231, 0.2, 0.7}, {412, 0.15, 0.5}, {633, 0.1, 0.3}};
    Signal wobble = Synth::modal(R, 0.9, sheet, rng, 0.004);
    // The loudness swings between 0.4 and 1 six times a second, like a flexing panel. The product
    // is a double before it is divided by R, so no fraction is lost.
    for (size_t i = 0; i < wobble.size(); ++i) wobble[i] = static_cast<float>(wobble[i] * (0.7 + 0.3 * std::sin(kTau * 6 * i / R)));
    s.mix(wobble, 0.04, 0.7);
    s.mix(Synth::creak(R, 0.25, [](double) { return 120.0; }, {1800, 3200}, rng, [](double t) { return std::sin(M_PI * t / 0.25); }),
          0.1, 0.6);
    return room(s, 0.7);
}

Signal lockerClose(Rng& rng) {
    Signal s = metal(rng, 190, 0.35, 7, 0.7, 0.01);
    s.mix(thump(80, 0.06), 0, 1.2);
    // Noise chopped 35 times a second and fading within a few tenths gives the rattle after the
    // slam.
    s.mix(Synth::filteredNoise(R, 0.35, rng, [](double) { return 2500.0; }, 3, B::Band,
                               [](double t) { return 0.4 * std::exp(-t / 0.1) * (0.5 + 0.5 * std::sin(kTau * 35 * t)); }),
          0.01, 1);
    s.mix(metal(rng, 1400, 0.03, 4, 0.6), 0.045, 0.5);
    // A larger room and longer tail than the default let the slam carry.
    return room(s, 0.9, 0.6, 0.8);
}

Signal keyHatchOpen(Rng& rng) {
    Signal s(R, 0.8);
    s.mix(Synth::click(R, 2000, 0.004, rng, 4), 0, 0.7);
    s.mix(metal(rng, 1200, 0.03, 4, 0.6), 0.12, 0.7);
    // The hinge runs from 0.2 to 0.5 s, between the latch and the stop at 0.52 s.
    s.mix(Synth::creak(R, 0.3, [](double) { return 80.0; }, {1100, 2200}, rng, [](double t) { return std::sin(M_PI * t / 0.3); }),
          0.2, 0.8);
    s.mix(thump(200, 0.02), 0.52, 0.5);
    return room(s, 0.5);
}

Signal torchOn(Rng& rng) {
    Signal s = Synth::click(R, 2800, 0.004, rng, 3);
    s.mix(Synth::click(R, 900, 0.01, rng, 5), 0.002, 0.6);
    // The third click, 28 ms later, is far enough from the first two to be heard as the switch's
    // second stage.
    s.mix(Synth::click(R, 1900, 0.004, rng, 3), 0.028, 0.5);
    return room(s, 0.3, 0.4, 0.3);
}

Signal cageOpen(Rng& rng) {
    Signal s(R, 1.6);
    // Eighteen small strikes at random times, pitches and levels in the first half second blend
    // into one rattle.
    for (int i = 0; i < 18; ++i) s.mix(metal(rng, rng.uniform(2000, 4500), 0.04, 4, 0.8, 0.001), rng.uniform(0, 0.5), rng.uniform(0.15, 0.4));
    s.mix(Synth::creak(R, 0.6, [](double t) { return 90 + 80 * t; }, {1200, 2400, 3600}, rng, [](double t) { return std::sin(M_PI * t / 0.6); }),
          0.1, 0.9);
    // The clang waits until 0.75 s, just after the creak has ended at 0.7 s.
    s.mix(metal(rng, 300, 0.5, 7, 0.8, 0.008), 0.75, 0.9);
    return room(s, 0.8);
}

Signal cork(Rng& rng) {
    Signal s = Synth::creak(R, 0.25, [](double) { return 250.0; }, {1500, 2600}, rng, [](double t) { return std::sin(M_PI * t / 0.25); });
    // Halves the squeak before the pop is mixed in; done later, it would weaken the pop too.
    s.gain(0.5);
    Signal pop = blip(0.06, 1300, 380, 0.0005, 0.012);
    pop.mix(burst(rng, 0.03, 2500, 0.8, 0.004), 0, 0.6);
    s.mix(pop, 0.27, 1.2);
    return room(s, 0.5);
}

Signal splashSound(Rng& rng, double size) {
    // `size` stretches the times as well as the number of bubbles: 1.0 gives a 1.8 s buffer before
    // reverb, 2.2 gives 3.24 s. It must be above zero, as the curves divide by it.
    Signal s(R, 1.2 * size + 0.6);
    s.mix(burst(rng, 0.12, 3000, 0.6, 0.03 * size), 0, 1.0);
    s.mix(Synth::filteredNoise(R, 0.6 * size, rng, [size](double t) { return 3000 * std::exp(-t * 3 / size) + 500; }, 0.8, B::Low,
                               [size](double t) { return Synth::perc(t, 0.01, 0.15 * size); }),
          0.02, 1.2);
    s.mix(Synth::tone(R, 0.08, [](double t) { return 200 + 2500 * t; }, [](double t) { return Synth::perc(t, 0.002, 0.02); }), 0.01, 0.5);
    // Above 1.5 the splash gains a deep thump here and the large hall at the end, so the two tests
    // belong together.
    if (size > 1.5) s.mix(thump(60, 0.12), 0, 1.4);
    // A size of 1.0 makes 25 bubbles and 2.2 makes 55. The second loop adds 4 or 8 later drips,
    // rounded down from 4 times the size.
    int bubbles = static_cast<int>(25 * size);
    for (int i = 0; i < bubbles; ++i)
        s.mix(Synth::bubble(R, rng.uniform(400, 1800), rng.uniform(0.015, 0.05)), rng.uniform(0.03, 0.5 * size), rng.uniform(0.08, 0.3));
    for (int i = 0; i < static_cast<int>(4 * size); ++i)
        s.mix(Synth::bubble(R, rng.uniform(1000, 2200), 0.02), rng.uniform(0.6, 1.1) * size, 0.2);
    return size > 1.5 ? hall(s, 1.0) : room(s, 0.9, 0.65, 0.9);
}

Signal computerWrong(Rng&) {
    Signal s = held(0.14, 220, W::Square, 0.004, 0.02);
    // The second tone is a fourth lower and starts 10 ms after the first has finished its release.
    s.mix(held(0.2, 165, W::Square, 0.004, 0.03), 0.17, 1);
    return room(lowpassed(s, 2500), 0.3);
}

Signal computerCorrect(Rng&) {
    Signal s(R, 0.6);
    s.mix(held(0.07, 660, W::Triangle), 0, 1);
    // Starts 10 ms before the first tone's release ends, so the bleeps join up, and the last one
    // rings longer to close the phrase.
    s.mix(held(0.07, 880, W::Triangle), 0.08, 1);
    s.mix(blip(0.35, 1320, 1320, 0.004, 0.15, W::Triangle), 0.16, 1);
    return room(s, 0.35);
}

Signal sand(Rng& rng) {
    // About 900 grains in half a second merge into a hiss, and the 7 Hz swell gives it an uneven,
    // crunching feel.
    Signal s = grains(rng, 0.5, 1800, 1500, 5000, [](double t) { return std::sin(M_PI * t / 0.5) * (0.6 + 0.4 * std::sin(kTau * 7 * t)); });
    s.mix(Synth::filteredNoise(R, 0.5, rng, [](double) { return 900.0; }, 0.7, B::Low, [](double t) { return 0.3 * std::sin(M_PI * t / 0.5); },
                               C::Pink));
    s.mix(thump(140, 0.03), 0.05, 0.4);
    return room(s, 0.3);
}

Signal tubPlace(Rng& rng) {
    // No mode lasts beyond a 60 ms decay, so the tub knocks dully instead of ringing.
    std::vector<Synth::Mode> m = {{240, 0.06, 1}, {410, 0.05, 0.6}, {680, 0.04, 0.4}, {1150, 0.03, 0.25}};
    Signal s = Synth::modal(R, 0.4, m, rng, 0.005);
    s.mix(thump(120, 0.03), 0, 0.8);
    s.mix(grains(rng, 0.15, 600, 2000, 5000, [](double t) { return std::exp(-t / 0.05); }), 0.02, 0.3);
    return room(s, 0.5);
}

Signal laserCut(Rng& rng) {
    const double L = 1.4;
    // Two fast wobbles at 37 and 113 Hz move the pitch within 1080 to 1320 Hz, turning a plain
    // tone into a sizzle.
    Signal s = Synth::tone(R, L, [&](double t) { return 1200 + 80 * std::sin(kTau * 37 * t) + 40 * std::sin(kTau * 113 * t); },
                           [L](double t) { return 0.3 * Synth::adsr(t, 0.03, 0.1, 0.8, 0.1, L - 0.1); }, W::Saw);
    Synth::filter(s, [](double) { return 3000.0; }, 2, B::Band);
    s.mix(grains(rng, L, 700, 3000, 9000, [L](double t) { return Synth::adsr(t, 0.05, 0.1, 0.7, 0.1, L - 0.1); }), 0, 0.6);
    s.mix(Synth::filteredNoise(R, L, rng, [](double) { return 6000.0; }, 0.7, B::High,
                               [L](double t) { return 0.15 * Synth::adsr(t, 0.05, 0.1, 1, 0.1, L - 0.1); }));
    // Placed after the end of the buffer on purpose; mix makes the signal longer to hold the
    // falling piece.
    s.mix(metal(rng, 2600, 0.2, 6, 0.9), L + 0.05, 0.6);
    return room(s, 0.5);
}

Signal chain(Rng& rng) {
    Signal s(R, 1.7);
    double t = 0;
    for (int i = 0; i < 20; ++i) {
        s.mix(metal(rng, rng.uniform(2400, 4000), rng.uniform(0.05, 0.12), 4, 0.8, 0.001), t, rng.uniform(0.3, 0.6));
        // The base gap shrinks from 70 ms to about 18 ms as the chain speeds up, plus up to 15 ms
        // at random. That brings the last link to around 0.9 s, close to the drop at 1.0 s.
        t += 0.07 * std::pow(0.93, i) + rng.uniform(0, 0.015);
    }
    for (int i = 0; i < 10; ++i) s.mix(metal(rng, rng.uniform(1800, 3500), 0.08, 4, 0.8, 0.001), 1.0 + rng.uniform(0, 0.15), rng.uniform(0.4, 0.8));
    s.mix(thump(120, 0.04), 1.0, 0.8);
    return room(s, 0.6);
}

Signal fridgeOpen(Rng& rng) {
    Signal s(R, 1.4);
    s.mix(burst(rng, 0.1, 700, 0.7, 0.02, B::Low), 0, 1.2);
    s.mix(thump(140, 0.02), 0, 0.5);
    std::vector<Synth::Mode> glass = {{2200, 0.15, 1}, {3100, 0.1, 0.6}, {4700, 0.06, 0.3}};
    s.mix(Synth::modal(R, 0.5, glass, rng, 0.002), 0.12, 0.35);
    // A second bottle, tuned slightly higher and 80 ms later, keeps the clink from sounding like
    // one glass.
    s.mix(Synth::modal(R, 0.5, {{2350, 0.15, 1}, {3300, 0.1, 0.6}}, rng, 0.002), 0.2, 0.25);
    Signal hum = Synth::tone(R, 1.2, [](double) { return 60.0; },
                             [](double t) { return 0.2 * Synth::ramp(t, 0, 0.8, 0, 1); }, W::Triangle);
    s.mix(hum, 0.2, 1);
    return room(s, 0.4);
}

Signal poolFreeze(Rng& rng) {
    const double L = 2.0;
    // The crackle starts at a fifth of its level and is full by 1.6 s. The lower, sparser cracks
    // below grow from nothing, so the ice seems to thicken.
    Signal s = grains(rng, L, 250, 2500, 9000, [L](double t) { return std::min(1.0, 0.2 + t / L); });
    s.mix(grains(rng, L, 25, 700, 1400, [L](double t) { return t / L; }), 0, 1.5);
    s.mix(Synth::tone(R, L, [](double t) { return 60 + 25 * t; }, [L](double t) { return 0.25 * std::sin(M_PI * t / L); }, W::Triangle));
    s.mix(Synth::filteredNoise(R, L, rng, [](double t) { return 5000 + 2000 * t; }, 1, B::High, [L](double t) { return 0.08 * t / L; }));
    return room(s, 0.7);
}

Signal platePlace(Rng& rng) {
    std::vector<Synth::Mode> m = {{2100, 0.15, 1}, {3400, 0.1, 0.6}, {5100, 0.08, 0.35}, {1300, 0.05, 0.3}};
    Signal s = Synth::modal(R, 0.5, m, rng, 0.002);
    // Lowers the ringing before the thump is added, so that the contact stands out against it.
    s.gain(0.6);
    s.mix(thump(250, 0.02), 0, 0.7);
    return room(s, 0.5);
}

Signal cogPlacement(Rng& rng) {
    Signal s = metal(rng, 600, 0.2, 6, 0.8, 0.004);
    // Three light ticks, 60 ms apart, follow the main strike like teeth dropping into mesh.
    for (double t : {0.1, 0.16, 0.22}) s.mix(metal(rng, 2500, 0.02, 4, 0.7, 0.001), t, 0.5);
    return room(s, 0.5);
}

Signal cogHatchClose(Rng& rng) {
    Signal s = Synth::creak(R, 0.25, [](double) { return 70.0; }, {800, 1600}, rng, [](double t) { return std::sin(M_PI * t / 0.25); });
    s.gain(0.6);
    // The thud comes 20 ms after the 0.25 s creak ends, and the latch click waits until 0.4 s.
    s.mix(thump(140, 0.05), 0.27, 1);
    s.mix(metal(rng, 350, 0.15, 6, 0.7), 0.27, 0.5);
    s.mix(Synth::click(R, 2100, 0.004, rng, 4), 0.4, 0.5);
    return room(s, 0.6);
}

Signal keyTurn(Rng& rng) {
    Signal s(R, 0.5);
    // Three ticks with slightly random pitch come before the deeper click at 0.22 s, which marks
    // the bolt.
    for (double t : {0.0, 0.06, 0.12}) s.mix(Synth::click(R, rng.uniform(2500, 3000), 0.003, rng, 5), t, 0.6);
    s.mix(Synth::click(R, 1100, 0.012, rng, 4), 0.22, 1);
    s.mix(thump(400, 0.01), 0.22, 0.4);
    return room(s, 0.4);
}

// The radio tune, note names and MIDI numbers, played twice.
const std::vector<std::pair<std::string, int>>& tune() {
    // Both the recipe and pianoTune read this list, so the sound and the published names stay in
    // step. Nothing compares a name with its number, so edit both together.
    static const std::vector<std::pair<std::string, int>> t = {{"E4", 64}, {"G4", 67}, {"D4", 62}, {"C4", 60}, {"A4", 69}};
    return t;
}

Signal pianoNote(Rng& rng, double f, double length) {
    std::vector<Synth::Mode> m;
    const double Bc = 0.0004;  // string stiffness: partials run a little sharp
    for (int n = 1; n <= 9; ++n) {
        // The sharpening grows with n: the ninth partial lies about 1.6% above nine times f.
        double fn = n * f * std::sqrt(1 + Bc * n * n);
        // For a length of 1.4 the first partial decays in about 0.97 s and the ninth in 0.28 s, so
        // the note grows duller as it fades.
        m.push_back({fn, length / (1 + 0.45 * n), 1.0 / std::pow(n, 1.1)});
    }
    Signal s = Synth::modal(R, length * 1.5, m, rng, 0);
    s.mix(burst(rng, 0.03, 2500, 0.8, 0.006), 0, 0.15);
    return s;
}

Signal piano(Rng& rng) {
    Signal s(R, 8.0);
    double t = 0.3;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [name, note] : tune()) {
            s.mix(pianoNote(rng, midi(note), 1.4), t, 0.5);
            // The second pass is slower, 0.75 s per note against 0.6. With the pause between them,
            // the passes start at 0.3 and 4.1 s.
            t += pass == 0 ? 0.6 : 0.75;
        }
        t += 0.8;
    }
    // Through a small radio: band-limited, a little saturated, with hiss and crackle.
    Synth::filter(s, [](double) { return 350.0; }, 0.7, B::High);
    Synth::filter(s, [](double) { return 3200.0; }, 0.9, B::Low);
    // Quiet samples pass nearly unchanged, 0.1 becoming about 0.098, while loud ones are held
    // below 0.4. This comes before the hiss and crackle, which therefore stay undistorted.
    for (auto& v : s.samples()) v = static_cast<float>(std::tanh(v * 2.5) / 2.5);
    s.mix(Synth::filteredNoise(R, 8.0, rng, [](double) { return 3000.0; }, 0.6, B::Band, [](double t2) { return 0.015 * Synth::adsr(t2, 0.2, 0.1, 1, 0.3, 7.6); }));
    s.mix(grains(rng, 8.0, 12, 1500, 4000, [](double) { return 0.3; }));
    return room(s, 0.3);
}

// Shared by the dialling sound and dialledDigits, so the two agree. Each character must be a digit
// that dtmf has in its table.
const std::string kDigits = "47193652";

Signal dtmf(char d, double len) {
    static const std::map<char, std::pair<double, double>> f = {
        {'1', {697, 1209}}, {'2', {697, 1336}}, {'3', {697, 1477}}, {'4', {770, 1209}}, {'5', {770, 1336}},
        {'6', {770, 1477}}, {'7', {852, 1209}}, {'8', {852, 1336}}, {'9', {852, 1477}}, {'0', {941, 1336}},
    };
    // Each digit is a pair of tones, one for its keypad row and one for its column: 5 is 770 and
    // 1336 Hz. A character outside the table makes at throw.
    auto [lo, hi] = f.at(d);
    Signal s = held(len, lo);
    s.mix(held(len, hi));
    return s;
}

Signal dialUp(Rng& rng) {
    Signal s(R, 4.6);
    Signal tone = held(0.5, 350);
    tone.mix(held(0.5, 440));
    s.mix(tone, 0, 0.4);
    double t = 0.6;
    // Eight digits at 0.15 s each put the answer tone at 2.0 s and the final noise at 3.65 s. More
    // digits push everything back and shorten that noise, which fills what is left of 4.6 s.
    for (char d : kDigits) {
        s.mix(dtmf(d, 0.09), t, 0.45);
        t += 0.15;
    }
    t += 0.2;
    Signal answer = Synth::tone(R, 0.8, [](double) { return 2100.0; }, [](double t2) {
        // Phase reversals every 450 ms show as small dips.
        return 0.35 * (std::fmod(t2, 0.45) < 0.01 ? 0.2 : 1.0);
    });
    s.mix(answer, t, 1);
    t += 0.85;
    for (int i = 0; i < 6; ++i) {
        // The curve picks one of two pitches at random whenever it is asked. The generator is
        // captured by reference, so these draws also move the stream used by the noise that
        // follows.
        Signal fsk = Synth::tone(R, 0.12, [&rng](double) { return rng.chance(0.5) ? 980.0 : 1180.0; },
                                 [](double) { return 0.25; });
        s.mix(lowpassed(fsk, 1500), t + i * 0.13, 1);
    }
    t += 0.8;
    s.mix(Synth::filteredNoise(R, 4.6 - t, rng, [](double) { return 1800.0; }, 0.5, B::Band,
                               [](double t2) { return 0.3 * (0.8 + 0.2 * std::sin(kTau * 11 * t2)); }),
          t, 1);
    s.mix(held(0.3, 1650, W::Sine, 0.01, 0.05), t + 0.1, 0.15);
    // The line's narrow band takes the place of a room, as the call is heard through a receiver.
    return telephone(s);
}

Signal dialUpFail(Rng&) {
    Signal s(R, 2.7);
    double sit[] = {913.8, 1370.6, 1776.7};
    // The tones start 0.33 s apart and last 0.32 s with their release, so they follow each other
    // almost without a gap.
    for (int i = 0; i < 3; ++i) s.mix(held(0.3, sit[i]), i * 0.33, 0.45);
    for (int i = 0; i < 2; ++i) {
        // Half a second of tone repeated every second gives the on and off pattern of a busy line.
        Signal busy = held(0.5, 480);
        busy.mix(held(0.5, 620));
        s.mix(busy, 1.2 + i * 1.0, 0.35);
    }
    return telephone(s);
}

Signal rockPlace(Rng& rng) {
    std::vector<Synth::Mode> m = {{350, 0.03, 1}, {820, 0.02, 0.6}, {1500, 0.012, 0.4}};
    Signal s = Synth::modal(R, 0.3, m, rng, 0.006);
    s.mix(grains(rng, 0.18, 900, 1500, 5000, [](double t) { return std::exp(-t / 0.06); }), 0.03, 0.4);
    // A second, weaker knock at slightly higher pitches makes the stone shift once before it
    // rests.
    s.mix(Synth::modal(R, 0.2, {{380, 0.02, 1}, {900, 0.015, 0.5}}, rng, 0.004), 0.2, 0.4);
    s.mix(thump(120, 0.02), 0, 0.6);
    return room(s, 0.5);
}

Signal signMove(Rng& rng) {
    // The creak's speed swings between 15 and 75 twice a second, as if the sign were moving by
    // jerks.
    Signal s = Synth::creak(R, 0.75, [](double t) { return 45 + 30 * std::sin(kTau * 2 * t); }, {700, 1500, 2600}, rng,
                            [](double t) { return std::sin(M_PI * t / 0.75); });
    s.mix(Synth::filteredNoise(R, 0.75, rng, [](double) { return 900.0; }, 1.5, B::Band,
                               [](double t) { return 0.3 * std::sin(M_PI * t / 0.75) * (0.6 + 0.4 * std::sin(kTau * 17 * t)); }));
    // The thud at 0.78 s follows the end of the 0.75 s scrape.
    s.mix(thump(150, 0.04), 0.78, 0.8);
    s.mix(metal(rng, 700, 0.05, 4, 0.6), 0.78, 0.3);
    return room(s, 0.5);
}

Signal headSaw(Rng& rng) {
    Signal s(R, 2.2);
    for (int i = 0; i < 6; ++i) {
        // Even strokes push and odd ones pull: the push is brighter, louder and has a faster tooth
        // flutter. The strokes last 0.3 s and start every 0.34 s, leaving a brief turn between
        // them.
        bool push = i % 2 == 0;
        double len = 0.3;
        double teeth = push ? 95 : 70;
        Signal stroke = Synth::filteredNoise(R, len, rng, [push](double) { return push ? 3600.0 : 2800.0; }, 1.2, B::Band,
                                             [=](double t) { return std::sin(M_PI * t / len) * (0.5 + 0.5 * std::sin(kTau * teeth * t)); });
        s.mix(stroke, 0.05 + i * 0.34, push ? 1.0 : 0.75);
    }
    return room(s, 0.4);
}

Signal headDrop(Rng& rng) {
    Signal s(R, 1.0);
    std::vector<Synth::Mode> hollow = {{320, 0.06, 1}, {560, 0.05, 0.6}, {910, 0.04, 0.4}};
    // The gaps shrink from 0.26 to 0.16 s while the levels fall from 1 to 0.2, as a bounce loses
    // height. The rolling noise starts at 0.5 s, after the last hit.
    double times[] = {0, 0.26, 0.42};
    double amps[] = {1, 0.45, 0.2};
    for (int i = 0; i < 3; ++i) {
        s.mix(thump(95, 0.05), times[i], amps[i]);
        s.mix(Synth::modal(R, 0.3, hollow, rng, 0.004), times[i], amps[i] * 0.6);
    }
    s.mix(Synth::filteredNoise(R, 0.35, rng, [](double) { return 600.0; }, 1, B::Band, [](double t) { return 0.1 * (1 - t / 0.35); }), 0.5, 1);
    return room(s, 0.6);
}

Signal retract(Rng& rng) {
    // The motor sinks from 220 to about 170 Hz with a small waver. Its envelope ends at 1.25 s,
    // just before the clunk at 1.28 s and the hiss at 1.32 s.
    Signal s = Synth::tone(R, 1.25, [](double t) { return 220 - 40 * t + 6 * std::sin(kTau * 5 * t); },
                           [](double t) { return 0.35 * Synth::adsr(t, 0.08, 0.1, 0.9, 0.05, 1.2) * (0.7 + 0.3 * std::sin(kTau * 45 * t)); }, W::Saw);
    Synth::filter(s, [](double) { return 1500.0; }, 1.3, B::Low);
    s.mix(thump(100, 0.06), 1.28, 1.2);
    s.mix(metal(rng, 260, 0.2, 6, 0.7), 1.28, 0.5);
    s.mix(Synth::filteredNoise(R, 0.35, rng, [](double) { return 5000.0; }, 0.7, B::High, [](double t) { return 0.3 * std::exp(-t / 0.12); }), 1.32, 1);
    return hall(s, 0.8);
}

Signal scream(Rng& rng) {
    // A distant human scream: a glottal pulse through "aah" formants, rising, then falling away.
    const double L = 2.0;
    auto pitch = [](double t) {
        // The pitch rises from 520 to 730 Hz, sags to about 696 and then falls to 444 at the end.
        // The pieces nearly meet, so the joins do not jump audibly.
        double p = t < 0.35 ? 520 + 600 * t : t < 1.2 ? 730 - 40 * (t - 0.35) : 700 - 320 * (t - 1.2);
        return p * (1 + 0.03 * std::sin(kTau * 6 * t));
    };
    Signal src = Synth::tone(R, L, pitch, [](double t) { return Synth::adsr(t, 0.08, 0.2, 0.85, 0.35, 1.55); }, W::Saw);
    Signal breath = Synth::noise(R, L, rng, C::Pink);
    for (size_t i = 0; i < src.size(); ++i) {
        double t = static_cast<double>(i) / R;
        // The breath is added before the formant filters, so it takes on the same vowel as the
        // voice.
        src[i] += static_cast<float>(breath[i] * 0.25 * Synth::adsr(t, 0.05, 0.2, 0.8, 0.35, 1.55));
    }
    Signal out(R, L);
    const double formants[][3] = {{850, 8, 1.0}, {1250, 9, 0.7}, {2700, 10, 0.35}, {3300, 12, 0.2}};
    for (const auto& f : formants) {
        // Each formant filters its own copy of the source and the results are added. Filtering one
        // signal through all the bands in turn would leave almost nothing.
        Signal band = src;
        double fc = f[0];
        // The centre drifts by up to 6% so that the vowel does not sound frozen.
        Synth::filter(band, [fc](double t) { return fc * (1 + 0.06 * std::sin(kTau * 0.7 * t)); }, f[1], B::Band);
        out.mix(band, 0, f[2]);
    }
    // Falling away: the tail loses its highs.
    Synth::filter(out, [](double t) { return 9000 - 3500 * std::max(0.0, t - 1.0); }, 0.7, B::Low);
    return hall(out, 1.6);
}

// ---- splash library ------------------------------------------------------------------------------

Signal quazz(Rng& rng) {
    Signal s(R, 1.6);
    const double chord[] = {57, 64, 69, 73};
    Signal stab(R, 1.2);
    for (double n : chord) {
        // Each note is played twice, 8 cents flat and 8 cents sharp, so the pairs beat slowly and
        // the chord sounds wide.
        for (double det : {-0.08, 0.08}) {
            double f = midi(n + det);
            stab.mix(Synth::tone(R, 1.2, [f](double) { return f; }, [](double t) { return 0.2 * Synth::perc(t, 0.005, 0.35); }, W::Saw));
        }
    }
    // The cutoff starts at 5600 Hz and closes towards 600, giving the stab its bite. It has to run
    // before the glitch below copies the chord's start.
    Synth::filter(stab, [](double t) { return 600 + 5000 * std::exp(-t * 4); }, 2, B::Low);
    // A stuttering, bit-crushed start: the logo's glitch.
    for (int k = 0; k < 3; ++k) {
        Signal cut(R, 0.05);
        for (size_t i = 0; i < cut.size(); ++i) {
            // Holds each sixth sample for six, a crude drop in sample rate. The next line rounds
            // to twelfths: 0.3 becomes 0.333, then about 0.467 after the gain.
            size_t src = (i / 6) * 6;
            cut[i] = static_cast<float>(std::round(stab[src] * 12) / 12 * 1.4);
        }
        s.mix(cut, k * 0.06, 0.9);
    }
    // The full chord enters at 0.18 s, when the three 50 ms fragments, spaced 60 ms apart, are
    // over.
    s.mix(stab, 0.18, 1);
    s.mix(Synth::modal(R, 1.2, {{midi(93), 0.5, 0.6}, {midi(93) * 2.76, 0.2, 0.2}}, rng, 0), 0.2, 0.5);
    return room(s, 0.6);
}

Signal onComplete(Rng& rng) {
    Signal s(R, 1.1);
    const double notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        double f = midi(notes[i]);
        // The notes of a major chord start 90 ms apart, and each rings for up to 0.9 s, so they
        // build up into the full chord.
        s.mix(Synth::modal(R, 0.9, {{f, 0.4, 1}, {f * 2, 0.2, 0.3}, {f * 3.01, 0.1, 0.12}}, rng, 0), i * 0.09, 0.7);
    }
    return room(s, 0.5);
}

Signal onFail(Rng&) {
    Signal s = blip(0.3, midi(67), midi(67), 0.01, 0.12, W::Triangle);
    // The second note lies four semitones below the first and slides down another half semitone,
    // which gives it a drooping end.
    s.mix(blip(0.45, midi(63), midi(62.5), 0.01, 0.2, W::Triangle), 0.2, 1);
    return room(lowpassed(s, 2500), 0.4);
}

Signal onSelect(Rng& rng) {
    // The slight rise from 1500 to 1600 Hz makes the tick feel light.
    Signal s = blip(0.05, 1500, 1600, 0.001, 0.012);
    s.mix(Synth::click(R, 3000, 0.002, rng, 3), 0, 0.4);
    return room(s, 0.3, 0.4, 0.25);
}

}  // namespace

// The id "chapter2-showerOn" becomes chapter2/showerOn.wav, while "beep", having no dash, goes to
// generic/beep.wav. Each dash turns into a folder, so an id with two dashes would nest twice.
std::string SoundRecipes::pathFor(const std::string& id) {
    std::string rel = id;
    std::replace(rel.begin(), rel.end(), '-', '/');
    if (id.find('-') == std::string::npos) rel = "generic/" + rel;
    return "game/audio/sounds/" + rel + ".wav";
}

const std::vector<std::string>& SoundRecipes::pianoTune() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, note] : tune()) n.push_back(name);
        return n;
    }();
    return names;
}

const std::string& SoundRecipes::dialledDigits() { return kDigits; }

const std::vector<SoundRecipes::Entry>& SoundRecipes::all() {
    auto e = [](const std::string& id, Recipe r, double level, const std::string& what) {
        return Entry{id, pathFor(id), std::move(r), level, what};
    };
    // These entries bypass pathFor: the file name already carries its extension, and the files go
    // into the library's own folder.
    auto tumbler = [](const std::string& file, Recipe r, double level, const std::string& what) {
        return Entry{"tumbler/audio/" + file, "vantor/lib/tumbler/audio/" + file, std::move(r), level, what};
    };
    // Built once and never changed, which lets the sound jobs hold references to its entries. The
    // id also seeds each sound's random generator, so renaming one alters how it sounds, while
    // reordering the list does not. The id "background-hum" is also matched by name when levels
    // are set, to keep its length.
    static const std::vector<Entry> list = {
        e("hud-goBack", goBack, 0.7, "soft falling blip"),
        e("hud-pressButton", pressButton, 0.6, "small button click"),
        e("hud-takePhoto", takePhoto, 0.9, "camera shutter and film advance"),
        e("inventory-pickupItem", pickupItem, 0.8, "two-note chime"),
        e("inventory-open", inventoryOpen, 0.6, "bag zip opening"),
        e("inventory-close", inventoryClose, 0.6, "bag zip closing"),
        e("background-hum", backgroundHum, 0.45, "8 s seamless loop: mains hum, tube buzz, air, distant water"),
        e("beep", beep, 0.6, "1 kHz keypad beep"),
        e("buttonOut", buttonOut, 0.6, "plastic key press"),
        e("keypadClear", keypadClear, 0.6, "three falling beeps"),
        e("accessDenied", accessDenied, 0.7, "low double buzz"),
        e("accessGranted", accessGranted, 0.7, "rising two-tone chime"),
        e("doorUnlock", doorUnlock, 0.8, "lock click, bolt slide, clunk"),
        e("doorOpen", doorOpen, 0.9, "handle, creak, air"),
        e("doorLocked", doorLocked, 0.8, "handle rattling against a locked latch"),
        e("coinDrop", coinDrop, 0.8, "coin falling through a machine"),
        e("metalClink", metalClink, 0.7, "small metal clink"),
        e("metalPlace", metalPlace, 0.8, "metal object set down on metal"),
        e("paper", paper, 0.6, "paper rustle"),
        e("dialClick", dialClick, 0.6, "dial detent click"),
        e("laserActivate", [](Rng& r) { return laser(r, true); }, 0.7, "rising power-up buzz"),
        e("laserDeactivate", [](Rng& r) { return laser(r, false); }, 0.7, "falling power-down"),
        e("keyInsert", [](Rng& r) { return keyInsertSound(r, 0.25, 4); }, 0.7, "key sliding into a lock"),
        e("intro-engine", introEngine, 0.9, "starter, engine catching and revving"),
        e("intro-engineFail", introEngineFail, 0.9, "engine cranking, sputtering, dying"),
        e("intro-hatchOpen", introHatchOpen, 1.0, "heavy hatch: latch, hinge groan, thud"),
        e("intro-cabinetOpen", introCabinetOpen, 0.7, "cupboard door creak"),
        e("intro-computerType", introComputerType, 0.6, "one keyboard key"),
        e("chapter1-vendingButton", vendingButton, 0.7, "machine button, relay, motor"),
        e("chapter2-washingMachineOpen", washingMachineOpen, 0.8, "porthole door latch and seal"),
        e("chapter2-washingMachinePlaceTowelIn", towelIn, 0.7, "towel thrown into the drum"),
        e("chapter2-washingMachineRunCycle", washingCycle, 0.7, "drum turning, water sloshing"),
        e("chapter2-showerOn", showerOn, 0.8, "tap squeak, pipe knock, spray"),
        e("chapter2-showerOff", showerOff, 0.7, "spray stopping, drips"),
        e("chapter2-dryTowelPlace", dryTowelPlace, 0.5, "soft towel laid down"),
        e("chapter2-lockerOpen", lockerOpen, 0.8, "locker latch and sheet-metal door"),
        e("chapter2-lockerClose", lockerClose, 0.9, "locker door slam"),
        e("chapter3-keyHatchOpen", keyHatchOpen, 0.7, "small hatch unlocked and opened"),
        e("chapter3-torchOn", torchOn, 0.6, "torch switch click"),
        e("chapter3-cageOpen", cageOpen, 0.9, "chain-link rattle, hinge, clang"),
        e("chapter3-cork", cork, 0.8, "cork twisted and popped"),
        e("chapter3-splash", [](Rng& r) { return splashSound(r, 1.0); }, 0.9, "something dropped in the pool"),
        e("chapter3-computerWrong", computerWrong, 0.6, "low falling error tone"),
        e("chapter3-computerCorrect", computerCorrect, 0.7, "three rising bleeps"),
        e("chapter3-sand", sand, 0.7, "pressed into sand"),
        e("chapter4-tubPlace", tubPlace, 0.7, "plastic tub set down"),
        e("chapter4-laserCut", laserCut, 0.8, "laser sizzle, then a cut piece falls"),
        e("chapter4-lockRemoveChain", chain, 0.8, "chain sliding off and dropping"),
        e("chapter4-fridgeOpen", fridgeOpen, 0.8, "fridge seal, bottles, compressor"),
        e("chapter5-poolFreeze", poolFreeze, 0.8, "water freezing: crackles and groan"),
        e("chapter5-platePlace", platePlace, 0.7, "ceramic plate set down"),
        e("chapter5-cogPlacement", cogPlacement, 0.8, "cog meshing into place"),
        e("chapter5-cogHatchClose", cogHatchClose, 0.8, "hatch swung shut"),
        e("chapter5-keyTurn", keyTurn, 0.7, "key turning in a lock"),
        e("chapter5-keyInsert", [](Rng& r) { return keyInsertSound(r, 0.38, 6); }, 0.7, "key pushed into a shower lock"),
        e("chapter6-piano", piano, 0.8, "a piano tune on a small radio (the tune twice)"),
        e("chapter6-dialUp", dialUp, 0.7, "modem: dial tone, digits, handshake"),
        e("chapter6-dialUpFail", dialUpFail, 0.7, "three rising tones and a busy signal"),
        e("chapter6-rockPlace", rockPlace, 0.8, "stone knocked into a hole"),
        e("chapter6-signMove", signMove, 0.8, "sign scraped aside"),
        e("chapter6-headSaw", headSaw, 0.8, "hand saw strokes"),
        e("chapter6-headDrop", headDrop, 0.9, "hollow head dropping and bouncing"),
        e("outro-retract", retract, 0.9, "machinery retracting, clunk, hiss"),
        e("outro-scream", scream, 0.9, "a distant scream in the hall"),
        e("outro-splash", [](Rng& r) { return splashSound(r, 2.2); }, 1.0, "a body falling into the pool"),
        tumbler("quazz.wav", quazz, 0.8, "the logo's glitching chord"),
        tumbler("onComplete.wav", onComplete, 0.7, "rising bell arpeggio"),
        tumbler("onFail.wav", onFail, 0.6, "soft falling two notes"),
        tumbler("onSelect.wav", onSelect, 0.5, "small tick"),
    };
    return list;
}

}  // namespace assetgen
