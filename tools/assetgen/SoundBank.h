#pragma once
// Synthesises every sound the game and the splash name, normalises it and writes it as WAV.

#include "JobPool.h"
#include "OutputTree.h"
#include "Signal.h"

namespace assetgen {

class SoundBank {
public:
    // Loudness rules: the loudest 50 ms of a sound sits at kTargetRms times its level, and its
    // peak never passes kPeak, so no sound is startling next to another.
    static constexpr double kTargetRms = 0.2;
    static constexpr double kPeak = 0.89;
    static void normalise(Signal& s, double level);
    static void schedule(JobPool& pool, OutputTree& out);
};

}  // namespace assetgen
