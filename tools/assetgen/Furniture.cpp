/*
 * Draws ready-made scene pieces with cairo, from tiled walls, water and doors to keypads, signs
 * and clocks. A caller gives findPiece a type name and gets back a painter, which takes a Pen to
 * draw with and a Params holding the piece's settings. Painters work back to front straight onto
 * pen.cr, so the order of the calls is the depth order and a moved call can hide what it used to
 * lie under. Boxes are given by centre and size with y growing downwards, and details are largely
 * fractions of the box, so a piece scales with it. The parameter checks count on p.fail not
 * returning, because the code after them indexes and divides by the values just checked. Noise and
 * Rng take their seeds from Pen::seed, which lets equal pieces differ by a "seed" setting.
 */
#include "Furniture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "Draw.h"
#include "FontBook.h"
#include "LayerKeys.h"
#include "Noise.h"
#include "Rng.h"

namespace assetgen {

namespace {

// Lays the grid out in a unit square, u across and v down, and sends the corners of each tile
// through the homography onto the four corners in q. That lets one loop draw a flat wall from
// "box" and a floor in perspective from "quad". The whole outline is filled with grout first and
// the tiles are painted on top, so the joints are simply the grout that stays visible.
void paintTiles(const Pen& pen, const Params& p) {
    Point q[4];
    if (p.has("quad")) {
        // The corner order matters: q[0] is where u and v are both 0, q[1] where u is 1, and q[3]
        // where v is 1. Corners given in another order turn, mirror or twist the grid.
        Polygon pts = p.points("quad");
        if (pts.size() != 4) p.fail("\"quad\" needs four corners: top-left, top-right, bottom-right, bottom-left");
        for (int i = 0; i < 4; ++i) q[i] = pts[static_cast<size_t>(i)];
    } else {
        Box b = p.box("box");
        q[0] = {b.left(), b.top()}; q[1] = {b.right(), b.top()};
        q[2] = {b.right(), b.bottom()}; q[3] = {b.left(), b.bottom()};
    }
    auto grid = p.integers("grid");
    if (grid.size() != 2 || grid[0] <= 0 || grid[1] <= 0) p.fail("\"grid\" is [columns, rows], both above 0");
    // The cap bounds the work: with the extra ring of tiles the loop visits at most 402 by 402
    // cells, each filled on its own.
    if (grid[0] > 400 || grid[1] > 400) p.fail("\"grid\" is at most 400 by 400 tiles");
    Colour base = p.colour("colour", Colour::hex(0xa8d3cf));
    Colour grout = p.colour("grout", base.shade(-0.28));
    double groutW = p.num("groutWidth", 0.07);
    double vary = p.num("vary", 0.04);
    double gloss = p.num("gloss", 0.22);
    Point offset = p.point("offset", {0, 0});
    // The seed feeds only the shade variation of the tiles; layout, checker and accents do not
    // depend on it.
    uint32_t seed = pen.seed(p);
    std::optional<Colour> checker;
    if (p.has("checker")) checker = p.colour("checker");
    struct Accent { std::vector<int> rows, cols; Colour colour; };
    std::vector<Accent> accents;
    if (p.has("accents")) {
        for (const auto& a : p.children("accents")) {
            Accent ac{a.has("rows") ? a.integers("rows") : std::vector<int>{},
                      a.has("cols") ? a.integers("cols") : std::vector<int>{}, a.colour("colour")};
            a.finish();
            accents.push_back(ac);
        }
    }
    Homography H(q);
    Polygon outline{q[0], q[1], q[2], q[3]};
    cairo_save(pen.cr);
    draw::polygon(pen.cr, outline);
    // Tiles moved by "offset" can hang over the edge, so this clip cuts them off at the outline.
    // The save before it and the restore at the end keep the clip from reaching the next piece.
    cairo_clip(pen.cr);
    draw::polygon(pen.cr, outline);
    draw::fill(pen.cr, grout);
    int cols = grid[0], rows = grid[1];
    double du = 1.0 / cols, dv = 1.0 / rows;
    // Half the joint is taken from each side of a tile, so neighbours together leave the full
    // width. With 10 columns and a groutWidth of 0.07, du is 0.1 and gu 0.0035: tile 0 runs from
    // 0.0035 to 0.0965 and the joint is 0.007, or 7% of the tile pitch.
    double gu = groutW * du / 2, gv = groutW * dv / 2;
    // One extra row and column on each side fill the strip that "offset" uncovers. At an offset of
    // 0.5 with 10 columns, tile -1 spans about -0.05 to 0.05 and supplies the half tile at the
    // left. The ring is one tile deep, so it covers offsets from -1 to 1; further out, bare grout
    // shows.
    for (int j = -1; j <= rows; ++j) {
        for (int i = -1; i <= cols; ++i) {
            double u0 = (i + offset.x) * du + gu, u1 = (i + 1 + offset.x) * du - gu;
            double v0 = (j + offset.y) * dv + gv, v1 = (j + 1 + offset.y) * dv - gv;
            // With no offset this drops the extra ring: tile -1 ends at -gu and the tile after the
            // last starts at 1 + gu.
            if (u1 < 0 || u0 > 1 || v1 < 0 || v0 > 1) continue;
            Point a = H.map(u0, v0), b = H.map(u1, v0), c = H.map(u1, v1), d = H.map(u0, v1);
            Colour col = base;
            // The remainder of a negative number is negative in C++, so adding 2 and taking it
            // again gives a proper 0 or 1. For i = -1 and j = 0 it goes -1, 1, 1, and the extra
            // tile keeps the pattern going.
            if (checker && ((i + j) % 2 + 2) % 2 == 1) col = *checker;
            // An accent replaces both the base colour and the checker, and where two accents meet
            // the later one in the list wins. Rows and columns are grid indices from 0, counted
            // before the offset moves the tiles.
            for (const auto& ac : accents) {
                if (std::find(ac.rows.begin(), ac.rows.end(), j) != ac.rows.end() ||
                    std::find(ac.cols.begin(), ac.cols.end(), i) != ac.cols.end())
                    col = ac.colour;
            }
            // Taking 0.5 off centres the variation on zero, so tiles go lighter as well as darker.
            // A lattice value of 0.75 with a "vary" of 0.04 gives (0.25 * 2) * 0.04 = 0.02
            // lighter. Accents and checker tiles vary too, since this comes after the colour is
            // chosen.
            double jitter = (Noise::lattice(i, j, seed) - 0.5) * 2 * vary;
            col = col.shade(jitter);
            draw::polygon(pen.cr, {a, b, c, d});
            if (gloss > 0) {
                // The sheen runs from the tile's top left corner to its bottom right one, using
                // the mapped corners so that it follows the perspective. With the default gloss of
                // 0.22 it goes from 0.132 lighter to 0.11 darker.
                cairo_pattern_t* g = draw::linear(a.x, a.y, c.x, c.y,
                                                  {{0, col.shade(gloss * 0.6)}, {0.45, col}, {1, col.shade(-gloss * 0.5)}});
                draw::fillPattern(pen.cr, g);
            } else {
                draw::fill(pen.cr, col);
            }
        }
    }
    cairo_restore(pen.cr);
}

// Computes the surface point by point from noise instead of drawing shapes. A depth t, 0 at "far"
// and 1 at "near", drives it all: the colour deepens, the pattern grows and the web of light
// strengthens towards the viewer, while the long ripples fade out.
void paintWater(const Pen& pen, const Params& p) {
    Polygon pts = p.points("points");
    Box b = boundsOf(pts);
    double far = p.num("far", b.top()), near = p.num("near", b.bottom());
    Colour deep = p.colour("deep", Colour::hex(0x0f5d6b));
    Colour shallow = p.colour("shallow", Colour::hex(0x5fc3c4));
    Colour light = p.colour("light", Colour::hex(0xdff7ef));
    double caustics = p.num("caustics", 0.5);
    double cell = p.num("scale", 26);
    double glints = p.num("glints", 0.5);
    uint32_t seed = pen.seed(p);
    cairo_save(pen.cr);
    draw::polygon(pen.cr, pts);
    // The field below is asked for over the whole bounding box, and this clip is what holds it to
    // the polygon.
    cairo_clip(pen.cr);
    pen.canvas.paintField(b, [=](double x, double y) {
        // The divisor is at least 1, so a "near" level with or above "far" cannot divide by zero.
        // Points outside the two levels take the look of the nearer one.
        double t = std::clamp((y - far) / std::max(1.0, near - far), 0.0, 1.0);
        double s = 0.28 + 0.72 * t;  // perspective: the pattern is smaller far away
        // The power below 1 brings the deep colour in early: halfway down, at t = 0.5, the mix is
        // already about 0.62.
        Colour c = shallow.mix(deep, std::pow(t, 0.7));
        // Cells are 0.42 as tall as they are wide, which flattens them like a surface seen at a
        // slant. At the default scale of 26 they are 26 wide at the near edge, where s is 1, and
        // about 7.3 wide at the far edge, where s is 0.28.
        double u = x / (cell * s), v = y / (cell * s * 0.42);
        // The warp pushes u and v in opposite directions so the web bends instead of following the
        // noise grid. The added 5 here and 9 further down keep the three noise layers from sharing
        // a pattern.
        double warp = Noise::value(u * 0.5, v * 0.5, seed + 5) * 1.7;
        double n = Noise::fbm(u + warp, v - warp, seed, 3, 0.55);
        // The ridge peaks at 1 where the noise crosses 0.5 and falls away on both sides; the
        // seventh power thins it to a line. Noise of 0.5 keeps the full 1, while 0.4 gives 0.8 and
        // then only about 0.21.
        double ridge = 1 - std::abs(2 * n - 1);
        double web = std::pow(ridge, 7) * caustics * (0.35 + 0.65 * t);
        c = c.mix(light, std::clamp(web, 0.0, 1.0) * 0.55);
        // Far water reflects the lit ceiling in long horizontal ripples.
        double streak = Noise::value(x / (22 * s), y / (1.6 * s), seed + 9);
        // Only streak noise above 0.62 shows, so the ripples are separate dashes. The factor 1 - t
        // takes them to nothing at the near edge; at the far edge the strongest mix is 0.3 with
        // the default "glints".
        c = c.mix(light, smoothstep(0.62, 0.9, streak) * glints * (1 - t) * 0.6);
        return c;
    });
    cairo_restore(pen.cr);
}

// "box" is the opening itself: the frame is added outside it, and a sign goes higher still, so the
// piece takes more room than the box. An open door is a dark hole with a narrow leaf and ends
// early; a closed one is drawn by drawLeaf, once for a single door and twice for a double one.
void paintDoor(const Pen& pen, const Params& p) {
    Box b = p.box("box");
    Colour leaf = p.colour("colour", Colour::hex(0x6f8f8a));
    Colour frame = p.colour("frame", Colour::hex(0x3c4b4b));
    std::string style = p.text("style", "single");
    std::string handle = p.text("handle", "right");
    std::string window = p.text("window", "none");
    bool open = p.flag("open", false);
    bool kick = p.flag("kick", true);
    double fw = std::max(2.0, b.w * 0.06);
    if (style != "single" && style != "double") p.fail("\"style\" must be single or double");
    if (window != "none" && window != "wired" && window != "round" && window != "slot")
        p.fail("\"window\" must be none, wired, round or slot");

    draw::contactShadow(pen.cr, {b.cx, b.bottom()}, b.w * 0.7, 4, 0.35);
    // The frame grows to the left, right and top but not below, because the door stands on the
    // floor. A box 40 wide gets a frame of 2.4, and narrow doors keep at least 2.
    Box outer = Box::fromEdges(b.left() - fw, b.top() - fw, b.right() + fw, b.bottom());
    draw::bevel(pen.cr, outer, frame, fw * 0.5);
    if (open) {
        Box hole = Box::fromEdges(b.left(), b.top(), b.right(), b.bottom());
        draw::rect(pen.cr, hole);
        draw::fillPattern(pen.cr, draw::linear(0, hole.top(), 0, hole.bottom(),
                                            {{0, Colour::hex(0x0a1416)}, {0.7, Colour::hex(0x13262a)}, {1, Colour::hex(0x1d3438)}}));
        draw::glow(pen.cr, {b.cx, b.cy + b.h * 0.1}, b.w * 0.35, b.h * 0.35, Colour::hex(0x6fa8a0), 0.25);
        // The leaf swung inwards, seen edge-on at the hinge.
        double hx = handle == "left" ? b.right() : b.left();
        // The hinge is on the side away from the handle, and dir points from it into the opening.
        // The leaf shows only 0.22 of its width, and its free edge is shorter at top and bottom,
        // which makes it recede.
        double dir = handle == "left" ? -1 : 1;
        Polygon leafPoly{{hx, b.top()}, {hx + dir * b.w * 0.22, b.top() + b.h * 0.06},
                         {hx + dir * b.w * 0.22, b.bottom() - b.h * 0.04}, {hx, b.bottom()}};
        draw::polygon(pen.cr, leafPoly);
        draw::fill(pen.cr, leaf.shade(-0.35));
        return;
    }
    // Paints one closed leaf into lb with the window and kick plate chosen for the whole door. The
    // side says where the handle goes: "none" leaves it out, "left" puts it left, and other text
    // puts it right.
    auto drawLeaf = [&](const Box& lb, const std::string& side) {
        draw::fillVertical(pen.cr, lb, leaf.shade(0.06), leaf.shade(-0.12));
        draw::rect(pen.cr, lb.inset(0.5));
        draw::stroke(pen.cr, leaf.shade(-0.35).withAlpha(0.7), 1);
        if (window == "wired" || window == "slot") {
            Box w = window == "wired" ? Box{lb.cx, lb.top() + lb.h * 0.28, lb.w * 0.55, lb.h * 0.3}
                                      : Box{lb.cx, lb.top() + lb.h * 0.3, lb.w * 0.16, lb.h * 0.34};
            draw::rect(pen.cr, w.grown(1.2));
            draw::fill(pen.cr, leaf.shade(-0.45));
            draw::rect(pen.cr, w);
            draw::fillPattern(pen.cr, draw::linear(w.left(), w.top(), w.right(), w.bottom(),
                                                {{0, Colour::hex(0x3d5f66)}, {0.5, Colour::hex(0x1b3136)}, {1, Colour::hex(0x102125)}}));
            if (window == "wired") {
                cairo_save(pen.cr);
                draw::rect(pen.cr, w);
                // The wire loops run up to one step past the right and bottom edges so that no
                // strip is left without wires; the clip trims the surplus. It also holds the
                // slanted reflection inside the glass.
                cairo_clip(pen.cr);
                cairo_set_line_width(pen.cr, 0.35);
                draw::source(pen.cr, Colour{0.8, 0.9, 0.9, 0.25});
                // Eight meshes fit across the glass, but never closer than 2.5 units. Glass 33
                // wide gets a step of 4.125, and glass 20 wide or less gets 2.5.
                double step = std::max(2.5, w.w / 8);
                for (double x = w.left(); x < w.right() + step; x += step) {
                    cairo_move_to(pen.cr, x, w.top());
                    cairo_line_to(pen.cr, x, w.bottom());
                }
                for (double y = w.top(); y < w.bottom() + step; y += step) {
                    cairo_move_to(pen.cr, w.left(), y);
                    cairo_line_to(pen.cr, w.right(), y);
                }
                // All wires are gathered in one path and stroked once. Stroked one by one, the
                // see-through colour would build up into brighter dots at the crossings.
                cairo_stroke(pen.cr);
                // A pale diagonal reflection.
                draw::polygon(pen.cr, {{w.left() + w.w * 0.15, w.bottom()}, {w.left() + w.w * 0.45, w.top()},
                                    {w.left() + w.w * 0.6, w.top()}, {w.left() + w.w * 0.3, w.bottom()}});
                draw::fill(pen.cr, Colour{1, 1, 1, 0.07});
                cairo_restore(pen.cr);
            }
        } else if (window == "round") {
            double r = lb.w * 0.2;
            Box w{lb.cx, lb.top() + lb.h * 0.25, 2 * r, 2 * r};
            draw::ellipse(pen.cr, w.grown(1.5));
            draw::metal(pen.cr, w.grown(1.5), Colour::hex(0xa9b3b2), false);
            draw::ellipse(pen.cr, w.grown(1.5));
            cairo_new_path(pen.cr);
            draw::ellipse(pen.cr, w);
            draw::fillPattern(pen.cr, draw::linear(w.left(), w.top(), w.right(), w.bottom(),
                                                {{0, Colour::hex(0x46707a)}, {1, Colour::hex(0x0f2226)}}));
        }
        if (kick) {
            // The plate covers from 1% to 11% of the leaf's height above its bottom edge, leaving
            // a sliver of leaf below.
            Box k{lb.cx, lb.bottom() - lb.h * 0.06, lb.w - 2, lb.h * 0.1};
            draw::metal(pen.cr, k, Colour::hex(0x9aa5a4), true);
        }
        if (side != "none") {
            double hx = side == "left" ? lb.left() + lb.w * 0.12 : lb.right() - lb.w * 0.12;
            double hy = lb.top() + lb.h * 0.53;
            // The sign makes the lever point towards the middle of the leaf on either side. On a
            // leaf 50 wide the rose sits 6 from the edge and the lever is 11 long. It is stroked
            // twice: a wide dark line, then a thin light one 0.4 higher as the lit upper edge.
            double len = lb.w * 0.22 * (side == "left" ? 1 : -1);
            draw::ellipse(pen.cr, {hx, hy, 3.2, 3.2});
            draw::metal(pen.cr, {hx, hy, 3.2, 3.2}, Colour::hex(0xc9d0cf), false);
            cairo_move_to(pen.cr, hx, hy);
            cairo_line_to(pen.cr, hx + len, hy + 0.3);
            draw::stroke(pen.cr, Colour::hex(0x2a3333), 2.0);
            cairo_move_to(pen.cr, hx, hy - 0.4);
            cairo_line_to(pen.cr, hx + len, hy - 0.1);
            draw::stroke(pen.cr, Colour::hex(0xdfe6e4), 0.8);
        }
    };
    if (style == "double") {
        Box l = Box::fromEdges(b.left(), b.top(), b.cx - 0.5, b.bottom());
        Box r = Box::fromEdges(b.cx + 0.5, b.top(), b.right(), b.bottom());
        // The left leaf has its handle on the right and the right leaf on the left, so the two
        // meet at the middle. The "handle" setting plays no part for a closed double door.
        drawLeaf(l, "right");
        drawLeaf(r, "left");
        cairo_move_to(pen.cr, b.cx, b.top());
        cairo_line_to(pen.cr, b.cx, b.bottom());
        draw::stroke(pen.cr, frame.shade(-0.4), 1);
    } else {
        drawLeaf(b, handle);
    }
    if (p.has("sign")) {
        // The sign stands clear of the frame: its centre is 9% of the door height above it and
        // half its own height is 5.5%, leaving 3.5% between them.
        Box s{b.cx, b.top() - fw - b.h * 0.09, std::min(b.w * 0.9, 60.0), b.h * 0.11};
        draw::bevel(pen.cr, s, Colour::hex(0x1e5a52), 1, 1.5);
        TextStyle st{Face::SignBold, s.h * 0.72, 0.4};
        draw::source(pen.cr, Colour::hex(0xf2efe2));
        // With y growing downwards, half a cap height below the centre is where the baseline must
        // be for capitals to look centred. The same sum places the other labels in these painters.
        drawText(pen.cr, p.text("sign"), s.cx, s.cy + capHeight(pen.cr, st) / 2, st, 0);
    }
}

// A locker's number, big enough to read across the room: a plate on the door, or white paint on
// the dark inside of an open one.
// The plate sits left of centre, clear of a neighbour's door swung open over its right side.
void numberPlate(cairo_t* cr, const Box& door, int number, bool inside) {
    // On a door 30 by 60 the plate is 15 by 6.6, 18 below the top and 3.6 left of centre, so its
    // right edge is 3.9 right of centre. With the default gap, a neighbour's open door begins 4.8
    // right of centre, just past the plate.
    Box plate{door.cx - door.w * 0.12, door.top() + door.h * 0.3, std::min(door.w * 0.5, 24.0),
              std::min(door.h * 0.11, 10.0)};
    // The number inside has no neighbour's door to avoid, so it is centred, lower down and 1.45
    // times as tall. The right-hand side still reads the old plate's size, so the limits of 24 and
    // 10 apply before the enlargement.
    if (inside) plate = {door.cx, door.top() + door.h * 0.56, plate.w, plate.h * 1.45};
    TextStyle st{Face::MonoBold, plate.h * 0.82, 0};
    if (!inside) {
        draw::roundedRect(cr, plate, 0.6);
        draw::fill(cr, Colour::hex(0xe9e6d8));
        // The text colour is set after the plate is filled, because filling sets a colour of its
        // own. Both branches must leave the text colour as the current source for the drawText
        // that follows.
        draw::source(cr, Colour::hex(0x1c2424));
    } else {
        draw::source(cr, Colour::hex(0xe4e0d0, 0.9));
    }
    drawText(cr, std::to_string(number), plate.cx, plate.cy + capHeight(cr, st) / 2, st, 0);
}

// Lockers are counted from 0, left to right and then down. That index picks the colour, the open
// state and the "only" choice, while the printed label is "numbers" plus the index. With 6 columns
// and numbers from 1, the third locker of the second row has index 8 and label 9.
void paintLockers(const Pen& pen, const Params& p) {
    Box b = p.box("box");
    int cols = p.integer("columns", 6), rows = p.integer("rows", 2);
    if (cols <= 0 || rows <= 0 || cols > 64 || rows > 64) p.fail("\"columns\" and \"rows\" must be 1 to 64");
    std::vector<Colour> colours;
    if (p.has("colours")) {
        const Json& raw = p.raw("colours");
        if (!raw.is_array() || raw.empty()) p.fail("\"colours\" must be a non-empty array");
        for (const auto& c : raw) colours.push_back(p.colourValue(c, "colours"));
    } else {
        colours.push_back(p.colour("colour", Colour::hex(0xc9a646)));
    }
    // This is the label of the first locker; 0 or less leaves all the labels off.
    int number = p.integer("numbers", 1);
    // These are indices from 0, not printed numbers: to open the locker labelled 9 when labels
    // start at 1, list 8.
    std::vector<int> open = p.has("open") ? p.integers("open") : std::vector<int>{};
    std::string lock = p.text("lock", "key");
    bool vents = p.flag("vents", true);
    double gap = p.num("gap", 1.2);
    Colour frameC = p.colour("frame", Colour::hex(0x2d3a3a));
    // A value of 0 or more paints that one locker in its usual place, without the shared frame and
    // floor shadow, so it can be laid over a picture of the whole bank. An index outside the bank
    // paints nothing.
    int only = p.integer("only", -1);

    if (only < 0) {
        draw::contactShadow(pen.cr, {b.cx, b.bottom() + 1}, b.w * 0.55, 5, 0.45);
        draw::rect(pen.cr, b.grown(1.5));
        draw::fill(pen.cr, frameC);
    }
    double cw = b.w / cols, ch = b.h / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            int index = r * cols + c;
            if (only >= 0 && index != only) continue;
            // Half the gap comes off each side of the cell, so neighbouring doors stand a full gap
            // apart and the frame behind shows between them.
            Box d{b.left() + cw * (c + 0.5), b.top() + ch * (r + 0.5), cw - gap, ch - gap};
            // Colours repeat along the index, not per row. Two colours over 5 columns make a
            // checkerboard, but over 6 columns they make upright stripes, because each row then
            // starts with the same colour.
            Colour col = colours[static_cast<size_t>(index) % colours.size()];
            bool isOpen = std::find(open.begin(), open.end(), index) != open.end();
            if (isOpen) {
                draw::fillVertical(pen.cr, d, Colour::hex(0x0d1516), Colour::hex(0x1f2c2c));
                // Shelf and hook inside.
                draw::rect(pen.cr, {d.cx, d.top() + d.h * 0.22, d.w * 0.92, 1.2});
                draw::fill(pen.cr, col.shade(-0.55));
                // Angles grow clockwise on screen, so going from 0 to pi draws the lower half of
                // the circle, a hook open at the top.
                cairo_arc(pen.cr, d.cx, d.top() + d.h * 0.35, 1.4, 0, M_PI);
                draw::stroke(pen.cr, Colour::hex(0x8a9493), 0.6);
                // The number is stencilled inside as well, so an open locker still says which
                // it is (the door's own plate faces away).
                if (number > 0) numberPlate(pen.cr, {d.cx, d.top() + d.h * 0.5, d.w, d.h}, number + index, true);
                // Door swung open towards the viewer on the hinge side (left).
                Polygon leaf{{d.left(), d.top()}, {d.left() - d.w * 0.38, d.top() - d.h * 0.04},
                             {d.left() - d.w * 0.38, d.bottom() + d.h * 0.04}, {d.left(), d.bottom()}};
                draw::polygon(pen.cr, leaf);
                // The open door covers the right part of the neighbour to its left. That works
                // because lockers are painted left to right, so the neighbour is already there. In
                // the first column the door reaches past the left edge of "box" by 0.38 of its
                // width.
                draw::fillPattern(pen.cr, draw::linear(d.left(), 0, d.left() - d.w * 0.38, 0,
                                                    {{0, col.shade(-0.45)}, {1, col.shade(-0.15)}}));
                draw::polygon(pen.cr, leaf);
                draw::stroke(pen.cr, col.shade(-0.6), 0.5);
                continue;
            }
            draw::bevel(pen.cr, d, col, std::max(0.8, d.w * 0.05), 0.6);
            if (vents) {
                for (int k = 0; k < 4; ++k) {
                    // Each slot is a dark bar with a thin light line right under it, which reads
                    // as a pressed louvre. On a door 60 tall the first slot is 4.8 below the top
                    // and the rest follow every 2.1; small doors keep a spacing of 1.6.
                    double y = d.top() + d.h * 0.08 + k * std::max(1.6, d.h * 0.035);
                    draw::rect(pen.cr, {d.cx, y, d.w * 0.5, std::max(0.5, d.h * 0.012)});
                    draw::fill(pen.cr, col.shade(-0.6));
                    draw::rect(pen.cr, {d.cx, y + std::max(0.5, d.h * 0.012), d.w * 0.5, 0.35});
                    draw::fill(pen.cr, col.shade(0.3).withAlpha(0.7));
                }
            }
            if (number > 0) numberPlate(pen.cr, d, number + index, false);
            double ly = d.top() + d.h * 0.5;
            // Lock and handle sit near the right edge because the door is hinged on the left, as
            // the open leaf above shows.
            double lx = d.right() - d.w * 0.2;
            if (lock == "key") {
                draw::ellipse(pen.cr, {lx, ly, 3, 3});
                draw::metal(pen.cr, {lx, ly, 3, 3}, Colour::hex(0xc7cdcc), false, 1.5);
                draw::rect(pen.cr, {lx, ly + 0.3, 0.5, 1.2});
                draw::fill(pen.cr, Colour::hex(0x1a1f1f));
            } else if (lock == "dial") {
                draw::ellipse(pen.cr, {lx, ly, 4.2, 4.2});
                draw::fill(pen.cr, Colour::hex(0x222a2a));
                draw::ellipse(pen.cr, {lx, ly, 3.2, 3.2});
                draw::metal(pen.cr, {lx, ly, 3.2, 3.2}, Colour::hex(0xbfc6c5), false, 1.6);
            } else if (lock != "none") {
                p.fail("\"lock\" must be key, dial or none");
            }
            // Handle slot.
            draw::rect(pen.cr, {lx, ly + d.h * 0.08, 1.2, d.h * 0.08});
            draw::fill(pen.cr, col.shade(-0.55));
        }
    }
}

