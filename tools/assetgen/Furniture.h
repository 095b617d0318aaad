#pragma once
// The furniture of the scenes: doors, lockers, vending machines, keypads, tiled walls, pool
// water... Each piece is a painter function under the layer type that names it, looked up by
// the scene painter when a type is not one of its own shapes.

#include <cstdint>
#include <string>

#include <cairo.h>

#include "Canvas.h"
#include "Params.h"

namespace assetgen {

// What a piece draws with: the cairo context, the canvas (for noise fields) and the seed of the
// art source, which a layer's "seed" varies.
struct Pen {
    cairo_t* cr;
    Canvas& canvas;
    uint32_t baseSeed;
    [[nodiscard]] uint32_t seed(const Params& p) const;
};

using PieceFn = void (*)(const Pen& pen, const Params& p);

// The painter of the piece a layer type names, or nullptr when no piece has that name.
PieceFn findPiece(const std::string& type);

}  // namespace assetgen
