#pragma once
// The music: three slow ambient tracks for the main playlist ("liminal-1.ogg" to
// "liminal-3.ogg") and the credits track ("credits.mp3"), all in game/audio/music/.

#include <string>
#include <vector>

#include "JobPool.h"
#include "OutputTree.h"

namespace assetgen {

class MusicBox {
public:
    // 32 kHz: the music is soft and muffled by design, and it halves the encoding work.
    static constexpr int kRate = 32000;
    struct Track {
        std::string file;
        double seconds;
        std::string what;
    };
    static const std::vector<Track>& tracks();
    static void schedule(JobPool& pool, OutputTree& out);
};

}  // namespace assetgen
