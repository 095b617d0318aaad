/*
 * Draws the inventory icons as vector art on one sheet, at scales 1, 2 and 3, and describes the
 * frames in a JSON note. frames() says what each frame is and drawers() holds the function that
 * paints it; only their position ties the two lists together, so they must keep the same order and
 * length. schedule() queues a job for each scale, which moves the origin to a cell, lays a shadow
 * and calls the painter. A painter therefore draws in its own 40 by 40 space and knows nothing of
 * the sheet.
 */
#include "ItemSheet.h"

#include <cmath>
#include <functional>
#include <utility>

#include <nlohmann/json.hpp>

#include "ArtSource.h"
#include "Canvas.h"
#include "Draw.h"
#include "FontBook.h"
#include "Rng.h"
#include "UiStyle.h"

namespace assetgen {

// Entry n must describe what drawers()[n - 1] paints: the key is number 6 here and index 5 there.
// The list is built on first use and kept, so the reference stays valid.
const std::vector<ItemSheet::Frame>& ItemSheet::frames() {
    static const std::vector<Frame> list = {
        {1, "coin", {"coin"}},
        {2, "cube token", {"quazzCube2", "quazzCube4", "quazzCube8", "chapter5_quazzCube_*"}},
        {3, "two cube tokens", {"quazzCubes"}},
        {4, "double cube", {"doubleCube"}},
        {5, "half of a cube", {"quazzCube5", "quazzCube6"}},
        {6, "key", {"cageKey", "changingRoomKey", "fridgeKey", "mannequinKey", "chapter5Key*"}},
        {7, "piano key", {"pianoKey"}},
        {8, "dry towels", {"towels"}},
        {9, "wet towels", {"wetTowels"}},
        {10, "torch", {"torch"}},
        {11, "net", {"net"}},
        {12, "print maker (a stamp reading 10)", {"ten"}},
        {13, "cog", {"cog"}},
        {14, "stone", {"stone"}},
        {15, "litter picker", {"litterPicker"}},
        {16, "star", {"star1"}},
        {17, "saw", {"saw"}},
        {18, "trophy cup", {"leftTreasure"}},
        {19, "medal", {"rightTreasure"}},
        {20, "painted egg", {"easterEgg"}},
    };
    return list;
}

namespace {

const Colour kInk = Colour::hex(0x13201f);

// Strokes without the keep flag, so a shape has to be filled first, with its path kept. Round
// joins stop the sharp tips of stars and teeth from growing long mitres. The join and cap stay set
// in the context until a cairo_restore.
void outline(cairo_t* cr, double w = 1.3) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    draw::stroke(cr, kInk, w);
}

// Fills the current path with a top-lit gradient of `c`, keeps it for an outline.
void shaded(cairo_t* cr, const Colour& c, double top, double bottom) {
    // top and bottom should be the path's own vertical extent, so that c itself falls halfway
    // down. The coin, 24 high and centred on 20, passes 8 and 32. In a rotated frame the gradient
    // turns with the shape.
    draw::fillPattern(cr, draw::linear(0, top, 0, bottom, {{0, c.shade(0.35)}, {0.5, c}, {1, c.shade(-0.35)}}), true);
    outline(cr);
}

// A pole or handle: an ink line with a lighter core over it.
void rod(cairo_t* cr, Point a, Point b, const Colour& core, double inkWidth, double coreWidth) {
    // The wide ink line has to go down first, so that it shows as a rim on both sides of the core.
    // Widths 3.4 and 2 leave a rim of 0.7.
    for (auto [colour, width] : {std::pair{kInk, inkWidth}, {core, coreWidth}}) {
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        draw::stroke(cr, colour, width);
    }
}

// Only builds the path. frameEgg needs the same curve twice, once to clip and fill and once to
// ink.
void eggPath(cairo_t* cr) {
    cairo_move_to(cr, 20, 6);
    cairo_curve_to(cr, 29, 6, 32, 22, 31, 26);
    cairo_curve_to(cr, 30, 32, 25, 35, 20, 35);
    cairo_curve_to(cr, 15, 35, 10, 32, 9, 26);
    cairo_curve_to(cr, 8, 22, 11, 6, 20, 6);
    cairo_close_path(cr);
}

// The three faces meet at (cx, cy), and s is both half the cube's width and the length of an
// upright edge. Before the ink, the cube reaches s from that point in each direction: centre (20,
// 21) with s 12 covers x 8 to 32 and y 9 to 33.
void cube(cairo_t* cr, double cx, double cy, double s, const Colour& c, bool mark = true) {
    // An upright cube seen from above-front: top, left and right faces.
    double h = s * 0.5;
    Polygon top{{cx, cy - s}, {cx + s, cy - h}, {cx, cy}, {cx - s, cy - h}};
    Polygon left{{cx - s, cy - h}, {cx, cy}, {cx, cy + s}, {cx - s, cy + h}};
    Polygon right{{cx + s, cy - h}, {cx, cy}, {cx, cy + s}, {cx + s, cy + h}};
    draw::polygon(cr, top);
    draw::fill(cr, c.shade(0.35));
    draw::polygon(cr, left);
    draw::fill(cr, c);
    draw::polygon(cr, right);
    draw::fill(cr, c.shade(-0.3));
    // Halfway across a side face, the face runs from cy - 0.25s to cy + 0.75s, so a diamond
    // centred on cy + 0.25s sits in its middle.
    if (mark) {
        // A glowing diamond on the front faces: the token's mark.
        draw::polygon(cr, {{cx - s * 0.5, cy - s * 0.05}, {cx - s * 0.3, cy + s * 0.25}, {cx - s * 0.5, cy + s * 0.55}, {cx - s * 0.7, cy + s * 0.25}});
        draw::fill(cr, Colour::hex(0xfff1b0));
        draw::polygon(cr, {{cx + s * 0.5, cy - s * 0.05}, {cx + s * 0.7, cy + s * 0.25}, {cx + s * 0.5, cy + s * 0.55}, {cx + s * 0.3, cy + s * 0.25}});
        draw::fill(cr, Colour::hex(0xf2d27a));
    }
    // Edges are inked after all the fills, or a later face would cover half of a line it shares.
    for (const auto& f : {top, left, right}) {
        draw::polygon(cr, f);
        outline(cr, 1.0);
    }
}

const Colour kCube = Colour::hex(0x7a4fc2);

void frameCoin(cairo_t* cr) {
    draw::ellipse(cr, {20, 20, 24, 24});
    shaded(cr, Colour::hex(0xd9b44a), 8, 32);
    draw::ellipse(cr, {20, 20, 18, 18});
    outline(cr, 0.8);
    TextStyle st{Face::SignBold, 11, 0};
    draw::source(cr, Colour::hex(0x7a5a12));
    drawText(cr, "50", 20, 24, st, 0);
}

void frameCube(cairo_t* cr) { cube(cr, 20, 21, 12, kCube); }

// Drawing order sets the depth: the cubes overlap between x 18 and 22, where the second, slightly
// lighter one covers the first.
void frameTwoCubes(cairo_t* cr) {
    cube(cr, 13, 24, 9, kCube);
    cube(cr, 27, 19, 9, kCube.shade(0.1));
}

void frameDoubleCube(cairo_t* cr) {
    // Two tokens fused into one long block.
    double s = 8, h = s * 0.5;
    // The three faces share the corner (22, 24), and the block is 10 high. A corner that is moved
    // has to move in each face that uses it.
    Polygon top{{14, 12}, {30, 20}, {22, 24}, {6, 16}};
    Polygon front{{6, 16}, {22, 24}, {22, 34}, {6, 26}};
    Polygon side{{22, 24}, {30, 20}, {30, 30}, {22, 34}};
    draw::polygon(cr, top);
    draw::fill(cr, kCube.shade(0.35));
    draw::polygon(cr, front);
    draw::fill(cr, kCube);
    draw::polygon(cr, side);
    draw::fill(cr, kCube.shade(-0.3));
    // The seam is halfway along the front face, which runs from x 6 to 22. The face's upper edge
    // has dropped from 16 to 20 there, and its lower edge is at 30.
    cairo_move_to(cr, 14, 20);
    cairo_line_to(cr, 14, 30);
    draw::stroke(cr, kInk.withAlpha(0.6), 0.8);
    for (double x : {10.0, 18.0}) {
        // Follows the slope of the front face, 5 below its upper edge, which is mid-height. The
        // marks land at (10, 23) and (18, 27).
        double y = 21 + (x - 6) * 0.5;
        draw::polygon(cr, {{x, y - 3}, {x + 2, y}, {x, y + 3}, {x - 2, y}});
        draw::fill(cr, Colour::hex(0xfff1b0));
    }
    for (const auto& f : {top, front, side}) {
        draw::polygon(cr, f);
        outline(cr, 1.0);
    }
    (void)h;
}

void frameHalfCube(cairo_t* cr) {
    // A token sliced clean through: one half with a bright cut face.
    double cx = 20, cy = 22, s = 12, h = s * 0.5;
    Polygon top{{cx - s * 0.2, cy - s}, {cx + s * 0.3, cy - s * 0.75}, {cx - s * 0.5, cy - s * 0.35}, {cx - s, cy - h}};
    Polygon left{{cx - s, cy - h}, {cx - s * 0.5, cy - s * 0.35}, {cx - s * 0.5, cy + s * 0.65}, {cx - s, cy + h}};
    // The cut face takes its upper edge from the top face and its left edge from the left face, so
    // the three close without a gap. The edge shared with the top runs from (14, 17.8) to (23.6,
    // 13).
    Polygon cut{{cx - s * 0.5, cy - s * 0.35}, {cx + s * 0.3, cy - s * 0.75}, {cx + s * 0.3, cy + s * 0.25}, {cx - s * 0.5, cy + s * 0.65}};
    draw::polygon(cr, top);
    draw::fill(cr, kCube.shade(0.35));
    draw::polygon(cr, left);
    draw::fill(cr, kCube);
    draw::polygon(cr, cut);
    draw::fillPattern(cr, draw::linear(cx - s * 0.5, cy - s, cx + s * 0.3, cy + s, {{0, Colour::hex(0xe6d8ff)}, {1, Colour::hex(0x9b7fd6)}}));
    for (const auto& f : {top, left, cut}) {
        draw::polygon(cr, f);
        outline(cr, 1.0);
    }
}

void frameKey(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 20, 20);
    // Cairo's y axis points down, so a negative angle turns the key anticlockwise and lifts the
    // end with the teeth.
    cairo_rotate(cr, -M_PI / 5);
    cairo_new_sub_path(cr);
    cairo_arc(cr, -9, 0, 6, 0, 2 * M_PI);
    // Without a new sub-path, Cairo would draw a line from the end of the outer circle to the
    // start of the inner one.
    cairo_new_sub_path(cr);
    // Runs against the outer circle, so the winding count inside is 1 - 1 = 0 and the hole stays
    // unfilled.
    cairo_arc_negative(cr, -9, 0, 2.5, 2 * M_PI, 0);
    cairo_rectangle(cr, -3.5, -1.8, 17, 3.6);
    cairo_rectangle(cr, 8, 1.8, 2.4, 3.5);
    cairo_rectangle(cr, 11.5, 1.8, 2, 2.6);
    // The shaft starts at x -3.5, just inside the ring's edge at -3. The winding rule keeps that
    // overlap filled, where even-odd would punch it out.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    draw::fillPattern(cr, draw::linear(0, -6, 0, 6, {{0, Colour::hex(0xf0d98a)}, {0.5, Colour::hex(0xc9a23e)}, {1, Colour::hex(0x8a6a1c)}}), true);
    outline(cr, 1.0);
    cairo_restore(cr);
}

