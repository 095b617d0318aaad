#pragma once
// The game's desktop icon at the sizes a freedesktop icon theme looks for, written as
// icons/hicolor/<n>x<n>/apps/lidomere.png under the output folder.

#include "JobPool.h"
#include "OutputTree.h"

namespace assetgen {

class AppIcon {
public:
    static void schedule(JobPool& pool, OutputTree& out);
};

}  // namespace assetgen
