#pragma once
// The framework's own pictures at the paths the framework loads: cursor, HUD buttons,
// inventory bar and arrows, photo album parts and buttons, social icons, the splash logo, and
// the menu backgrounds (drawn from tools/assetgen/art/frontend.json with the scene vocabulary).

#include <string>

#include "JobPool.h"
#include "OutputTree.h"

namespace assetgen {

class FrameworkArt {
public:
    static void schedule(JobPool& pool, OutputTree& out, const std::string& sourceDir);
};

}  // namespace assetgen
