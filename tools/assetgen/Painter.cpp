/*
 * Draws a tree of JSON layers onto a cairo canvas. layer() saves the context, applies rotation,
 * checks the clue and hands over to _dispatch, which calls a primitive of this class or a
 * furniture piece; _group and _use lead back into layers() for their children. All of them share
 * one context, so a transform, clip, dash or operator set by a layer holds for its children and
 * ends with the cairo_restore in layer(). Layers are painted in list order, later ones on top.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "Draw.h"
#include "FontBook.h"
#include "FreeArea.h"
#include "Furniture.h"
#include "LayerKeys.h"
#include "Noise.h"

namespace assetgen {

namespace {

cairo_operator_t blendNamed(const Params& p, const std::string& name) {
    static const std::unordered_map<std::string, cairo_operator_t> ops = {
        {"over", CAIRO_OPERATOR_OVER},         {"multiply", CAIRO_OPERATOR_MULTIPLY},
        {"screen", CAIRO_OPERATOR_SCREEN},     {"overlay", CAIRO_OPERATOR_OVERLAY},
        {"add", CAIRO_OPERATOR_ADD},           {"soft-light", CAIRO_OPERATOR_SOFT_LIGHT},
        {"darken", CAIRO_OPERATOR_DARKEN},     {"lighten", CAIRO_OPERATOR_LIGHTEN},
        {"color-dodge", CAIRO_OPERATOR_COLOR_DODGE}, {"hard-light", CAIRO_OPERATOR_HARD_LIGHT},
    };
    auto it = ops.find(name);
    // The next line relies on p.fail not returning, since it would read the end iterator.
    if (it == ops.end()) p.fail("unknown blend \"" + name + "\"");
    return it->second;
}

Box areaOf(const Params& p) {
    if (p.has("box")) return p.box("box");
    if (p.has("points")) return boundsOf(p.points("points"));
    return {};
}

void clipTo(cairo_t* cr, const Params& clip) {
    if (clip.has("box")) {
        draw::roundedRect(cr, clip.box("box"), clip.num("radius", 0));
    } else if (clip.has("points")) {
        draw::polygon(cr, clip.points("points"));
    } else if (clip.has("ellipse")) {
        draw::ellipse(cr, clip.box("ellipse"));
    } else {
        clip.fail("a clip needs \"box\", \"points\" or \"ellipse\"");
    }
    // cairo_clip also clears the path, so the shape is not painted by the next fill.
    cairo_clip(cr);
    clip.finish();
}

}  // namespace

Painter::Painter(Canvas& canvas, const std::map<std::string, Json>& defs, uint32_t seed)
    : _canvas(canvas), _cr(canvas.cr()), _defs(defs), _pen{canvas.cr(), canvas, seed} {}

uint32_t Painter::_seed(const Params& p) const { return _pen.seed(p); }

void Painter::layers(const Params& owner, const std::string& key) {
    for (const auto& l : owner.children(key)) layer(l);
}

void Painter::layer(const Params& p) {
    std::string type = p.text("type");
    (void)p.has("comment");
    double alpha = p.num("alpha", 1);
    std::string blend = p.text("blend", "over");
    // A group draws the whole layer first and blends it once, so at an alpha of 0.5 a fill does
    // not show through the stroke that overlaps it.
    bool grouped = alpha < 1 || blend != "over";
    cairo_save(_cr);
    if (p.has("rotation")) {
        Box a = areaOf(p);
        // The pivot is the "pivot" key, else "at", else the middle of the area. Moving it to the
        // origin, turning and moving back leaves that point in place.
        Point pivot = p.point("pivot", p.has("at") ? p.point("at") : Point{a.cx, a.cy});
        cairo_translate(_cr, pivot.x, pivot.y);
        cairo_rotate(_cr, p.num("rotation") * M_PI / 180);
        cairo_translate(_cr, -pivot.x, -pivot.y);
    }
    // Must follow the rotation, since it measures with the current transform. A group's own offset
    // and scale are applied later, in _dispatch, and so do not count for the clue on the group
    // itself.
    _checkClue(p);
    if (grouped) cairo_push_group(_cr);
    _dispatch(type, p);
    if (grouped) {
        cairo_pop_group_to_source(_cr);
        cairo_set_operator(_cr, blendNamed(p, blend));
        cairo_paint_with_alpha(_cr, alpha);
    }
    cairo_restore(_cr);
    p.finish();
}

void Painter::_checkClue(const Params& p) const {
    if (!p.has("clue")) return;
    const Json& value = p.raw("clue");
    Box b;
    if (value.is_boolean()) {
        if (!value.get<bool>()) return;
        // Box takes its centre and full sizes, so a radius of 10 gives a width of 20.
        b = p.has("centre") ? Box{p.point("centre").x, p.point("centre").y, 2 * p.num("radius"),
                                  2 * p.num("radiusY", p.num("radius"))}
                            : areaOf(p);
        if (b.w <= 0 || b.h <= 0)
            p.fail("\"clue\": true takes the layer's \"box\", \"points\" or \"centre\"; give the clue's box instead");
    } else {
        b = p.box("clue");
    }
    // Through groups, offsets and rotation to the pixels, then back to scene units.
    const Box image = _canvas.area();
    const double s = _canvas.scale();
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (auto [x, y] : {std::pair{b.left(), b.top()}, {b.right(), b.top()}, {b.left(), b.bottom()},
                        {b.right(), b.bottom()}}) {
        // All four corners are followed because, once rotated, a different one may be outermost;
        // the check then uses the upright box around them.
        cairo_user_to_device(_cr, &x, &y);
        // Pixels to scene units: at scale 2, with the image's left at -50, pixel 100 is x = 0.
        x = x / s + image.left();
        y = y / s + image.top();
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Lets a box that lies exactly on the border pass despite rounding.
    constexpr double kSlack = 0.01;
    if (left < freearea::kLeft - kSlack || right > freearea::kRight + kSlack || top < freearea::kTop - kSlack ||
        bottom > freearea::kBottom + kSlack) {
        std::ostringstream msg;
        msg << "a clue must lie where the caption band and the inventory bar leave the screen free (x "
            << freearea::kLeft << " to " << freearea::kRight << ", y " << freearea::kTop << " to "
            << freearea::kBottom << "); this one spans x " << left << " to " << right << ", y " << top << " to "
            << bottom;
        p.fail(msg.str());
    }
}

void Painter::_dispatch(const std::string& type, const Params& p) {
    using Fn = void (Painter::*)(const Params&);
    static const std::unordered_map<std::string, Fn> table = {
        {"fill", &Painter::_fill},       {"rect", &Painter::_rect},     {"poly", &Painter::_poly},
        {"ellipse", &Painter::_ellipse}, {"line", &Painter::_line},     {"text", &Painter::_text},
        {"group", &Painter::_group},     {"use", &Painter::_use},       {"shadow", &Painter::_shadow},
        {"shade", &Painter::_shade},     {"glow", &Painter::_glow},     {"vignette", &Painter::_vignette},
        {"grime", &Painter::_grime},     {"grain", &Painter::_grain},
    };
    // Primitives are looked up first, so a piece with the same name would not be reached.
    if (auto it = table.find(type); it != table.end()) return (this->*(it->second))(p);
    if (PieceFn piece = findPiece(type)) return piece(_pen, p);
    p.fail("unknown layer type \"" + type + "\"");
}

cairo_pattern_t* Painter::_gradient(const Params& g) {
    draw::Stops stops;
    const Json& raw = g.raw("stops");
    if (!raw.is_array() || raw.size() < 2) g.fail("\"stops\" must list at least two [offset, colour] pairs");
    for (const auto& s : raw) {
        if (!s.is_array() || s.size() != 2 || !s[0].is_number()) g.fail("each stop is [offset, colour]");
        stops.emplace_back(s[0].get<double>(), g.colourValue(s[1], "stop"));
    }
    if (g.has("centre")) {
        Point c = g.point("centre");
        double r = g.num("radius");
        double ry = g.num("radiusY", r);
        // The pattern is a unit circle at the origin and the matrix maps the drawing onto it,
        // hence the reciprocals. With centre (100, 50) and radii 40 and 20, both (140, 50) and
        // (100, 70) land at distance 1. Neither radius may be 0.
        cairo_pattern_t* pat = draw::radial(0, 0, 1, stops);
        cairo_matrix_t m;
        // Elliptical radial gradient: scale the pattern space.
        cairo_matrix_init_scale(&m, 1 / r, 1 / ry);
        cairo_matrix_translate(&m, -c.x, -c.y);
        cairo_pattern_set_matrix(pat, &m);
        g.finish();
        return pat;
    }
    Point a = g.point("from"), b = g.point("to");
    g.finish();
    return draw::linear(a.x, a.y, b.x, b.y, stops);
}

// Works on the path the caller has just built. The fill comes first so that the stroke lies on
// top, and the path has to survive until then. It is cleared at the end because cairo_restore
// leaves the path alone, and the next layer would add to it.
void Painter::_paintSurface(const Params& p, const Colour& fallback) {
    if (p.has("gradient")) {
        draw::fillPattern(_cr, _gradient(p.child("gradient")), true);
    } else {
        draw::fill(_cr, p.colour("colour", fallback), true);
    }
    if (p.has("stroke")) draw::stroke(_cr, p.colour("stroke"), p.num("strokeWidth", 1), true);
    cairo_new_path(_cr);
}

// ---- primitives -------------------------------------------------------------------------

void Painter::_fill(const Params& p) {
    draw::rect(_cr, _canvas.area().grown(2));
    _paintSurface(p, Colour{0, 0, 0, 1});
}

void Painter::_rect(const Params& p) {
    Box b = p.box("box");
    // Bevel wins over metal, and both return early, so "gradient" and "stroke" have no part in
    // them. The depth defaults to 8 percent of the shorter side: 4 for a box of 100 by 50.
    if (p.flag("bevel", false)) {
        draw::bevel(_cr, b, p.colour("colour"), p.num("depth", std::min(b.w, b.h) * 0.08), p.num("radius", 0));
        return;
    }
    if (p.flag("metal", false)) {
        draw::metal(_cr, b, p.colour("colour", Colour::hex(0xb9c3c2)), b.h > b.w, p.num("radius", 0));
        return;
    }
    draw::roundedRect(_cr, b, p.num("radius", 0));
    _paintSurface(p, Colour{1, 1, 1, 1});
}

void Painter::_poly(const Params& p) {
    draw::polygon(_cr, p.points("points"));
    _paintSurface(p, Colour{1, 1, 1, 1});
}

void Painter::_ellipse(const Params& p) {
    if (p.has("box")) {
        draw::ellipse(_cr, p.box("box"));
    } else {
        Point c = p.point("centre");
        double r = p.num("radius");
        draw::ellipse(_cr, {c.x, c.y, 2 * r, 2 * p.num("radiusY", r)});
    }
    _paintSurface(p, Colour{1, 1, 1, 1});
}

void Painter::_line(const Params& p) {
    Polygon pts = p.points("points");
    // Needs at least one point.
    cairo_move_to(_cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(_cr, pts[i].x, pts[i].y);
    if (p.has("dash")) {
        auto d = p.numbers("dash");
        cairo_set_dash(_cr, d.data(), static_cast<int>(d.size()), 0);
    }
    draw::stroke(_cr, p.colour("colour", Colour{0, 0, 0, 1}), p.num("width", 1));
}

void Painter::_text(const Params& p) {
    TextStyle st{faceNamed(p, "font", Face::Sign), p.num("size", 12), p.num("spacing", 0)};
    Point at = p.point("at");
    int align = alignNamed(p, "align", 0);
    auto lines = splitLines(p.text("text"));
    double lead = p.num("lineHeight", st.size * 1.15);
    // "at" is the centre of the block, so the text sits where the box of a hotspot would.
    double capH = capHeight(_cr, st);
    // y0 is the baseline of the first line. Two lines of size 12 have a lead of 13.8, so it starts
    // 6.9 above "at" and then drops by half the capital height, which centres the letters and not
    // their baselines.
    double y0 = at.y - (lead * static_cast<double>(lines.size() - 1)) / 2 + capH / 2;
    if (p.has("shadow")) {
        draw::source(_cr, p.colour("shadow"));
        Point off = p.point("shadowOffset", {0.6, 0.8});
        for (size_t i = 0; i < lines.size(); ++i)
            drawText(_cr, lines[i], at.x + off.x, y0 + lead * static_cast<double>(i) + off.y, st, align);
    }
    draw::source(_cr, p.colour("colour", Colour{0, 0, 0, 1}));
    for (size_t i = 0; i < lines.size(); ++i) drawText(_cr, lines[i], at.x, y0 + lead * static_cast<double>(i), st, align);
}

void Painter::_group(const Params& p) {
    // The counter is shared with _use, so the limit of 16 holds for groups and defs together.
    if (++_depth > 16) p.fail("defs and groups nested too deeply");
    // Set before the transforms below, so the clip is in the parent's units and does not move with
    // "offset" or "scale".
    if (p.has("clip")) clipTo(_cr, p.child("clip"));
    Point origin = p.point("origin", {0, 0});
    // Cairo applies the last transform first: a point is taken relative to the origin, skewed,
    // scaled, offset and put back. With origin 10, scale 2 and offset 3, x = 15 becomes 5 * 2 + 3
    // + 10 = 23.
    cairo_translate(_cr, origin.x, origin.y);
    if (p.has("offset")) {
        Point o = p.point("offset");
        cairo_translate(_cr, o.x, o.y);
    }
    if (p.has("scale")) {
        auto s = p.numbers("scale");
        if (s.size() == 1) cairo_scale(_cr, s[0], s[0]);
        else if (s.size() == 2) cairo_scale(_cr, s[0], s[1]);
        else p.fail("\"scale\" is [s] or [sx, sy]");
    }
    if (p.has("skew")) {
        // Vertical skew turns a frontal drawing into one on a side wall: x stays, y slides.
        auto k = p.numbers("skew");
        if (k.size() != 2) p.fail("\"skew\" is [kx, ky]");
        cairo_matrix_t m;
        // Gives x + kx * y and y + ky * x, so [0, 0.5] moves a point at x = 40 down by 20.
        cairo_matrix_init(&m, 1, k[1], k[0], 1, 0, 0);
        cairo_transform(_cr, &m);
    }
    cairo_translate(_cr, -origin.x, -origin.y);
    layers(p, "layers");
    --_depth;
}

void Painter::_use(const Params& p) {
    std::string name = p.text("def");
    auto it = _defs.find(name);
    if (it == _defs.end()) p.fail("no def named \"" + name + "\"");
    // Catches a loop by name, also through other defs, before the depth limit would.
    if (std::find(_activeDefs.begin(), _activeDefs.end(), name) != _activeDefs.end())
        p.fail("def \"" + name + "\" uses itself");
    if (++_depth > 16) p.fail("defs and groups nested too deeply");
    _activeDefs.push_back(name);
    if (p.has("offset")) {
        Point o = p.point("offset");
        cairo_translate(_cr, o.x, o.y);
    }
    // Wraps the def's list in an object so that layers() can read it like a group's; the longer
    // location names the def in messages.
    Json wrapper = {{"layers", it->second}};
    Params inner(wrapper, p.where() + " (def " + name + ")", p.palette());
    layers(inner, "layers");
    _activeDefs.pop_back();
    --_depth;
}

void Painter::_shadow(const Params& p) {
    // A soft shadow: the shape blurred by "blur" units, drawn once into a scratch layer.
    double blur = p.num("blur", 4);
    Colour c = p.colour("colour", Colour{0, 0, 0, 0.45});
    bool isEllipse = p.has("ellipse");
    bool isPoly = !isEllipse && p.has("points");
    Polygon pts = isPoly ? p.points("points") : Polygon{};
    // An ellipse wins over points and points over a box; "radius" matters for the box alone.
    Box b = isEllipse ? p.box("ellipse") : isPoly ? boundsOf(pts) : p.box("box");
    double radius = p.num("radius", 0);
    _canvas.blurred(b, blur, [&](cairo_t* cr) {
        if (isEllipse) draw::ellipse(cr, b);
        else if (isPoly) draw::polygon(cr, pts);
        else draw::roundedRect(cr, b, radius);
        draw::fill(cr, c);
    });
}

void Painter::_shade(const Params& p) {
    if (p.has("clip")) clipTo(_cr, p.child("clip"));
    cairo_set_operator(_cr, blendNamed(p, p.text("mode", "multiply")));
    draw::rect(_cr, _canvas.area().grown(2));
    if (p.has("gradient")) draw::fillPattern(_cr, _gradient(p.child("gradient")));
    else draw::fill(_cr, p.colour("colour"));
}

void Painter::_glow(const Params& p) {
    Point c = p.point("centre");
    double rx = p.num("radius"), ry = p.num("radiusY", rx);
    draw::glow(_cr, c, rx, ry, p.colour("colour", Colour::hex(0xeaf6de)), p.num("intensity", 0.5));
}

void Painter::_vignette(const Params& p) {
    Box a = _canvas.area();
    double strength = p.num("strength", 0.55);
    double inner = p.num("inner", 0.45);
    Colour c = p.colour("colour", Colour::hex(0x02080a));
    // "inner" should stay below 0.8, the offset of the next stop, to keep the stops in order.
    cairo_pattern_t* pat = draw::radial(0, 0, 1, {{0, c.withAlpha(0)}, {inner, c.withAlpha(0)},
                                                  {0.8, c.withAlpha(strength * 0.55)}, {1.0, c.withAlpha(strength)}});
    cairo_matrix_t m;
    // Puts distance 1 at 0.62 of the width and 0.68 of the height from the centre. The side edges
    // then fall at 0.81, the top and bottom at 0.74 and the corners at 1.09, past the last stop,
    // so the corners are darkest.
    cairo_matrix_init_scale(&m, 1 / (a.w * 0.62), 1 / (a.h * 0.68));
    cairo_matrix_translate(&m, -a.cx, -a.cy);
    cairo_pattern_set_matrix(pat, &m);
    draw::rect(_cr, a.grown(2));
    draw::fillPattern(_cr, pat);
}

void Painter::_grime(const Params& p) {
    Box b = p.has("box") ? p.box("box") : _canvas.area();
    if (p.has("points")) {
        Polygon pts = p.points("points");
        draw::polygon(_cr, pts);
        cairo_clip(_cr);
        b = boundsOf(pts);
    }
    double amount = p.num("amount", 0.35);
    double scale = p.num("scale", 40);
    Colour c = p.colour("colour", Colour::hex(0x2e2b1c));
    bool streaks = p.flag("streaks", false);
    std::string fade = p.text("fade", "none");
    if (fade != "none" && fade != "down" && fade != "up") p.fail("\"fade\" must be none, down or up");
    uint32_t seed = _seed(p);
    _canvas.paintField(b, [=](double x, double y) {
        double n = Noise::fbm(x / scale, y / scale, seed, 4);
        // stain is 0 up to a noise of 0.52 and full from 0.78, which leaves separate patches. fine
        // acts only inside them, and the last term adds a faint unevenness of at most 0.04
        // everywhere. Different seed offsets keep these noises from repeating each other.
        double stain = smoothstep(0.52, 0.78, n);
        double fine = Noise::value(x / 2.5, y / 2.5, seed + 7) - 0.5;
        double v = stain * 0.8 + fine * 0.25 * stain + 0.08 * (Noise::fbm(x / 6, y / 6, seed + 3, 2) - 0.5);
        if (streaks) {
            // Dividing x by 1.7 but y by 90 stretches the noise into thin upright lines, and len
            // breaks them into pieces.
            double col = Noise::value(x / 1.7, y / 90.0, seed + 11);
            double len = Noise::value(x / 1.7 + 40, y / 30.0, seed + 13);
            v += smoothstep(0.72, 0.95, col) * smoothstep(0.35, 0.8, len) * 0.7;
        }
        // t runs from 0 at the top to 1 at the bottom, and max() avoids dividing by a height of 0.
        // "down" grows from a quarter to full strength and is 0.625 halfway; "up" is its mirror.
        double t = (y - b.top()) / std::max(1.0, b.h);
        if (fade == "down") v *= 0.25 + 0.75 * t;
        if (fade == "up") v *= 0.25 + 0.75 * (1 - t);
        // The noise terms can take v below 0, so it is clamped before it becomes an alpha.
        return c.withAlpha(std::clamp(v * amount, 0.0, 1.0));
    });
}

// The 99 keeps this seed apart from the offsets that _grime adds.
void Painter::_grain(const Params& p) { _canvas.grain(p.num("amount", 0.04), _seed(p) + 99); }

}  // namespace assetgen