// "at" is the middle of the shower head give or take one unit, and lengths are multiplied by
// "scale". The pipe, the tap and the falling water are placed separately, through "pipeTop", "tap"
// and "floor", so one shower can fit walls and floors of different heights.
void paintShower(const Pen& pen, const Params& p) {
    Point at = p.point("at");
    double s = p.num("scale", 1);
    double top = p.num("pipeTop", at.y - 60 * s);
    Colour chrome = p.colour("colour", Colour::hex(0xb7c2c1));
    bool running = p.flag("running", false);
    double floorY = p.num("floor", at.y + 120 * s);
    // Pipe down the wall, an arm out to the head.
    draw::metal(pen.cr, {at.x - 6 * s, (top + at.y - 4 * s) / 2, 2.6 * s, at.y - 4 * s - top}, chrome, false, 1.3 * s);
    draw::metal(pen.cr, {at.x - 3 * s, at.y - 4 * s, 8 * s, 2.4 * s}, chrome, true, 1.2 * s);
    // The head: a tilted dish.
    Box head{at.x + 1 * s, at.y, 9 * s, 5 * s};
    draw::ellipse(pen.cr, head);
    draw::fillPattern(pen.cr, draw::linear(head.left(), head.top(), head.right(), head.bottom(),
                                        {{0, chrome.shade(0.5)}, {0.5, chrome}, {1, chrome.shade(-0.45)}}));
    draw::ellipse(pen.cr, {head.cx, head.cy + 1.3 * s, 7 * s, 2.2 * s});
    draw::fill(pen.cr, chrome.shade(-0.55));
    for (int i = 0; i < 5; ++i) {
        draw::ellipse(pen.cr, {head.cx - 2.4 * s + i * 1.2 * s, head.cy + 1.3 * s, 0.5 * s, 0.4 * s});
        draw::fill(pen.cr, Colour::hex(0x141a1a));
    }
    if (p.has("tap")) {
        Point t = p.point("tap");
        draw::contactShadow(pen.cr, {t.x + 1, t.y + 1.5}, 5 * s, 5 * s, 0.3);
        draw::ellipse(pen.cr, {t.x, t.y, 7 * s, 7 * s});
        draw::metal(pen.cr, {t.x, t.y, 7 * s, 7 * s}, chrome, false, 3.5 * s);
        draw::ellipse(pen.cr, {t.x, t.y, 3 * s, 3 * s});
        draw::fill(pen.cr, chrome.shade(-0.4));
        cairo_move_to(pen.cr, t.x, t.y);
        // The tap's lever is one line stroked twice, a thick dark one and then a thin light one
        // slightly higher, so that it looks round.
        cairo_line_to(pen.cr, t.x + 6 * s, t.y - 1 * s);
        draw::stroke(pen.cr, chrome.shade(-0.5), 2.2 * s);
        cairo_move_to(pen.cr, t.x, t.y - 0.4 * s);
        cairo_line_to(pen.cr, t.x + 6 * s, t.y - 1.4 * s);
        draw::stroke(pen.cr, chrome.shade(0.5), 0.8 * s);
        draw::ellipse(pen.cr, {t.x, t.y - 4.5 * s, 1.6 * s, 1.6 * s});
        draw::fill(pen.cr, p.colour("tapMark", Colour::hex(0x2f6fb5)));
    }
    if (running) {
        Rng rng(pen.seed(p) + 17);
        cairo_set_line_cap(pen.cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 46; ++i) {
            // One spread value places both ends of a stream, so the jet opens as a fan. At scale 1
            // a spread of 0.5 leaves the head 1.5 from its centre and lands 7 away, give or take
            // 2.
            double spread = rng.uniform(-1, 1);
            double x0 = head.cx + spread * 3 * s;
            double x1 = head.cx + spread * 14 * s + rng.uniform(-2, 2) * s;
            double y0 = head.cy + 1.5 * s;
            // Streams stop at random heights up to 12 units above the floor, which keeps the foot
            // of the jet from being a hard line.
            double y1 = floorY - rng.uniform(0, 12) * s;
            cairo_move_to(pen.cr, x0, y0);
            // The first control point is straight below the start and the second straight above
            // the end, so a stream leaves and lands vertically and does its spreading in between.
            cairo_curve_to(pen.cr, x0, y0 + 10 * s, x1, (y0 + y1) / 2, x1, y1);
            draw::stroke(pen.cr, Colour{0.85, 0.95, 1.0, rng.uniform(0.12, 0.3)}, rng.uniform(0.3, 0.7) * s);
        }
        draw::glow(pen.cr, {head.cx, floorY - 4 * s}, 16 * s, 6 * s, Colour::hex(0xd8f2f4), 0.4);
        draw::glow(pen.cr, {head.cx, (head.cy + floorY) / 2}, 12 * s, (floorY - head.cy) / 2, Colour::hex(0xcfeaf0), 0.18);
    }
}

