#pragma once
// The frame loop's side of the renderer, and the drawing entry points of captures.

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Colour.h"
#include "platform/render/Affine.h"
#include "platform/render/RenderCounters.h"

namespace platform::detail {

class RenderTarget;

// Compiles the built-in programs; false (with `error`) when the context cannot run them.
bool rendererInit(bool headless, std::string* error);
void rendererShutdown();
[[nodiscard]] bool rendererReady();
// Draws the stage into the screen target at the window's pixel size.
void renderStage();
// Shows the screen target in the window (nothing offscreen).
void presentFrame();
void setStageClearColour(Colour c);
void setRenderCaching(bool on);
[[nodiscard]] bool renderCaching();
[[nodiscard]] Colour stageClearColour();
[[nodiscard]] const RenderCounters& lastFrameCounters();
// The target the stage was last drawn into (window pixel size).
[[nodiscard]] RenderTarget* screenTarget();

// Draws `node` into `target`, cleared to `clear` (straight alpha) first; `toPixels` maps the
// space of the node's parent to target pixels and `alpha` is the parent's opacity. With
// `freshSnapshots`, every snapshot inside is drawn from its nodes now, into a target of its own.
bool renderNodeInto(RenderTarget& target, Node& node, const Affine& toPixels, float alpha, Colour clear,
                    bool freshSnapshots = false);
// Reads a target's pixels as RGBA rows, top row first, premultiplied.
bool readPixels(RenderTarget& target, std::vector<unsigned char>& out);

// A target's pixels taken out without waiting for the GPU: once the drawing queued so far has
// been done (its fence has passed) they are copied into a pixel buffer, and once that copy has
// been made (a second fence) the buffer is mapped and read. Each step happens in a later frame
// unless told to wait. The target is kept until its pixels have been copied, and nothing may
// draw into it meanwhile.
struct PixelReadback {
    std::shared_ptr<RenderTarget> target;
    unsigned buffer = 0;
    void* fence = nullptr;
    int width = 0, height = 0;
    unsigned generation = 0;
};
enum class ReadbackState { Waiting, Done, Failed };
// Starts; false where pixel buffers cannot be used (read synchronously then).
bool startReadback(const std::shared_ptr<RenderTarget>& target, PixelReadback& readback);
// Takes the next steps whose fence has passed (all of them, waiting, with `wait`); once Done,
// `out` holds the pixels as readPixels gives them. Done or Failed free everything.
ReadbackState advanceReadback(PixelReadback& readback, bool wait, std::vector<unsigned char>& out);
// Frees everything without reading.
void dropReadback(PixelReadback& readback);
// Pixel buffers are used unless turned off (to compare with the synchronous read-back).
void setReadbackBuffers(bool on);
[[nodiscard]] bool readbackBuffers();

}  // namespace platform::detail
