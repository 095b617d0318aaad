/*
 * Builds cairo paths from boxes and polygons and paints them with flat colours, gradients and
 * simple light effects. The shape functions append to the current path and paint nothing. The
 * filling and stroking functions then use that path up, unless told to preserve it for a second
 * pass. Gradients made by linear and radial belong to the caller until fillPattern releases them.
 * The larger effects combine these steps and put any change of transform, clip or operator between
 * a save and a restore.
 */
#include "Draw.h"

#include <algorithm>
#include <cmath>

namespace assetgen::draw {

void source(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void rect(cairo_t* cr, const Box& b) { cairo_rectangle(cr, b.left(), b.top(), b.w, b.h); }

void roundedRect(cairo_t* cr, const Box& b, double r) {
    // Half the shorter side is the largest usable radius: 10 asked for in a 12 by 40 box becomes
    // 6, so the corner arcs meet rather than cross.
    r = std::min({r, b.w / 2, b.h / 2});
    if (r <= 0) {
        rect(cr, b);
        return;
    }
    double l = b.left(), t = b.top(), rt = b.right(), bt = b.bottom();
    // Without a new sub-path, cairo would join any earlier current point to the first arc with a
    // line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, rt - r, t + r, r, -M_PI / 2, 0);
    cairo_arc(cr, rt - r, bt - r, r, 0, M_PI / 2);
    cairo_arc(cr, l + r, bt - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, l + r, t + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void polygon(cairo_t* cr, const Polygon& p) {
    if (p.empty()) return;
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].x, p[i].y);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, const Box& b) {
    // A zero scale factor would put the cairo context into an error state, so flat boxes add
    // nothing.
    if (b.w <= 0 || b.h <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, b.cx, b.cy);
    cairo_scale(cr, b.w / 2, b.h / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Points already in the path keep their place when the scale is undone, so a later stroke has
    // an even width all round.
    cairo_restore(cr);
}

namespace {
void addStops(cairo_pattern_t* p, const Stops& stops) {
    for (const auto& [at, c] : stops) cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
}
}  // namespace

cairo_pattern_t* linear(double x0, double y0, double x1, double y1, const Stops& stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStops(p, stops);
    return p;
}

cairo_pattern_t* radial(double cx, double cy, double radius, const Stops& stops) {
    // The tiny minimum keeps the outer circle distinct from the zero-radius inner one.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::max(radius, 1e-6));
    addStops(p, stops);
    return p;
}

void fillPattern(cairo_t* cr, cairo_pattern_t* p, bool preserve) {
    cairo_set_source(cr, p);
    if (preserve) cairo_fill_preserve(cr); else cairo_fill(cr);
    // The context holds its own reference to the source, so this drops the caller's; the pointer
    // must not be used after the call.
    cairo_pattern_destroy(p);
}

void fill(cairo_t* cr, const Colour& c, bool preserve) {
    source(cr, c);
    if (preserve) cairo_fill_preserve(cr); else cairo_fill(cr);
}

void stroke(cairo_t* cr, const Colour& c, double width, bool preserve) {
    source(cr, c);
    cairo_set_line_width(cr, width);
    if (preserve) cairo_stroke_preserve(cr); else cairo_stroke(cr);
}

void fillVertical(cairo_t* cr, const Box& b, const Colour& top, const Colour& bottom, double radius) {
    roundedRect(cr, b, radius);
    fillPattern(cr, linear(0, b.top(), 0, b.bottom(), {{0, top}, {1, bottom}}));
}

void bevel(cairo_t* cr, const Box& b, const Colour& base, double depth, double radius) {
    roundedRect(cr, b, radius);
    fillPattern(cr, linear(0, b.top(), 0, b.bottom(), {{0, base.shade(0.08)}, {1, base.shade(-0.1)}}));
    if (depth <= 0) return;
    cairo_save(cr);
    // The fill used up the outline, so it is built again for the clip, and once more, smaller, for
    // the rim stroke.
    roundedRect(cr, b, radius);
    cairo_clip(cr);
    // Light from above-left: a bright top edge and a dark bottom edge inside the shape.
    roundedRect(cr, b.inset(depth / 2), std::max(0.0, radius - depth / 2));
    cairo_set_line_width(cr, depth);
    // Both stops at 0.5 have alpha 0, so the change from white to black along the diagonal is
    // invisible.
    cairo_pattern_t* rim = linear(b.left(), b.top(), b.right(), b.bottom(),
                                  {{0, Colour{1, 1, 1, 0.35}}, {0.5, Colour{1, 1, 1, 0}}, {0.5, Colour{0, 0, 0, 0}},
                                   {1, Colour{0, 0, 0, 0.35}}});
    cairo_set_source(cr, rim);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    cairo_restore(cr);
}

void metal(cairo_t* cr, const Box& b, const Colour& base, bool vertical, double radius) {
    roundedRect(cr, b, radius);
    // The unused axis stays at 0 at both ends, which leaves the gradient constant along it.
    double x0 = vertical ? 0 : b.left(), x1 = vertical ? 0 : b.right();
    double y0 = vertical ? b.top() : 0, y1 = vertical ? b.bottom() : 0;
    fillPattern(cr, linear(x0, y0, x1, y1,
                           {{0, base.shade(-0.35)}, {0.18, base.shade(0.35)}, {0.35, base.shade(0.55)},
                            {0.55, base.shade(-0.05)}, {0.85, base.shade(-0.3)}, {1, base.shade(-0.45)}}));
}

void glow(cairo_t* cr, Point c, double rx, double ry, const Colour& colour, double intensity) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_scale(cr, rx, ry);
    cairo_set_operator(cr, CAIRO_OPERATOR_SCREEN);
    double a = std::clamp(intensity, 0.0, 1.0);
    cairo_pattern_t* p = radial(0, 0, 1,
                                {{0, colour.withAlpha(a)}, {0.25, colour.withAlpha(a * 0.55)},
                                 {0.6, colour.withAlpha(a * 0.15)}, {1, colour.withAlpha(0)}});
    // Needs an empty path on entry: saving the state does not set the path aside, and the arc
    // would be joined to it.
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    fillPattern(cr, p);
    cairo_restore(cr);
}

void contactShadow(cairo_t* cr, Point c, double rx, double ry, double alpha) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_scale(cr, rx, ry);
    // Fades in two slopes: an alpha of 0.5 is still 0.3 at 60% of the radius, then falls to 0 at
    // the edge.
    cairo_pattern_t* p = radial(0, 0, 1, {{0, Colour{0, 0, 0, alpha}}, {0.6, Colour{0, 0, 0, alpha * 0.6}}, {1, Colour{0, 0, 0, 0}}});
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    fillPattern(cr, p);
    cairo_restore(cr);
}

}  // namespace assetgen::draw