// "box" is only the seat. The legs reach "height" further down, so the floor is at the bottom of
// the box plus that height, and a back rises above the box. A seat 10 deep gets legs of 16 by
// default.
void paintBench(const Pen& pen, const Params& p) {
    Box b = p.box("box");
    Colour wood = p.colour("colour", Colour::hex(0x9c7650));
    Colour legs = p.colour("legs", Colour::hex(0x3a4444));
    int slats = p.integer("slats", 3);
    double legH = p.num("height", b.h * 1.6);
    bool back = p.flag("back", false);
    if (slats <= 0 || slats > 40) p.fail("\"slats\" must be 1 to 40");
    draw::contactShadow(pen.cr, {b.cx, b.bottom() + legH}, b.w * 0.55, std::max(3.0, b.h * 0.5), 0.45);
    // The legs come before the seat, whose front edge then covers their tops.
    for (double fx : {0.08, 0.92}) {
        double x = b.left() + b.w * fx;
        draw::rect(pen.cr, {x, b.bottom() + legH / 2, std::max(1.5, b.w * 0.03), legH});
        draw::fill(pen.cr, legs);
        draw::rect(pen.cr, {x + 0.4, b.bottom() + legH / 2, 0.5, legH});
        draw::fill(pen.cr, legs.shade(0.25));
    }
    if (back) {
        // The back board spans from 1.05 to 2.15 seat depths above the seat. The two posts run
        // from 1.7 above it to 0.1 below its top edge, so they end behind the board and under the
        // first slat; they must be drawn before both.
        Box bk{b.cx, b.top() - b.h * 1.6, b.w, b.h * 1.1};
        draw::rect(pen.cr, {b.left() + b.w * 0.08, b.top() - b.h * 0.8, 1.5, b.h * 1.8});
        draw::fill(pen.cr, legs);
        draw::rect(pen.cr, {b.left() + b.w * 0.92, b.top() - b.h * 0.8, 1.5, b.h * 1.8});
        draw::fill(pen.cr, legs);
        draw::bevel(pen.cr, bk, wood.shade(-0.05), 0.8, 0.8);
    }
    double sh = b.h / slats;
    for (int i = 0; i < slats; ++i) {
        // A slat fills 78% of its share and the rest stays open, so whatever is behind shows
        // through. A seat 12 deep with 3 slats has shares of 4, slats of 3.12 and gaps of 0.88.
        // Each slat is a little darker than the one behind it.
        Box s{b.cx, b.top() + sh * (i + 0.5), b.w, sh * 0.78};
        draw::bevel(pen.cr, s, wood.shade(-0.04 * i), std::max(0.5, sh * 0.2), 0.6);
    }
    // Front edge thickness.
    draw::rect(pen.cr, {b.cx, b.bottom() + 1.2, b.w, 2.4});
    draw::fill(pen.cr, wood.shade(-0.45));
}

