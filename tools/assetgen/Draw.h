#pragma once
// Low-level drawing helpers shared by the scene vocabulary and the framework art.

#include <cairo.h>

#include <utility>
#include <vector>

#include "Colour.h"
#include "Geometry.h"

namespace assetgen::draw {

using Stops = std::vector<std::pair<double, Colour>>;

void source(cairo_t* cr, const Colour& c);
void rect(cairo_t* cr, const Box& b);
void roundedRect(cairo_t* cr, const Box& b, double radius);
void polygon(cairo_t* cr, const Polygon& p);
void ellipse(cairo_t* cr, const Box& b);

cairo_pattern_t* linear(double x0, double y0, double x1, double y1, const Stops& stops);
cairo_pattern_t* radial(double cx, double cy, double radius, const Stops& stops);
// Fills the current path with the pattern and releases it.
void fillPattern(cairo_t* cr, cairo_pattern_t* p, bool preserve = false);

void fill(cairo_t* cr, const Colour& c, bool preserve = false);
void stroke(cairo_t* cr, const Colour& c, double width, bool preserve = false);

// A vertical gradient through the box.
void fillVertical(cairo_t* cr, const Box& b, const Colour& top, const Colour& bottom, double radius = 0);
// Box with a lit top-left rim and a shaded bottom-right rim: reads as a solid, touchable thing.
void bevel(cairo_t* cr, const Box& b, const Colour& base, double depth, double radius = 0);
// Brushed-metal look through a box, across its width (vertical = false) or height.
void metal(cairo_t* cr, const Box& b, const Colour& base, bool vertical, double radius = 0);
// An elliptical soft glow (screen blend) of `colour` fading to nothing at the radii.
void glow(cairo_t* cr, Point c, double rx, double ry, const Colour& colour, double intensity);
// A soft dark ellipse under an object.
void contactShadow(cairo_t* cr, Point c, double rx, double ry, double alpha);

}  // namespace assetgen::draw
