#pragma once
// The scene drawing vocabulary: interprets the layers of an art source and draws them on a
// canvas. Each layer is an object with a "type": shapes, text, groups, light and wear are drawn
// here, the furniture pieces (doors, lockers, keypads...) by the painters in Furniture.cpp. The
// types and their keys are listed in docs/art-style.md. Unknown types or keys are errors naming
// the file and the layer.

#include <map>
#include <string>
#include <vector>

#include <cairo.h>

#include "Canvas.h"
#include "Furniture.h"
#include "Params.h"

namespace assetgen {

class Painter {
public:
    Painter(Canvas& canvas, const std::map<std::string, Json>& defs, uint32_t seed);

    // Draws every layer of the array `key` of `owner` in order.
    void layers(const Params& owner, const std::string& key);
    void layer(const Params& p);

private:
    void _dispatch(const std::string& type, const Params& p);
    // A layer marked "clue" must lie, as drawn, inside the free area of the screen.
    void _checkClue(const Params& p) const;
    void _paintSurface(const Params& p, const Colour& fallback);
    cairo_pattern_t* _gradient(const Params& g);
    uint32_t _seed(const Params& p) const;

    void _fill(const Params& p);
    void _rect(const Params& p);
    void _poly(const Params& p);
    void _ellipse(const Params& p);
    void _line(const Params& p);
    void _text(const Params& p);
    void _group(const Params& p);
    void _use(const Params& p);
    void _shadow(const Params& p);
    void _shade(const Params& p);
    void _glow(const Params& p);
    void _vignette(const Params& p);
    void _grime(const Params& p);
    void _grain(const Params& p);

    Canvas& _canvas;
    cairo_t* _cr;
    const std::map<std::string, Json>& _defs;
    Pen _pen;
    int _depth = 0;
    std::vector<std::string> _activeDefs;  // defs being drawn, to catch one that uses itself
};

}  // namespace assetgen