void framePianoKey(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 20, 20);
    cairo_rotate(cr, 0.35);
    draw::roundedRect(cr, {0, 0, 9, 28}, 1.2);
    draw::fillPattern(cr, draw::linear(-4.5, 0, 4.5, 0, {{0, Colour::hex(0xfbf7ea)}, {1, Colour::hex(0xcfc8b2)}}), true);
    outline(cr);
    draw::rect(cr, {0, 13, 9, 3});
    draw::fill(cr, Colour::hex(0xb8b09a));
    cairo_restore(cr);
}

// Paints both towel frames; wet picks darker colours, a fainter stripe and the drops.
void towels(cairo_t* cr, bool wet) {
    Colour a = wet ? Colour::hex(0x3f7fa8) : Colour::hex(0x8fd0e8);
    Colour b = wet ? Colour::hex(0x8a5a7a) : Colour::hex(0xf0b8c8);
    for (int i = 0; i < 2; ++i) {
        // The lower towel comes first, centred on (18.5, 27), then the upper one on (21.5, 19).
        // Each is 8 high, so they meet at y 23.
        Box t{20 + (i ? 1.5 : -1.5), 27 - i * 8.0, 27, 8};
        draw::roundedRect(cr, t, 3.5);
        shaded(cr, i ? b : a, t.top(), t.bottom());
        // A stripe near the fold.
        draw::rect(cr, {t.cx + 7, t.cy, 2, t.h - 1});
        draw::fill(cr, Colour{1, 1, 1, wet ? 0.25 : 0.6});
    }
    if (wet) {
        for (auto [x, y] : {std::pair{10.0, 34.0}, {30.0, 35.0}, {21.0, 37.0}}) {
            // Each drop starts and ends at its tip, 3.5 above y, and its round bottom lies 1.5
            // below y.
            cairo_move_to(cr, x, y - 3.5);
            cairo_curve_to(cr, x + 2.2, y - 0.5, x + 1.6, y + 1.5, x, y + 1.5);
            cairo_curve_to(cr, x - 1.6, y + 1.5, x - 2.2, y - 0.5, x, y - 3.5);
            draw::fill(cr, Colour::hex(0x9fd8f0), true);
            outline(cr, 0.7);
        }
    }
}

