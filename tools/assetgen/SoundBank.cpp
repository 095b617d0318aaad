/*
 * Queues one job per recipe that synthesises, levels and writes a sound.
 */
#include "SoundBank.h"

#include <algorithm>

#include "AudioWriter.h"
#include "SoundRecipes.h"

namespace assetgen {

void SoundBank::normalise(Signal& s, double level) {
    s.highpass(25);
    s.trimTail();
    double peak = s.peak(), rms = s.loudestRms(0.05);
    if (peak <= 0 || rms <= 0) return;
    // The smaller gain wins: peak 0.5, RMS 0.1 and level 0.7 allow 1.78 and 1.4, so 1.4 is used.
    double g = std::min(kPeak / peak, kTargetRms * level / rms);
    s.gain(g);
    s.fadeIn(0.001);
}

void SoundBank::schedule(JobPool& pool, OutputTree& out) {
    for (const auto& e : SoundRecipes::all()) {
        // The job keeps references, so the recipe list and the output tree must outlive it.
        pool.add(e.path, [&out, &e]() {
            Rng rng = Rng::forName(e.id);
            Signal s = e.make(rng);
            // The loop must keep its exact length to stay seamless.
            if (e.id == "background-hum") {
                double peak = s.peak(), rms = s.loudestRms(0.05);
                s.gain(std::min(kPeak / peak, kTargetRms * e.level / rms));
            } else {
                normalise(s, e.level);
            }
            out.write(e.path, AudioWriter::wav(s));
        }, 2);
    }
}

}  // namespace assetgen