// Builds the machine from the body outwards: cabinet, header, glass with its goods, then the panel
// on the right and the flap below. "lit" decides on the glow on the floor, the header and glass
// light and the text in the display; the goods themselves stay the same either way.
void paintVending(const Pen& pen, const Params& p) {
    Box b = p.box("box");
    Colour body = p.colour("colour", Colour::hex(0xb23a32));
    Colour glowC = p.colour("glow", Colour::hex(0xf4f0d0));
    bool lit = p.flag("lit", true);
    int shelves = p.integer("shelves", 5), columns = p.integer("columns", 5);
    if (shelves <= 0 || columns <= 0 || shelves > 40 || columns > 40) p.fail("\"shelves\" and \"columns\" must be 1 to 40");
    uint32_t seed = pen.seed(p);
    std::vector<Colour> products;
    if (p.has("products")) {
        for (const auto& c : p.raw("products")) products.push_back(p.colourValue(c, "products"));
    }
    // An absent list and an empty one both end up here, so the index sum below has at least one
    // colour to choose from.
    if (products.empty()) products = {Colour::hex(0xd8322c), Colour::hex(0xe8e4d8), Colour::hex(0x2a6cc0), Colour::hex(0x3aa15a), Colour::hex(0xf0b432)};

    draw::contactShadow(pen.cr, {b.cx, b.bottom() + 1}, b.w * 0.65, 5, 0.5);
    if (lit) draw::glow(pen.cr, {b.cx, b.bottom() + 4}, b.w * 0.9, 10, glowC, 0.25);
    draw::bevel(pen.cr, b, body, std::max(1.0, b.w * 0.03), 2);
    // Header with the brand label.
    Box header{b.cx, b.top() + b.h * 0.08, b.w * 0.88, b.h * 0.1};
    draw::roundedRect(pen.cr, header, 1.5);
    draw::fill(pen.cr, body.shade(-0.35));
    if (p.has("label")) {
        TextStyle st{Face::SignBold, header.h * 0.8, 0.5};
        draw::source(pen.cr, p.colour("labelColour", Colour::hex(0xfbf3dc)));
        drawText(pen.cr, p.text("label"), header.cx, header.cy + capHeight(pen.cr, st) / 2, st, 0);
        if (lit) draw::glow(pen.cr, {header.cx, header.cy}, header.w * 0.6, header.h, glowC, 0.2);
    }
    // Glass front with shelves of products.
    Box glass = Box::fromEdges(b.left() + b.w * 0.07, b.top() + b.h * 0.16, b.left() + b.w * 0.66, b.top() + b.h * 0.78);
    draw::rect(pen.cr, glass.grown(1));
    draw::fill(pen.cr, body.shade(-0.6));
    draw::fillVertical(pen.cr, glass, lit ? Colour::hex(0x3a4a46) : Colour::hex(0x141c1c), Colour::hex(0x0d1414));
    cairo_save(pen.cr);
    draw::rect(pen.cr, glass);
    // The clip keeps the goods, the light and the slanted reflection within the glass, and it
    // stays on until the restore after the reflection.
    cairo_clip(pen.cr);
    double rowH = glass.h / shelves, colW = glass.w / columns;
    for (int r = 0; r < shelves; ++r) {
        double shelfY = glass.top() + rowH * (r + 1) - 1;
        for (int c = 0; c < columns; ++c) {
            // The lattice value is scaled to the number of colours: with 5 of them, 0.5 picks
            // index 2. The final remainder catches a value of exactly 1, which would otherwise
            // read index 5, one past the end.
            Colour pc = products[static_cast<size_t>(Noise::lattice(r, c, seed) * products.size()) % products.size()];
            // Row and column are swapped and the seed is moved by one, so whether an item is a
            // bottle does not go hand in hand with its colour.
            bool bottle = Noise::lattice(c, r, seed + 1) > 0.6;
            double cx = glass.left() + colW * (c + 0.5);
            // Both shapes have their bottom 1% of the row height above shelfY: 0.36 less half of
            // 0.7 for a bottle, 0.27 less half of 0.52 for a can. When changing a height, change
            // the centre with it or the item floats or sinks.
            Box can = bottle ? Box{cx, shelfY - rowH * 0.36, colW * 0.34, rowH * 0.7}
                             : Box{cx, shelfY - rowH * 0.27, colW * 0.5, rowH * 0.52};
            draw::roundedRect(pen.cr, can, bottle ? can.w * 0.35 : 0.8);
            draw::fillPattern(pen.cr, draw::linear(can.left(), 0, can.right(), 0,
                                                {{0, pc.shade(-0.4)}, {0.35, pc.shade(0.25)}, {1, pc.shade(-0.5)}}));
            draw::rect(pen.cr, {can.cx, can.cy, can.w, can.h * 0.18});
            draw::fill(pen.cr, Colour{1, 1, 1, 0.35});
            // Price tag spiral.
            draw::rect(pen.cr, {cx, shelfY + 0.2, colW * 0.35, 0.9});
            draw::fill(pen.cr, Colour::hex(0xd8dcd6).withAlpha(0.8));
        }
        draw::rect(pen.cr, {glass.cx, shelfY + 0.5, glass.w, 1});
        draw::fill(pen.cr, Colour::hex(0x8e9a98));
    }
    if (lit) {
        // Screen blending only brightens, so the light lies over the goods without greying them.
        // The operator goes back to OVER before the reflection, which is drawn in the same saved
        // state.
        cairo_set_operator(pen.cr, CAIRO_OPERATOR_SCREEN);
        draw::rect(pen.cr, glass);
        draw::fillPattern(pen.cr, draw::linear(0, glass.top(), 0, glass.bottom(),
                                            {{0, glowC.withAlpha(0.35)}, {0.5, glowC.withAlpha(0.12)}, {1, glowC.withAlpha(0.05)}}));
        cairo_set_operator(pen.cr, CAIRO_OPERATOR_OVER);
    }
    draw::polygon(pen.cr, {{glass.left() + glass.w * 0.1, glass.bottom()}, {glass.left() + glass.w * 0.5, glass.top()},
                        {glass.left() + glass.w * 0.62, glass.top()}, {glass.left() + glass.w * 0.22, glass.bottom()}});
    draw::fill(pen.cr, Colour{1, 1, 1, 0.06});
    cairo_restore(pen.cr);
    // Side panel: display, buttons, coin slot.
    double px = b.left() + b.w * 0.83;
    Box display{px, b.top() + b.h * 0.2, b.w * 0.2, b.h * 0.04};
    draw::rect(pen.cr, display);
    draw::fill(pen.cr, Colour::hex(0x0c1a10));
    if (lit) {
        TextStyle st{Face::MonoBold, display.h * 0.8, 0};
        draw::source(pen.cr, Colour::hex(0x9cff7a));
        drawText(pen.cr, p.text("display", "0.50"), display.cx, display.cy + capHeight(pen.cr, st) / 2, st, 0);
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 2; ++c) {
            // The keys stand 5.5% of the cabinet's width to each side of the panel's middle and
            // are 8% wide, which leaves 3% between the two columns.
            Box k{px - b.w * 0.055 + c * b.w * 0.11, b.top() + b.h * (0.29 + r * 0.055), b.w * 0.08, b.h * 0.035};
            draw::bevel(pen.cr, k, Colour::hex(0xd9d7cc), 0.5, 0.6);
        }
    }
    Box slot{px, b.top() + b.h * 0.56, b.w * 0.1, b.h * 0.08};
    draw::metal(pen.cr, slot, Colour::hex(0xaab2b1), false, 0.8);
    draw::rect(pen.cr, {slot.cx, slot.cy, 0.8, slot.h * 0.6});
    draw::fill(pen.cr, Colour::hex(0x0d0f0f));
    Box ret{px, b.top() + b.h * 0.7, b.w * 0.12, b.h * 0.06};
    draw::roundedRect(pen.cr, ret, 0.8);
    draw::fill(pen.cr, Colour::hex(0x141818));
    // Pick-up flap.
    Box flap{b.cx - b.w * 0.12, b.top() + b.h * 0.87, b.w * 0.55, b.h * 0.08};
    draw::rect(pen.cr, flap.grown(0.8));
    draw::fill(pen.cr, body.shade(-0.5));
    draw::fillVertical(pen.cr, flap, Colour::hex(0x1a1e1e), Colour::hex(0x303838));
}

