#pragma once
// Work counters the stage reports per frame (Stage::lastFrameStats).

namespace platform::detail {

struct RenderCounters {
    int drawCalls = 0;
    int textRasterisations = 0;
    int textureUploads = 0;
    int imageDecodes = 0;  // image files decoded for the frame (on the main thread or decodeSoon's)
    int nodesDrawn = 0;
    int snapshotsRedrawn = 0;
    int opaqueDrawCalls = 0;  // draws of opaque pictures made without blending
    int screenPasses = 0;     // times drawing into the screen target was begun or taken up again
    // False for a frame that showed the last one again, nothing having changed.
    bool drawn = false;
};

// Counts since the start of the frame being prepared; uploads and rasterisations made between
// frames count towards the next one.
RenderCounters& renderCounters();

}  // namespace platform::detail
