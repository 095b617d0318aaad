#pragma once
// The inventory's icon sheet: 20 frames of 40 by 40 units, five to a row, and a JSON note of
// which item ids each frame stands for. Items that look alike share a frame.

#include <string>
#include <vector>

#include "JobPool.h"
#include "OutputTree.h"

namespace assetgen {

class ItemSheet {
public:
    static constexpr int kFrames = 20;
    static constexpr int kColumns = 5;
    static constexpr double kFrameSize = 40;

    struct Frame {
        int number;                      // 1-based, as inventory.json's "frame"
        std::string picture;             // what is drawn
        std::vector<std::string> items;  // item ids (a trailing "*" means every id with that prefix)
    };
    static const std::vector<Frame>& frames();
    static void schedule(JobPool& pool, OutputTree& out);
};

}  // namespace assetgen