// Reads everything first, then draws the housing and display, then the keys in order. Keys are
// known by their index from 0 in "keys", and "pressed", "lit", "only", "keyCentres" and
// "keyColours" all use that index, so reordering the keys means reordering those too.
void paintKeypad(const Pen& pen, const Params& p) {
    Box b = p.box("box");
    std::vector<std::string> keys = p.has("keys") ? p.texts("keys")
                                                  : std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
    int cols = p.integer("columns", 3);
    if (cols <= 0 || cols > 16) p.fail("\"columns\" must be 1 to 16");
    Colour housing = p.colour("colour", Colour::hex(0x8c9594));
    Colour keyC = p.colour("keyColour", Colour::hex(0xd9dcd4));
    Colour legend = p.colour("legendColour", Colour::hex(0x1d2626));
    Colour litC = p.colour("litColour", Colour::hex(0xffc85a));
    std::vector<int> pressed = p.has("pressed") ? p.integers("pressed") : std::vector<int>{};
    std::vector<int> lit = p.has("lit") ? p.integers("lit") : std::vector<int>{};
    // As with the lockers, 0 or more paints a single key without housing or display, ready to lie
    // over the full picture in a pressed or lit state.
    int only = p.integer("only", -1);
    Face face = faceNamed(p, "font", Face::SignBold);
    bool hasDisplay = p.has("display");
    std::string displayText;
    Colour displayC = Colour::hex(0x8dffa8);
    std::optional<Box> displayBox;
    if (hasDisplay) {
        // "display" takes three forms: a string is the text to show, true or false switches an
        // empty display on or off, and an object can set text, colour and box.
        const Json& d = p.raw("display");
        if (d.is_string()) {
            displayText = d.get<std::string>();
        } else if (d.is_boolean()) {
            hasDisplay = d.get<bool>();
        } else {
            Params dp = p.child("display");
            displayText = dp.text("text", "");
            displayC = dp.colour("colour", displayC);
            if (dp.has("box")) displayBox = dp.box("box");
            dp.finish();
        }
    }
    // Rounds up, so a part-filled last row still gets its height: 12 keys in 3 columns make 4
    // rows, 13 make 5.
    int rows = static_cast<int>((keys.size() + static_cast<size_t>(cols) - 1) / static_cast<size_t>(cols));
    double pad = b.w * 0.1;
    Box area = b.inset(pad);
    if (hasDisplay) {
        Box disp = displayBox ? *displayBox : Box{b.cx, area.top() + area.h * 0.09, area.w, area.h * 0.16};
        // Only the painting depends on "only". The display's box is worked out and the key area
        // shortened in both cases, so a key painted alone lands exactly where it does in the full
        // picture.
        if (only < 0) {
            draw::contactShadow(pen.cr, {b.cx + 1, b.cy + 2}, b.w * 0.62, b.h * 0.56, 0.35);
            draw::bevel(pen.cr, b, housing, std::max(1.0, b.w * 0.04), b.w * 0.06);
            draw::fillVertical(pen.cr, disp, Colour::hex(0x071a10), Colour::hex(0x0f2a1a), 1);
            if (!displayText.empty()) {
                TextStyle st{Face::MonoBold, disp.h * 0.62, disp.h * 0.08};
                double ch = capHeight(pen.cr, st);
                draw::glow(pen.cr, {disp.cx, disp.cy}, disp.w * 0.45, disp.h * 0.6, displayC, 0.18);
                draw::source(pen.cr, displayC);
                drawText(pen.cr, displayText, disp.cx, disp.cy + ch / 2, st, 0);
            }
        }
        // By default the display covers from 1% to 17% of the area's height and the keys start at
        // 23%. The right-hand side uses the old area throughout, before it is replaced.
        area = Box::fromEdges(area.left(), disp.bottom() + area.h * 0.06, area.right(), area.bottom());
    } else if (only < 0) {
        draw::contactShadow(pen.cr, {b.cx + 1, b.cy + 2}, b.w * 0.62, b.h * 0.56, 0.35);
        draw::bevel(pen.cr, b, housing, std::max(1.0, b.w * 0.04), b.w * 0.06);
    }
    double kw = area.w / cols, kh = area.h / rows;
    // Keys on a grid below the display, or at given centres to match a scene's hotspots.
    Polygon centres = p.has("keyCentres") ? p.points("keyCentres") : Polygon{};
    if (!centres.empty() && centres.size() != keys.size()) p.fail("\"keyCentres\" needs one x, y pair per key");
    // Given centres do not change the default key size, which still comes from the grid, so widely
    // spaced centres may call for a "keySize" as well.
    std::vector<double> keySize = p.has("keySize") ? p.numbers("keySize") : std::vector<double>{kw * 0.8, kh * 0.8};
    if (keySize.size() != 2) p.fail("\"keySize\" is [width, height]");
    bool round = p.flag("round", false);
    // Keys with a role of their own (enter, delete) may have their own cap colour; null keeps
    // "keyColour".
    std::vector<std::optional<Colour>> capColours(keys.size());
    if (p.has("keyColours")) {
        const Json& list = p.raw("keyColours");
        if (!list.is_array() || list.size() != keys.size()) p.fail("\"keyColours\" needs one colour or null per key");
        for (size_t i = 0; i < keys.size(); ++i)
            if (!list[i].is_null()) capColours[i] = p.colourValue(list[i], "keyColours");
    }
    // keyC is overwritten for each key in the loop. Without this copy, a key with no colour of its
    // own would take on that of the key before it.
    const Colour plainKey = keyC;
    for (size_t i = 0; i < keys.size(); ++i) {
        int idx = static_cast<int>(i);
        if (only >= 0 && idx != only) continue;
        keyC = capColours[i].value_or(plainKey);
        int c = idx % cols, r = idx / cols;
        Box k = centres.empty() ? Box{area.left() + kw * (c + 0.5), area.top() + kh * (r + 0.5), keySize[0], keySize[1]}
                                : Box{centres[i].x, centres[i].y, keySize[0], keySize[1]};
        double kr = round ? std::min(k.w, k.h) / 2 : k.w * 0.12;
        bool isPressed = std::find(pressed.begin(), pressed.end(), idx) != pressed.end();
        bool isLit = std::find(lit.begin(), lit.end(), idx) != lit.end();
        // The depth is how far a key stands out, 12% of its height and at least 0.6. A key 10 tall
        // gets 1.2: raised, it has a dark side showing 0.72 below it; pressed, it moves down by
        // 0.6.
        double depth = std::max(0.6, k.h * 0.12);
        if (isPressed) {
            // A pressed key sits lower, darker, with its top edge in shadow.
            Box kp{k.cx, k.cy + depth * 0.5, k.w, k.h};
            draw::roundedRect(pen.cr, kp.grown(0.4), kr);
            draw::fill(pen.cr, housing.shade(-0.55));
            draw::roundedRect(pen.cr, kp, kr);
            draw::fillPattern(pen.cr, draw::linear(0, kp.top(), 0, kp.bottom(),
                                                {{0, keyC.shade(-0.38)}, {0.35, keyC.shade(-0.22)}, {1, keyC.shade(-0.15)}}));
            // From here on k is the lowered key, so the lit wash and the legend move down with it.
            k = kp;
        } else {
            draw::roundedRect(pen.cr, {k.cx, k.cy + depth * 0.6, k.w, k.h}, kr);
            draw::fill(pen.cr, keyC.shade(-0.5));
            draw::bevel(pen.cr, k, keyC, depth * 0.7, kr);
        }
        // A key can be pressed and lit at once, as the two are tested separately. The wash is
        // see-through, so the cap beneath still shows, and the legend is drawn last to stay
        // readable over the glow.
        if (isLit) {
            draw::roundedRect(pen.cr, k, kr);
            draw::fill(pen.cr, litC.withAlpha(0.45));
            draw::glow(pen.cr, {k.cx, k.cy}, k.w * 1.1, k.h * 1.1, litC, 0.45);
        }
        TextStyle st{face, k.h * 0.55, 0};
        draw::source(pen.cr, isLit ? litC.shade(-0.6) : legend);
        drawText(pen.cr, keys[i], k.cx, k.cy + capHeight(pen.cr, st) / 2, st, 0);
    }
}

// The bezel is drawn outside "box", and all that follows the glass is clipped to its rounded
// corners. The text goes under the scan lines and the reflection so that both seem to lie on the
// glass in front of it. A screen that is off loses its text and glow but keeps the other two.
void paintScreen(const Pen& pen, const Params& p) {
    Box b = p.box("box");
    Colour phosphor = p.colour("colour", Colour::hex(0x86f5b0));
    Colour back = p.colour("background", Colour::hex(0x051510));
    bool bezel = p.flag("bezel", true);
    bool scan = p.flag("scanlines", true);
    bool on = p.flag("on", true);
    Face face = faceNamed(p, "font", Face::MonoBold);
    double size = p.num("size", b.h * 0.14);
    int align = alignNamed(p, "align", 0);
    if (bezel) {
        draw::contactShadow(pen.cr, {b.cx + 1, b.cy + 2}, b.w * 0.62, b.h * 0.62, 0.35);
        draw::bevel(pen.cr, b.grown(b.w * 0.06), p.colour("bezelColour", Colour::hex(0x2f3a39)), 1.5, b.w * 0.05);
    }
    draw::roundedRect(pen.cr, b, b.w * 0.03);
    draw::fillPattern(pen.cr, draw::radial(b.cx, b.cy, std::max(b.w, b.h) * 0.7,
                                        {{0, on ? back.shade(0.08) : back.shade(-0.2)}, {1, back.shade(-0.5)}}));
    cairo_save(pen.cr);
    draw::roundedRect(pen.cr, b, b.w * 0.03);
    cairo_clip(pen.cr);
    if (on && p.has("text")) {
        auto lines = splitLines(p.text("text"));
        TextStyle st{face, size, p.num("spacing", 0)};
        double lead = size * 1.25;
        double ch = capHeight(pen.cr, st);
        // Centres the block of lines on the screen by moving the first baseline up by half the
        // total line spacing. Three lines at size 10 are 12.5 apart, so the first goes 12.5 above
        // the centre line and the second lands on it.
        double y0 = b.cy - lead * static_cast<double>(lines.size() - 1) / 2 + ch / 2;
        // x is the left edge, the middle or the right edge of the text, depending on the
        // alignment, with a margin of 8% at the sides. drawText gets the same align value, and the
        // two must agree.
        double x = align < 0 ? b.left() + b.w * 0.08 : align == 0 ? b.cx : b.right() - b.w * 0.08;
        // A blurred copy goes down first and the sharp, lighter text over it, which gives the
        // letters a halo.
        pen.canvas.blurred(b, size * 0.25, [&](cairo_t* cr) {
            draw::source(cr, phosphor);
            for (size_t i = 0; i < lines.size(); ++i) drawText(cr, lines[i], x, y0 + lead * static_cast<double>(i), st, align);
        }, 0.8);
        draw::source(pen.cr, phosphor.shade(0.35));
        for (size_t i = 0; i < lines.size(); ++i) drawText(pen.cr, lines[i], x, y0 + lead * static_cast<double>(i), st, align);
    }
    if (on) draw::glow(pen.cr, {b.cx, b.cy}, b.w * 0.6, b.h * 0.6, phosphor, 0.1);
    if (scan) {
        draw::source(pen.cr, Colour{0, 0, 0, 0.22});
        // The bars are gathered in one path and filled together after the loop. Each darkens 0.45
        // of every 1.2 units, a little over a third of the screen.
        for (double y = b.top(); y < b.bottom(); y += 1.2) {
            cairo_rectangle(pen.cr, b.left(), y, b.w, 0.45);
        }
        cairo_fill(pen.cr);
    }
    // Glass reflection.
    draw::polygon(pen.cr, {{b.left(), b.top()}, {b.left() + b.w * 0.55, b.top()}, {b.left() + b.w * 0.25, b.bottom()}, {b.left(), b.bottom()}});
    draw::fill(pen.cr, Colour{1, 1, 1, 0.04});
    cairo_restore(pen.cr);
}