void frameTorch(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 20, 20);
    cairo_rotate(cr, -M_PI / 4);
    draw::roundedRect(cr, {-3, 0, 20, 7}, 2);
    shaded(cr, Colour::hex(0x3e4a4c), -3.5, 3.5);
    // The head begins where the body ends, at x -3 + 20 / 2 = 7, and flares from the body's height
    // of 7 to 12, the height of the lens drawn at x 13.
    draw::polygon(cr, {{7, -3.5}, {13, -6}, {13, 6}, {7, 3.5}});
    shaded(cr, Colour::hex(0xb7c0bf), -6, 6);
    draw::ellipse(cr, {13, 0, 2.4, 12});
    draw::fill(cr, Colour::hex(0xfff4c2), true);
    outline(cr, 0.8);
    draw::rect(cr, {-1, -3.5, 3, 1.6});
    draw::fill(cr, Colour::hex(0xc8463c));
    cairo_restore(cr);
}

void frameNet(cairo_t* cr) {
    // A pool skimmer: a pole with a net bag.
    rod(cr, {6, 34}, {21, 19}, Colour::hex(0xd8dcd4), 3.4, 2);
    draw::ellipse(cr, {27, 13, 17, 13});
    draw::fill(cr, Colour::hex(0x4fa3a8, 0.35), true);
    // The wide ink stroke keeps the path for a narrower coloured one on top, which leaves 0.65 of
    // ink on each side of the rim.
    draw::stroke(cr, kInk, 2.6, true);
    draw::stroke(cr, Colour::hex(0x8ad2d4), 1.3);
    cairo_save(cr);
    // The clip is slightly smaller than the rim, so the mesh, whose lines run well past the bag,
    // does not cross it. Only the cairo_restore below can lift the clip again.
    draw::ellipse(cr, {27, 13, 16, 12});
    cairo_clip(cr);
    draw::source(cr, Colour::hex(0x2b5a5c, 0.8));
    cairo_set_line_width(cr, 0.5);
    // Each step adds one line in each diagonal direction. They are all stroked as one path, so the
    // translucent colour does not darken where lines cross.
    for (double d = -20; d < 20; d += 2.6) {
        cairo_move_to(cr, 19 + d, 5);
        cairo_line_to(cr, 35 + d, 21);
        cairo_move_to(cr, 35 + d, 5);
        cairo_line_to(cr, 19 + d, 21);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void frameTen(cairo_t* cr) {
    // A rubber stamp with a handle; its face reads 10.
    draw::ellipse(cr, {20, 9, 10, 8});
    shaded(cr, Colour::hex(0x8a5a36), 5, 13);
    // The parts stack downwards: the stem spans y 12.5 to 21.5, the plate 21.5 to 28.5 and the pad
    // 28.5 to 33.5. The stem overlaps the knob by half a unit, so no gap shows between them.
    draw::rect(cr, {20, 17, 5, 9});
    shaded(cr, Colour::hex(0x7a4f2f), 12, 22);
    draw::roundedRect(cr, {20, 25, 24, 7}, 1.5);
    shaded(cr, Colour::hex(0x5d6a6b), 21.5, 28.5);
    draw::roundedRect(cr, {20, 31, 22, 5}, 1);
    draw::fill(cr, Colour::hex(0xb8433a), true);
    outline(cr, 0.9);
    TextStyle st{Face::SignBold, 5.5, 0.3};
    draw::source(cr, Colour::hex(0xf3e4d0));
    drawText(cr, "01", 20, 33, st, 0);
}

void frameCog(cairo_t* cr) {
    int teeth = 9;
    double ro = 14, ri = 11;
    for (int i = 0; i < teeth * 4; ++i) {
        double a = 2 * M_PI * i / (teeth * 4);
        // A tooth takes four points, two on the outer radius and two on the inner. With 9 teeth
        // the points are 10 degrees apart: outer at 0 and 10, inner at 20 and 30, and the next
        // tooth starts at 40.
        double r = (i % 4 == 0 || i % 4 == 1) ? ro : ri;
        double x = 20 + std::cos(a) * r, y = 20 + std::sin(a) * r;
        if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    // Runs against the direction of the teeth, which makes the axle hole under the default winding
    // rule.
    cairo_arc_negative(cr, 20, 20, 4, 2 * M_PI, 0);
    draw::fillPattern(cr, draw::linear(6, 6, 34, 34, {{0, Colour::hex(0xd9dedc)}, {0.5, Colour::hex(0x9aa3a2)}, {1, Colour::hex(0x5d6666)}}), true);
    outline(cr, 1.1);
    cairo_arc(cr, 20, 20, 7.5, 0, 2 * M_PI);
    draw::stroke(cr, kInk.withAlpha(0.45), 0.8);
}

void frameStone(cairo_t* cr) {
    cairo_move_to(cr, 8, 24);
    cairo_curve_to(cr, 7, 15, 15, 10, 22, 11);
    cairo_curve_to(cr, 31, 12, 34, 19, 33, 25);
    cairo_curve_to(cr, 32, 31, 24, 33, 17, 32);
    cairo_curve_to(cr, 11, 31, 8.5, 28, 8, 24);
    cairo_close_path(cr);
    draw::fillPattern(cr, draw::radial(17, 16, 18, {{0, Colour::hex(0xb7b2a6)}, {1, Colour::hex(0x5e5a52)}}), true);
    outline(cr);
    // The highlight lies close to the gradient's bright centre at (17, 16), so both suggest the
    // same light.
    draw::ellipse(cr, {15, 17, 6, 3});
    draw::fill(cr, Colour{1, 1, 1, 0.25});
}

void frameLitterPicker(cairo_t* cr) {
    rod(cr, {9, 7}, {30, 30}, Colour::hex(0xc9cfcd), 3.6, 2.2);
    // Handle with trigger.
    draw::roundedRect(cr, {9, 8, 6, 8}, 2);
    draw::fill(cr, Colour::hex(0xe0a832), true);
    outline(cr, 1);
    // Jaws.
    cairo_move_to(cr, 30, 30); cairo_line_to(cr, 35, 31); cairo_line_to(cr, 36, 35);
    // The second jaw starts from the pole's end again, as a separate sub-path, so one stroke draws
    // both.
    cairo_move_to(cr, 30, 30); cairo_line_to(cr, 31, 35); cairo_line_to(cr, 34, 37);
    draw::stroke(cr, kInk, 2.2);
}

void frameStar(cairo_t* cr) {
    for (int i = 0; i < 10; ++i) {
        // Starting at -90 degrees puts a tip straight up. Points follow every 36 degrees, tip and
        // notch in turn: i = 0 gives (20, 7), i = 1 about (23.5, 16.1).
        double a = -M_PI / 2 + M_PI * i / 5;
        double r = i % 2 ? 6 : 14;
        double x = 20 + std::cos(a) * r, y = 21 + std::sin(a) * r;
        if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    draw::fillPattern(cr, draw::radial(18, 17, 15, {{0, Colour::hex(0xfff3b0)}, {1, Colour::hex(0xd89a22)}}), true);
    outline(cr, 1.2);
}

void frameSaw(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 20, 20);
    cairo_rotate(cr, -0.5);
    // Blade with teeth along the lower edge.
    cairo_move_to(cr, -6, -5);
    cairo_line_to(cr, 16, -2);
    cairo_line_to(cr, 16, 2);
    // Walks back from the tip to the handle: even steps lie on the blade's edge and odd ones 2
    // below it. The 0.3 a step widens the blade towards the handle, so i = 1 is (13.8, 4.3) and i
    // = 10 is (-6, 5).
    for (int i = 0; i <= 10; ++i) cairo_line_to(cr, 16 - i * 2.2, 2 + (i % 2 ? 2 : 0) + i * 0.3);
    cairo_line_to(cr, -6, 6);
    cairo_close_path(cr);
    draw::fillPattern(cr, draw::linear(0, -5, 0, 6, {{0, Colour::hex(0xe8ecea)}, {1, Colour::hex(0x8d9695)}}), true);
    outline(cr, 0.9);
    draw::roundedRect(cr, {-11, 0, 10, 12}, 3);
    cairo_new_sub_path(cr);
    draw::roundedRect(cr, {-11, 0, 4, 6}, 1.5);
    // Even-odd leaves out the area inside both rounded rectangles, which opens the grip.
    // cairo_restore brings the former rule back.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    draw::fill(cr, Colour::hex(0x9c6a3a), true);
    outline(cr, 1);
    cairo_restore(cr);
}

void frameTrophy(cairo_t* cr) {
    Colour gold = Colour::hex(0xe0b43c);
    cairo_move_to(cr, 11, 8);
    cairo_line_to(cr, 29, 8);
    cairo_curve_to(cr, 29, 19, 25, 23, 20, 23);
    cairo_curve_to(cr, 15, 23, 11, 19, 11, 8);
    cairo_close_path(cr);
    shaded(cr, gold, 8, 23);
    // From 90 to 270 degrees the arc passes through 180, so this handle bulges left from the cup's
    // side.
    cairo_arc(cr, 11, 13, 4, M_PI / 2, 3 * M_PI / 2);
    draw::stroke(cr, kInk, 2.6, true);
    draw::stroke(cr, gold, 1.4);
    // The mirror image has to run backwards, from 90 to -90 degrees through 0, to bulge right.
    cairo_arc_negative(cr, 29, 13, 4, M_PI / 2, -M_PI / 2);
    draw::stroke(cr, kInk, 2.6, true);
    draw::stroke(cr, gold, 1.4);
    draw::rect(cr, {20, 26, 4, 6});
    shaded(cr, gold.shade(-0.1), 23, 29);
    draw::roundedRect(cr, {20, 32, 14, 5}, 1);
    shaded(cr, Colour::hex(0x5a3c2a), 29.5, 34.5);
}

void frameMedal(cairo_t* cr) {
    draw::polygon(cr, {{12, 4}, {18, 4}, {23, 19}, {17, 19}});
    draw::fill(cr, Colour::hex(0x2f66b0), true);
    outline(cr, 1);
    // The ribbons cross, and both end between x 17 and 23 at y 19. The disc reaches up to y 17.5
    // and is drawn next, so it hides their ends.
    draw::polygon(cr, {{28, 4}, {22, 4}, {17, 19}, {23, 19}});
    draw::fill(cr, Colour::hex(0xc8463c), true);
    outline(cr, 1);
    draw::ellipse(cr, {20, 26, 17, 17});
    shaded(cr, Colour::hex(0xe3b940), 17.5, 34.5);
    for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + M_PI * i / 5;
        double r = i % 2 ? 2.4 : 5.4;
        double x = 20 + std::cos(a) * r, y = 26.5 + std::sin(a) * r;
        if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    draw::fill(cr, Colour::hex(0xa67c1a));
}

void frameEgg(cairo_t* cr) {
    eggPath(cr);
    cairo_save(cr);
    // Keeps the path for the fill below, while the clip lets the bands run past the egg's sides.
    cairo_clip_preserve(cr);
    draw::fillPattern(cr, draw::linear(0, 6, 0, 35, {{0, Colour::hex(0xf7e9ff)}, {1, Colour::hex(0xb48ad8)}}), true);
    // The fill kept the egg's path; unless it is dropped here, the zigzag's stroke would also
    // trace the egg in teal.
    cairo_new_path(cr);
    // Painted bands: zigzag and dots.
    cairo_move_to(cr, 8, 19);
    for (int i = 0; i <= 8; ++i) cairo_line_to(cr, 8 + i * 3, 19 + (i % 2 ? -2.5 : 2.5));
    draw::stroke(cr, Colour::hex(0x2fa0a0), 1.6);
    for (double x = 12; x <= 28; x += 4) {
        draw::ellipse(cr, {x, 27, 2, 2});
        draw::fill(cr, Colour::hex(0xe0504a));
    }
    cairo_restore(cr);
    // Inked after the clip is gone, since a clipped stroke would lose its outer half.
    // cairo_restore does not bring back a path, so the curve is built again.
    eggPath(cr);
    outline(cr);
}

using FrameFn = std::function<void(cairo_t*)>;

// schedule() indexes this list up to kFrames without a bounds check, so it needs an entry for each
// frame. Jobs on several threads may call it at once, which is fine because C++ guards the first
// initialisation of a local static.
const std::vector<FrameFn>& drawers() {
    static const std::vector<FrameFn> list = {
        frameCoin, frameCube, frameTwoCubes, frameDoubleCube, frameHalfCube, frameKey, framePianoKey,
        [](cairo_t* cr) { towels(cr, false); }, [](cairo_t* cr) { towels(cr, true); }, frameTorch, frameNet, frameTen,
        frameCog, frameStone, frameLitterPicker, frameStar, frameSaw, frameTrophy, frameMedal, frameEgg,
    };
    return list;
}

std::string sheetJson() {
    // ordered_json writes the keys in the order they are set here, where plain json would sort
    // them.
    nlohmann::ordered_json j;
    j["path"] = "items.png";
    j["frameWidth"] = 40;
    j["frameHeight"] = 40;
    j["numFrames"] = ItemSheet::kFrames;
    j["sheetContentWidth"] = 40 * ItemSheet::kColumns;
    // Sizes are in units, the same for all scales: 5 columns make 200 and 20 / 5 = 4 rows make
    // 160.
    j["sheetContentHeight"] = 40 * (ItemSheet::kFrames / ItemSheet::kColumns);
    j["variants"] = {"items@2x.png", "items@3x.png"};
    nlohmann::ordered_json fr = nlohmann::ordered_json::array();
    for (const auto& f : ItemSheet::frames())
        fr.push_back({{"frame", f.number}, {"picture", f.picture}, {"items", f.items}});
    j["frames"] = fr;
    return j.dump(2) + "\n";
}

}  // namespace

void ItemSheet::schedule(JobPool& pool, OutputTree& out) {
    for (int s : {1, 2, 3}) {
        std::string target = ArtSource::variantName("game/inventory/items.png", s);
        // s and target are copied because the job runs after this loop has moved on. out is held
        // by reference and must outlive the pool's run. Each job has its own canvas, so the scales
        // can be drawn in parallel.
        pool.add(target, [&out, s, target]() {
            // The division drops a remainder, so kFrames must stay a multiple of kColumns or the
            // last icons would fall below the sheet.
            int rows = kFrames / kColumns;
            Canvas c(kFrameSize * kColumns, kFrameSize * rows, {kFrameSize * kColumns / 2, kFrameSize * rows / 2}, s);
            cairo_t* cr = c.cr();
            const auto& fns = drawers();
            for (int i = 0; i < kFrames; ++i) {
                // Both operations are on integers: index 6, the piano key, is column 1 of row 1,
                // with its origin at (40, 40).
                double ox = (i % kColumns) * kFrameSize, oy = (i / kColumns) * kFrameSize;
                cairo_save(cr);
                // Set before the translate, so the rectangle is in sheet units. It stops a stroke
                // that leaves its cell from marking the neighbour.
                cairo_rectangle(cr, ox, oy, kFrameSize, kFrameSize);
                cairo_clip(cr);
                cairo_translate(cr, ox, oy);
                // Every icon sits on the same soft shadow, so the set reads as one family.
                c.blurred({ox + 20, oy + 33, 24, 5}, 1.5, [&](cairo_t* g) {
                    draw::ellipse(g, {ox + 20, oy + 34, 24, 4});
                    draw::fill(g, Colour{0, 0, 0, 0.35});
                });
                fns[static_cast<size_t>(i)](cr);
                cairo_restore(cr);
            }
            out.write(target, c.encodePng());
        }, 3);
    }
    pool.add("game/inventory/items.json", [&out]() { out.write("game/inventory/items.json", sheetJson()); });
}

}  // namespace assetgen
