#pragma once
// The frame loop's side of the renderer, and the drawing entry points of captures.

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
// space of the node's parent to target pixels and `alpha` is the parent's opacity.
bool renderNodeInto(RenderTarget& target, Node& node, const Affine& toPixels, float alpha, Colour clear);
// Reads a target's pixels as RGBA rows, top row first, premultiplied.
bool readPixels(RenderTarget& target, std::vector<unsigned char>& out);

}  // namespace platform::detail