// Layers a soft shadow, the sheet, faint stains, ruled lines and the text, then fixes the note
// with tape or a pin. What belongs to the paper is drawn inside a clip to the sheet; the tape is
// not.
void paintNote(const Pen& pen, const Params& p) {
    Box b = p.box("box");
    Colour paper = p.colour("paper", Colour::hex(0xeee7d2));
    Colour ink = p.colour("ink", Colour::hex(0x23304a));
    bool lined = p.flag("lined", false);
    bool tape = p.flag("tape", true);
    uint32_t seed = pen.seed(p);
    pen.canvas.blurred(b, 1.6, [&](cairo_t* cr) {
        draw::rect(cr, {b.cx + 1.2, b.cy + 1.8, b.w, b.h});
        draw::fill(cr, Colour{0, 0, 0, 0.45});
    });
    draw::rect(pen.cr, b);
    draw::fillPattern(pen.cr, draw::linear(b.left(), b.top(), b.right(), b.bottom(),
                                        {{0, paper.shade(0.08)}, {0.7, paper}, {1, paper.shade(-0.12)}}));
    cairo_save(pen.cr);
    draw::rect(pen.cr, b);
    cairo_clip(pen.cr);
    pen.canvas.paintField(b, [=](double x, double y) {
        double n = Noise::fbm(x / 5, y / 5, seed, 3);
        // The stain is one brown whose opacity follows the noise: nothing up to 0.45, 0.07 at 0.65
        // and at most 0.12, which is reached near 0.79. Most of the sheet's own shading therefore
        // shows through.
        return Colour{0.35, 0.3, 0.2, std::clamp((n - 0.45) * 0.35, 0.0, 0.12)};
    });
    if (lined) {
        draw::source(pen.cr, Colour::hex(0x7c9cc8, 0.45));
        cairo_set_line_width(pen.cr, 0.35);
        // Rules start at 18% of the height and repeat every 12%, which makes seven, the last at
        // 90%. The text has its own spacing from the font size and does not follow them.
        for (double y = b.top() + b.h * 0.18; y < b.bottom(); y += b.h * 0.12) {
            cairo_move_to(pen.cr, b.left(), y);
            cairo_line_to(pen.cr, b.right(), y);
        }
        cairo_stroke(pen.cr);
    }
    if (p.has("text")) {
        auto lines = splitLines(p.text("text"));
        TextStyle st{faceNamed(p, "font", Face::SerifItalic), p.num("size", b.h * 0.16), 0};
        double lead = st.size * 1.15;
        double ch = capHeight(pen.cr, st);
        double y0 = b.cy - lead * static_cast<double>(lines.size() - 1) / 2 + ch / 2;
        draw::source(pen.cr, ink);
        for (size_t i = 0; i < lines.size(); ++i) drawText(pen.cr, lines[i], b.cx, y0 + lead * static_cast<double>(i), st, 0);
    }
    // The clip must be gone before the tape, since half of the tape lies above the sheet's top
    // edge.
    cairo_restore(pen.cr);
    if (tape) {
        cairo_save(pen.cr);
        // Moving the origin to the middle of the top edge first makes the tape turn about its own
        // centre. The negative angle, about 4.6 degrees, lifts its right end.
        cairo_translate(pen.cr, b.cx, b.top());
        cairo_rotate(pen.cr, -0.08);
        draw::rect(pen.cr, {0, 0, b.w * 0.45, std::max(3.0, b.h * 0.12)});
        draw::fill(pen.cr, Colour{0.93, 0.92, 0.82, 0.55});
        cairo_restore(pen.cr);
    }
    if (p.has("pin")) {
        Colour pin = p.colour("pin");
        Point c{b.cx, b.top() + b.h * 0.1};
        draw::contactShadow(pen.cr, {c.x + 0.8, c.y + 1}, 2, 1.6, 0.5);
        draw::ellipse(pen.cr, {c.x, c.y, 2.6, 2.6});
        draw::fillPattern(pen.cr, draw::radial(c.x - 0.5, c.y - 0.5, 1.8, {{0, pin.shade(0.6)}, {1, pin.shade(-0.3)}}));
    }
}

// Draws a pictogram in one colour, with coordinates as fractions of s, the shorter side of the
// box, so it keeps its proportions in a box of any shape. Colour and line width are set once here
// and reused by the strokes and fills below; a step that changes them must come last in its icon.
// p is there only to report an unknown name.
void drawIcon(cairo_t* cr, const std::string& icon, const Box& box, const Colour& c, const Params& p) {
    double s = std::min(box.w, box.h);
    double x = box.cx, y = box.cy;
    draw::source(cr, c);
    cairo_set_line_width(cr, s * 0.09);
    if (icon == "exit") {
        // A running figure leaving through a door.
        draw::rect(cr, {x + s * 0.25, y, s * 0.28, s * 0.7});
        cairo_stroke(cr);
        draw::ellipse(cr, {x - s * 0.12, y - s * 0.28, s * 0.14, s * 0.14});
        cairo_fill(cr);
        // The body with one leg, the other leg and the arms are three separate runs in one path,
        // so a single stroke draws the whole figure.
        cairo_move_to(cr, x - s * 0.15, y - s * 0.15);
        cairo_line_to(cr, x - s * 0.2, y + s * 0.08);
        cairo_line_to(cr, x - s * 0.05, y + s * 0.3);
        cairo_move_to(cr, x - s * 0.2, y + s * 0.08);
        cairo_line_to(cr, x - s * 0.36, y + s * 0.3);
        cairo_move_to(cr, x - s * 0.33, y - s * 0.05);
        cairo_line_to(cr, x - s * 0.15, y - s * 0.12);
        cairo_line_to(cr, x + s * 0.02, y - s * 0.02);
        cairo_stroke(cr);
    } else if (icon == "shower") {
        cairo_move_to(cr, x - s * 0.3, y - s * 0.35);
        cairo_line_to(cr, x + s * 0.05, y - s * 0.35);
        cairo_line_to(cr, x + s * 0.05, y - s * 0.2);
        cairo_stroke(cr);
        // From pi to two pi is the upper half of the circle on screen, which makes a dome above
        // the spray.
        cairo_arc(cr, x + s * 0.05, y - s * 0.12, s * 0.14, M_PI, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_line_width(cr, s * 0.05);
        for (int i = -2; i <= 2; ++i) {
            cairo_move_to(cr, x + s * 0.05 + i * s * 0.05, y - s * 0.02);
            // The jets start 0.05 apart and end 0.11 apart, so they fan out evenly about the
            // middle one.
            cairo_line_to(cr, x + s * 0.05 + i * s * 0.11, y + s * 0.38);
        }
        cairo_stroke(cr);
    } else if (icon == "pool") {
        draw::ellipse(cr, {x + s * 0.18, y - s * 0.28, s * 0.15, s * 0.15});
        cairo_fill(cr);
        cairo_move_to(cr, x - s * 0.32, y - s * 0.02);
        cairo_line_to(cr, x + s * 0.02, y - s * 0.2);
        cairo_line_to(cr, x + s * 0.28, y - s * 0.05);
        cairo_stroke(cr);
        for (int i = 0; i < 2; ++i) {
            // Two waves, the second 0.18 below the first. Each is four curves 0.2 long, running
            // from -0.4 to 0.4, and each curve bends up first and then down, so they join into a
            // smooth ripple.
            double yy = y + s * (0.12 + i * 0.18);
            cairo_move_to(cr, x - s * 0.4, yy);
            for (int k = 0; k < 4; ++k)
                cairo_curve_to(cr, x - s * 0.4 + (k + 0.25) * s * 0.2, yy - s * 0.07, x - s * 0.4 + (k + 0.75) * s * 0.2,
                               yy + s * 0.07, x - s * 0.4 + (k + 1) * s * 0.2, yy);
            cairo_stroke(cr);
        }
    } else if (icon == "lockers") {
        for (int i = -1; i <= 1; ++i) {
            draw::rect(cr, {x + i * s * 0.24, y, s * 0.2, s * 0.7});
            cairo_stroke(cr);
            draw::rect(cr, {x + i * s * 0.24, y - s * 0.22, s * 0.1, s * 0.03});
            cairo_fill(cr);
        }
    } else if (icon == "warning") {
        draw::polygon(cr, {{x, y - s * 0.38}, {x + s * 0.4, y + s * 0.32}, {x - s * 0.4, y + s * 0.32}});
        cairo_stroke(cr);
        draw::rect(cr, {x, y - s * 0.02, s * 0.07, s * 0.3});
        cairo_fill(cr);
        draw::ellipse(cr, {x, y + s * 0.2, s * 0.08, s * 0.08});
        cairo_fill(cr);
    } else if (icon == "noRunning") {
        draw::ellipse(cr, {x, y, s * 0.8, s * 0.8});
        cairo_stroke(cr);
        draw::ellipse(cr, {x + s * 0.05, y - s * 0.2, s * 0.12, s * 0.12});
        cairo_fill(cr);
        cairo_move_to(cr, x, y - s * 0.1);
        cairo_line_to(cr, x - s * 0.05, y + s * 0.1);
        cairo_line_to(cr, x + s * 0.1, y + s * 0.28);
        cairo_move_to(cr, x - s * 0.05, y + s * 0.1);
        cairo_line_to(cr, x - s * 0.2, y + s * 0.25);
        cairo_stroke(cr);
        cairo_move_to(cr, x - s * 0.28, y - s * 0.28);
        cairo_line_to(cr, x + s * 0.28, y + s * 0.28);
        // The red bar comes last so that it crosses both figure and ring. Its ends lie 0.28 out
        // each way, about 0.396 from the centre, and so meet the ring at 0.4. It sets its own
        // colour, after which the icon's colour is no longer current.
        draw::stroke(cr, Colour::hex(0xd23b32), s * 0.1);
    } else if (icon == "arrowUp" || icon == "stairs") {
        cairo_move_to(cr, x - s * 0.3, y + s * 0.3);
        // Each pass goes 0.2 up and 0.2 to the right, so three of them climb from the lower left
        // at -0.3, 0.3 to the upper right at 0.3, -0.3.
        for (int i = 0; i < 3; ++i) {
            cairo_rel_line_to(cr, 0, -s * 0.2);
            cairo_rel_line_to(cr, s * 0.2, 0);
        }
        cairo_stroke(cr);
    } else {
        p.fail("unknown icon \"" + icon + "\" (exit, shower, pool, lockers, warning, noRunning, stairs)");
    }
}

// The outline is written once, pointing right, and turned to the other directions. Positive angles
// turn clockwise on screen because y grows downwards, which is why "down" is a positive quarter
// turn and "up" a negative one.
void drawArrow(cairo_t* cr, const std::string& dir, const Box& box, const Colour& c, const Params& p) {
    double s = std::min(box.w, box.h) * 0.7;
    double angle = 0;
    if (dir == "right") angle = 0;
    else if (dir == "down") angle = M_PI / 2;
    else if (dir == "left") angle = M_PI;
    else if (dir == "up") angle = -M_PI / 2;
    else p.fail("\"arrow\" must be left, right, up or down");
    // The direction has been checked by now, so a bad one is refused before the state is saved and
    // no save is left without its restore.
    cairo_save(cr);
    cairo_translate(cr, box.cx, box.cy);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, -s * 0.45, -s * 0.12);
    cairo_line_to(cr, s * 0.05, -s * 0.12);
    cairo_line_to(cr, s * 0.05, -s * 0.38);
    cairo_line_to(cr, s * 0.5, 0);
    cairo_line_to(cr, s * 0.05, s * 0.38);
    cairo_line_to(cr, s * 0.05, s * 0.12);
    cairo_line_to(cr, -s * 0.45, s * 0.12);
    cairo_close_path(cr);
    draw::fill(cr, c);
    cairo_restore(cr);
}

