#pragma once
// Work counters the stage reports per frame (Stage::lastFrameStats).

namespace platform::detail {

struct RenderCounters {
    int drawCalls = 0;
    int textRasterisations = 0;
    int textureUploads = 0;
    int nodesDrawn = 0;
};

// Counts since the start of the frame being prepared; uploads and rasterisations made between
// frames count towards the next one.
RenderCounters& renderCounters();

}  // namespace platform::detail
