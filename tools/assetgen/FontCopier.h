#pragma once
// Places the fonts at the paths the data files and the framework name, copied byte for byte
// from the Debian font packages, with a note of which font fills which role under which licence.

#include <string>
#include <vector>

#include "JobPool.h"
#include "OutputTree.h"

namespace assetgen {

class FontCopier {
public:
    struct Placement {
        std::string target;  // path in the resource tree
        std::string source;  // installed font file
        std::string role;
        std::string family;
        std::string licence;
    };
    static const std::vector<Placement>& placements();
    static void schedule(JobPool& pool, OutputTree& out);
};

}  // namespace assetgen