// Works with a content box that shrinks as parts claim space: an icon takes a square at the left,
// an arrow a square at one end, and the text is centred in what remains. With content 94 by 14 on
// a sign 20 high, an icon and its gap take 16 and a right arrow 14, leaving 64 for the text.
void paintSign(const Pen& pen, const Params& p) {
    Box b = p.box("box");
    Colour bg = p.colour("colour", Colour::hex(0x1e5e55));
    Colour fg = p.colour("textColour", Colour::hex(0xf3f0e4));
    bool lit = p.flag("lit", false);
    double radius = p.num("radius", std::min(b.w, b.h) * 0.12);
    // The glow is painted before the panel, so only the part beyond the edges remains as a halo.
    if (lit) draw::glow(pen.cr, {b.cx, b.cy}, b.w * 0.9, b.h * 1.6, bg.shade(0.3), 0.35);
    pen.canvas.blurred(b, 1.2, [&](cairo_t* cr) {
        draw::roundedRect(cr, {b.cx + 0.8, b.cy + 1.2, b.w, b.h}, radius);
        draw::fill(cr, Colour{0, 0, 0, 0.4});
    });
    draw::bevel(pen.cr, b, bg, std::max(0.6, b.h * 0.06), radius);
    if (p.has("border")) {
        draw::roundedRect(pen.cr, b.inset(b.h * 0.08), radius * 0.7);
        draw::stroke(pen.cr, p.colour("border"), std::max(0.4, b.h * 0.04));
    }
    Box content = b.inset(b.h * 0.15);
    if (p.has("icon")) {
        Box ib{content.left() + content.h / 2, content.cy, content.h, content.h};
        drawIcon(pen.cr, p.text("icon"), ib, fg, p);
        content = Box::fromEdges(ib.right() + b.h * 0.1, content.top(), content.right(), content.bottom());
    }
    if (p.has("arrow")) {
        std::string dir = p.text("arrow");
        bool left = dir == "left";
        // Only "left" goes to the left end, to the right of an icon if there is one; up, down and
        // right go to the right end.
        Box ab = left ? Box{content.left() + content.h / 2, content.cy, content.h, content.h}
                      : Box{content.right() - content.h / 2, content.cy, content.h, content.h};
        drawArrow(pen.cr, dir, ab, fg, p);
        content = left ? Box::fromEdges(ab.right(), content.top(), content.right(), content.bottom())
                       : Box::fromEdges(content.left(), content.top(), ab.left(), content.bottom());
    }
    if (p.has("text")) {
        TextStyle st{faceNamed(p, "font", Face::SignBold), p.num("size", content.h * 0.85), p.num("spacing", content.h * 0.04)};
        double w = textWidth(pen.cr, p.text("text"), st);
        // Text is only ever made smaller to fit, never larger: 80 wide in a space of 64 is set at
        // 0.8 of its size. This must come before capHeight is asked for, since the vertical
        // centring depends on the final size.
        if (w > content.w && w > 0) st.size *= content.w / w;
        draw::source(pen.cr, fg);
        drawText(pen.cr, p.text("text"), content.cx, content.cy + capHeight(pen.cr, st) / 2, st, 0);
    }
    if (lit) {
        cairo_set_operator(pen.cr, CAIRO_OPERATOR_SCREEN);
        draw::roundedRect(pen.cr, b, radius);
        // The wash lies over the text as well, so the whole face seems lit from within. No saved
        // state surrounds it, so the operator has to be put back to OVER by hand or later drawing
        // would go on in screen mode.
        draw::fill(pen.cr, bg.shade(0.5).withAlpha(0.25));
        cairo_set_operator(pen.cr, CAIRO_OPERATOR_OVER);
    }
}

// Draws a tube, with a housing around it unless "fixture" is off, and lays two glows over it when
// it is on. An unlit tube has none, so "glow" and "intensity" then change nothing.
void paintLight(const Pen& pen, const Params& p) {
    Box b = p.box("box");
    bool on = p.flag("on", true);
    Colour lightC = p.colour("colour", Colour::hex(0xe9f6dc));
    Colour housing = p.colour("housing", Colour::hex(0xcfd5cf));
    double spread = p.num("glow", 3);
    double intensity = p.num("intensity", 0.55);
    bool fixture = p.flag("fixture", true);
    if (fixture) {
        draw::fillVertical(pen.cr, b, housing.shade(0.1), housing.shade(-0.3), b.h * 0.3);
    }
    // Without a housing the tube fills the whole box.
    Box tube = fixture ? b.inset(b.w * 0.04, b.h * 0.22) : b;
    // This path is shared by the two branches, so the fill that uses it has to be the first
    // drawing in each.
    draw::roundedRect(pen.cr, tube, tube.h / 2);
    if (on) {
        draw::fillPattern(pen.cr, draw::linear(0, tube.top(), 0, tube.bottom(),
                                            {{0, Colour{1, 1, 1, 1}}, {0.6, lightC.shade(0.4)}, {1, lightC}}));
        // A tight glow and a wide, weaker one together give a bright core with a long fall-off.
        // For a tube 100 by 6 with the default spread of 3, the first reaches 68 by 21.6 and the
        // second 129 by 72, at 0.35 of the strength.
        draw::glow(pen.cr, {b.cx, b.cy}, b.w * 0.5 + b.h * spread, b.h * spread * 1.2, lightC, intensity);
        draw::glow(pen.cr, {b.cx, b.cy}, b.w * 0.75 * spread / 3 + b.h * spread * 3, b.h * spread * 4, lightC, intensity * 0.35);
    } else {
        draw::fillPattern(pen.cr, draw::linear(0, tube.top(), 0, tube.bottom(),
                                            {{0, Colour::hex(0xa7b0a8)}, {1, Colour::hex(0x737c76)}}));
        // A dead tube shows its dark ends.
        draw::rect(pen.cr, {tube.left() + tube.h * 0.6, tube.cy, tube.h * 0.8, tube.h});
        draw::fill(pen.cr, Colour::hex(0x3b413e, 0.6));
        draw::rect(pen.cr, {tube.right() - tube.h * 0.6, tube.cy, tube.h * 0.8, tube.h});
        draw::fill(pen.cr, Colour::hex(0x3b413e, 0.6));
    }
}

// Paints from the outside in: the surround, the night sky, its stars, a faint reflection and at
// last the frame bars, so the bars cover stars that fall beneath them.
void paintWindow(const Pen& pen, const Params& p) {
    Box b = p.box("box");
    auto panes = p.has("panes") ? p.integers("panes") : std::vector<int>{3, 1};
    if (panes.size() != 2 || panes[0] <= 0 || panes[1] <= 0 || panes[0] > 64 || panes[1] > 64)
        p.fail("\"panes\" is [columns, rows], each 1 to 64");
    Colour skyTop = p.colour("sky", Colour::hex(0x0b1a33));
    Colour skyBottom = p.colour("skyBottom", Colour::hex(0x27466a));
    Colour frame = p.colour("frame", Colour::hex(0xd8ddd6));
    bool stars = p.flag("stars", true);
    uint32_t seed = pen.seed(p);
    draw::rect(pen.cr, b.grown(1.5));
    draw::fill(pen.cr, frame.shade(-0.2));
    draw::fillVertical(pen.cr, b, skyTop, skyBottom);
    if (stars) {
        Rng rng(seed + 23);
        // One star for every 60 square units keeps the density the same at any size: a window of
        // 120 by 60 gets 120 stars.
        int n = static_cast<int>(b.w * b.h / 60);
        for (int i = 0; i < n; ++i) {
            // Each star draws its x, y and brightness from the generator in that order. Another
            // draw added in this loop would move all the stars after it.
            double x = rng.uniform(b.left(), b.right()), y = rng.uniform(b.top(), b.bottom());
            draw::ellipse(pen.cr, {x, y, 0.45, 0.45});
            draw::fill(pen.cr, Colour{0.9, 0.95, 1, rng.uniform(0.2, 0.7)});
        }
    }
    // Reflection of the lit hall on the glass.
    draw::rect(pen.cr, b);
    draw::fillPattern(pen.cr, draw::linear(b.left(), b.top(), b.right(), b.bottom(),
                                        {{0, Colour{1, 1, 1, 0.08}}, {0.4, Colour{1, 1, 1, 0.0}}, {1, Colour{1, 1, 1, 0.05}}}));
    // Bars are 5% of the shorter side of a pane, and at least 0.8. A window 120 by 60 with 3 by 1
    // panes has panes 40 wide and so bars of 2.
    double fw = std::max(0.8, std::min(b.w / panes[0], b.h / panes[1]) * 0.05);
    draw::source(pen.cr, frame);
    // Counting from 1 leaves out the outer edges, which the stroke at the end draws; a window of 1
    // by 1 panes gets no bars. Taking off half of fw centres a bar on the line between two panes.
    for (int i = 1; i < panes[0]; ++i) cairo_rectangle(pen.cr, b.left() + b.w * i / panes[0] - fw / 2, b.top(), fw, b.h);
    for (int j = 1; j < panes[1]; ++j) cairo_rectangle(pen.cr, b.left(), b.top() + b.h * j / panes[1] - fw / 2, b.w, fw);
    cairo_fill(pen.cr);
    draw::rect(pen.cr, b);
    draw::stroke(pen.cr, frame, fw);
}

// Strokes the same line three times to make it look round: dark at full width, the pipe's colour
// at 0.65 and a highlight at 0.22. A width of 3 gives 3, 1.95 and 0.66.
void paintPipe(const Pen& pen, const Params& p) {
    Polygon pts = p.points("points");
    double w = p.num("width", 3);
    Colour c = p.colour("colour", Colour::hex(0xb9c3c2));
    // Stroking uses up the current path, so it is laid again before each of the three strokes.
    auto path = [&]() {
        cairo_move_to(pen.cr, pts[0].x, pts[0].y);
        for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(pen.cr, pts[i].x, pts[i].y);
    };
    path();
    draw::stroke(pen.cr, c.shade(-0.5), w);
    path();
    draw::stroke(pen.cr, c, w * 0.65);
    cairo_save(pen.cr);
    // The highlight is moved up and to the left by 0.15 of the width, towards the light. The save
    // and restore around it keep that shift from moving the next piece.
    cairo_translate(pen.cr, -w * 0.15, -w * 0.15);
    path();
    draw::stroke(pen.cr, c.shade(0.55), w * 0.22);
    cairo_restore(pen.cr);
}

// "at" is the middle of the ladder at the pool's edge. The rails go "depth" down from there, and
// above it both curve up and over to the right, ending 8 units to the side as the handholds.
void paintLadder(const Pen& pen, const Params& p) {
    Point at = p.point("at");
    double w = p.num("width", 18), depth = p.num("depth", 40);
    Colour c = p.colour("colour", Colour::hex(0xc3cccb));
    int steps = p.integer("steps", 3);
    double under = p.num("waterline", at.y + 4);
    for (double side : {-0.5, 0.5}) {
        double x = at.x + side * w;
        cairo_move_to(pen.cr, x, at.y + depth);
        cairo_line_to(pen.cr, x, at.y);
        cairo_curve_to(pen.cr, x, at.y - 12, x + 2, at.y - 16, x + 8, at.y - 12);
        cairo_line_to(pen.cr, x + 8, at.y - 4);
        // The rail is laid out twice, first wide and dark, then narrower and light, so the dark
        // rim shows on both sides. The two outlines must stay the same, or the light one slips
        // off.
        draw::stroke(pen.cr, c.shade(-0.55), 2.6);
        cairo_move_to(pen.cr, x, at.y + depth);
        cairo_line_to(pen.cr, x, at.y);
        cairo_curve_to(pen.cr, x, at.y - 12, x + 2, at.y - 16, x + 8, at.y - 12);
        cairo_line_to(pen.cr, x + 8, at.y - 4);
        draw::stroke(pen.cr, c.shade(0.3), 1.2);
    }
    for (int i = 0; i < steps; ++i) {
        // Steps come at quarters of the depth: for a depth of 40 they lie 10, 20 and 30 below
        // "at". A fourth would be level with the foot of the rails, so four is the most the rails
        // reach.
        double y = at.y + depth * (0.25 + 0.25 * i);
        draw::rect(pen.cr, {at.x, y, w, 2});
        draw::fill(pen.cr, c.shade(-0.2).withAlpha(y > under ? 0.55 : 1));
    }
    // Below the waterline the metal takes the colour of the water.
    draw::rect(pen.cr, Box::fromEdges(at.x - w, under, at.x + w, at.y + depth + 2));
    draw::fill(pen.cr, Colour::hex(0x2a8a94, 0.35));
}

// Draws the rim, the face, the hour marks, the hands and the hub. "hours" sets how many hours go
// round the dial and moves both the marks and the hour hand, so dials other than the usual twelve
// work; the minute hand always counts 60.
void paintClock(const Pen& pen, const Params& p) {
    Point c = p.point("centre");
    double r = p.num("radius", 10);
    int hours = p.integer("hours", 12);
    auto time = p.has("time") ? p.numbers("time") : std::vector<double>{10, 10};
    if (hours <= 0 || hours > 60) p.fail("\"hours\" must be 1 to 60");
    if (time.size() != 2) p.fail("\"time\" is [hours, minutes]");
    draw::contactShadow(pen.cr, {c.x + 1, c.y + 1.5}, r * 1.1, r * 1.1, 0.35);
    draw::ellipse(pen.cr, {c.x, c.y, 2 * r, 2 * r});
    draw::metal(pen.cr, {c.x, c.y, 2 * r, 2 * r}, p.colour("rim", Colour::hex(0x9aa3a2)), false, r);
    draw::ellipse(pen.cr, {c.x, c.y, 1.8 * r, 1.8 * r});
    draw::fillPattern(pen.cr, draw::radial(c.x - r * 0.2, c.y - r * 0.2, r, {{0, Colour::hex(0xf6f4ea)}, {1, Colour::hex(0xd8d6c8)}}));
    for (int i = 0; i < hours; ++i) {
        // Taking off a quarter turn puts mark 0 at the top, and since y grows downwards the marks
        // go on clockwise.
        double a = 2 * M_PI * i / hours - M_PI / 2;
        cairo_move_to(pen.cr, c.x + std::cos(a) * r * 0.72, c.y + std::sin(a) * r * 0.72);
        cairo_line_to(pen.cr, c.x + std::cos(a) * r * 0.84, c.y + std::sin(a) * r * 0.84);
    }
    draw::stroke(pen.cr, Colour::hex(0x1d2222), r * 0.06);
    // The remainder brings 24-hour times onto the dial and the minutes move the hour hand on
    // between marks. On a 12-hour dial, [14, 30] becomes 2.5 and stands 75 degrees from the top,
    // while the minute hand is at 180.
    double h = std::fmod(time[0], hours) + time[1] / 60;
    double ha = 2 * M_PI * h / hours - M_PI / 2, ma = 2 * M_PI * time[1] / 60 - M_PI / 2;
    cairo_move_to(pen.cr, c.x, c.y);
    cairo_line_to(pen.cr, c.x + std::cos(ha) * r * 0.45, c.y + std::sin(ha) * r * 0.45);
    draw::stroke(pen.cr, Colour::hex(0x1d2222), r * 0.1);
    cairo_move_to(pen.cr, c.x, c.y);
    cairo_line_to(pen.cr, c.x + std::cos(ma) * r * 0.7, c.y + std::sin(ma) * r * 0.7);
    draw::stroke(pen.cr, Colour::hex(0x1d2222), r * 0.06);
    draw::ellipse(pen.cr, {c.x, c.y, r * 0.12, r * 0.12});
    draw::fill(pen.cr, Colour::hex(0xb3322c));
}

// Draws a metal oval over a soft dark edge, then cuts seven dark slots into it.
void paintDrain(const Pen& pen, const Params& p) {
    Box b = p.box("box");
    Colour c = p.colour("colour", Colour::hex(0x8d9695));
    draw::ellipse(pen.cr, b.grown(1));
    draw::fill(pen.cr, Colour{0, 0, 0, 0.35});
    draw::ellipse(pen.cr, b);
    draw::metal(pen.cr, b, c, false, std::min(b.w, b.h) / 2);
    cairo_save(pen.cr);
    draw::ellipse(pen.cr, b.inset(b.w * 0.12, b.h * 0.12));
    // The slots are plain bars as tall as the box, and this clip trims them to the inner oval so
    // the metal rim stays whole.
    cairo_clip(pen.cr);
    draw::source(pen.cr, Colour::hex(0x101515));
    // Bars 0.06 of the width wide stand 0.12 apart, so slots and metal between them are equal;
    // taking off 0.03 centres the middle slot.
    for (int i = -3; i <= 3; ++i) cairo_rectangle(pen.cr, b.cx + i * b.w * 0.12 - b.w * 0.03, b.top(), b.w * 0.06, b.h);
    cairo_fill(pen.cr);
    cairo_restore(pen.cr);
}

// A shadow slightly larger and lower than the pad makes it stand out from the floor, and a
// gradient from light to dark rounds it.
void paintPad(const Pen& pen, const Params& p) {
    Box b = p.box("box");
    Colour c = p.colour("colour", Colour::hex(0x7b8583));
    bool lit = p.flag("lit", false);
    Colour litC = p.colour("litColour", Colour::hex(0x8cffb4));
    draw::ellipse(pen.cr, {b.cx, b.cy + b.h * 0.12, b.w * 1.04, b.h * 1.1});
    draw::fill(pen.cr, Colour{0, 0, 0, 0.35});
    draw::ellipse(pen.cr, b);
    draw::fillPattern(pen.cr, draw::linear(0, b.top(), 0, b.bottom(), {{0, c.shade(0.25)}, {1, c.shade(-0.3)}}));
    // The inner oval is laid before the choice, so both branches must begin with the fill that
    // uses it; the glow can only follow.
    draw::ellipse(pen.cr, b.inset(b.w * 0.12, b.h * 0.14));
    if (lit) {
        draw::fill(pen.cr, litC.withAlpha(0.75));
        draw::glow(pen.cr, {b.cx, b.cy}, b.w * 0.9, b.h * 1.2, litC, 0.5);
    } else {
        draw::fill(pen.cr, c.shade(-0.35));
    }
}

// Sets the floats along a straight line from "from", the near end, to "to", the far one. The first
// of the two sizes belongs to the near end. Only the floats are drawn, with no line between them.
void paintRope(const Pen& pen, const Params& p) {
    Point a = p.point("from"), b = p.point("to");
    std::vector<Colour> colours;
    for (const auto& c : p.raw("colours")) colours.push_back(p.colourValue(c, "colours"));
    if (colours.empty()) p.fail("\"colours\" must not be empty");
    auto size = p.numbers("size");
    if (size.size() != 2) p.fail("\"size\" is [near end, far end] float sizes");
    int count = p.integer("count", 30);
    if (count < 1 || count > 500) p.fail("\"count\" must be 1 to 500");
    // Counting down paints the far floats first, so nearer ones overlap them. Colours go by i and
    // so still start at the near end.
    for (int i = count - 1; i >= 0; --i) {
        // Perspective: floats bunch up and shrink towards the far end.
        double t = std::pow(static_cast<double>(i) / std::max(1, count - 1), 0.75);
        double x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
        double s = size[0] + (size[1] - size[0]) * t;
        Colour c = colours[static_cast<size_t>(i) % colours.size()];
        draw::ellipse(pen.cr, {x, y, s * 1.5, s});
        draw::fillPattern(pen.cr, draw::linear(0, y - s / 2, 0, y + s / 2, {{0, c.shade(0.35)}, {1, c.shade(-0.35)}}));
    }
}

}  // namespace

// Mixes the piece's own "seed" into the base seed. The product wraps at 32 bits, and because the
// factor is odd, different seeds stay different after it. With no "seed", or 0, the result is the
// base seed itself, so pieces that share a base seed and a "seed" also share their noise.
uint32_t Pen::seed(const Params& p) const {
    return baseSeed ^ static_cast<uint32_t>(p.integer("seed", 0)) * 2654435761u;
}

// Looks the name up in a table that is built on the first call, once even if several threads
// arrive together, and only read after that. An unknown name gives nullptr, so the caller has to
// test the result before calling it. Names must match exactly, capitals included.
PieceFn findPiece(const std::string& type) {
    // One entry a piece: a new piece is its painter above and its name here.
    static const std::unordered_map<std::string, PieceFn> pieces = {
    {"tiles", &paintTiles},
    {"water", &paintWater},
    {"door", &paintDoor},
    {"lockers", &paintLockers},
    {"shower", &paintShower},
    {"bench", &paintBench},
    {"vending", &paintVending},
    {"keypad", &paintKeypad},
    {"screen", &paintScreen},
    {"note", &paintNote},
    {"sign", &paintSign},
    {"light", &paintLight},
    {"window", &paintWindow},
    {"pipe", &paintPipe},
    {"ladder", &paintLadder},
    {"clock", &paintClock},
    {"drain", &paintDrain},
    {"pad", &paintPad},
    {"rope", &paintRope},
    };
    auto it = pieces.find(type);
    return it == pieces.end() ? nullptr : it->second;
}

}  // namespace assetgen
