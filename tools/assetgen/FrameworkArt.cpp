/*
 * Draws the user interface pictures in code: cursors, HUD buttons, inventory strip, photo album
 * parts, social icons and the splash logo. schedule collects a list of Picture records, and
 * addPicture turns each into one job per scale, which makes its own Canvas, runs the draw function
 * and writes the encoded result. Draw functions work in 1x units from the top-left corner, so the
 * same code serves each scale. Their shapes depend on constants and fixed seeds alone, which keeps
 * the variants of a picture alike. The frontend pictures come from an art source file instead and
 * are queued last.
 */
#include "FrameworkArt.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "ArtSource.h"
#include "Canvas.h"
#include "Draw.h"
#include "FontBook.h"
#include "Noise.h"
#include "Rng.h"
#include "UiStyle.h"

namespace assetgen {

namespace {

using DrawFn = std::function<void(Canvas&, cairo_t*)>;

// One picture to be made at several scales. Width and height are in 1x units and may be
// fractional; the draw function runs afresh for each scale, so it must not carry state from one
// run to the next.
struct Picture {
    std::string path;  // in the resource tree, 1x name
    double w, h;
    std::vector<int> scales;
    DrawFn draw;
    bool jpeg = false;
};

void addPicture(JobPool& pool, OutputTree& out, const Picture& p) {
    for (int s : p.scales) {
        std::string target = ArtSource::variantName(p.path, s);
        // The record is captured by value, so the job does not depend on the caller's list staying
        // alive, while the output tree is held by reference and must outlive it. The last argument
        // grows with the pixel count: 300 by 300 at 2x gives 36.
        pool.add(target, [&out, p, s, target]() {
            // Passing half the size as the centre makes drawing coordinates run from 0 to the
            // width and height.
            Canvas c(p.w, p.h, {p.w / 2, p.h / 2}, s);
            p.draw(c, c.cr());
            out.write(target, p.jpeg ? c.encodeJpeg(90) : c.encodePng());
        }, p.w * p.h * s * s / 1e4);
    }
}

// ---- cursor ------------------------------------------------------------------------------

Polygon arrowShape() {
    // Tip at (2.5, 2): the cursor's offset puts it exactly on the pointer.
    return {{2.5, 2}, {2.5, 16.2}, {6.1, 12.9}, {8.7, 18.3}, {11.2, 17.2}, {8.7, 11.9}, {13.6, 11.9}};
}

void drawArrowCursor(Canvas& c, cairo_t* cr, const Colour& fill) {
    Polygon a = arrowShape();
    // The shadow goes down first, shifted right and down, so the arrow painted next covers most of
    // it.
    c.blurred({8, 10, 14, 18}, 0.9, [&](cairo_t* g) {
        cairo_translate(g, 0.9, 1.1);
        draw::polygon(g, a);
        draw::fill(g, Colour{0, 0, 0, 0.55});
    });
    draw::polygon(cr, a);
    // Keeps the path after filling so that the outline follows the very same arrow.
    draw::fillPattern(cr, draw::linear(2, 2, 12, 18, {{0, fill.shade(0.25)}, {1, fill.shade(-0.12)}}), true);
    draw::stroke(cr, ui::kInk, 1.1);
}

void cursorDefault(Canvas& c, cairo_t* cr) { drawArrowCursor(c, cr, ui::kIcon); }

void cursorHighlight(Canvas& c, cairo_t* cr) {
    // The same arrow in the accent colour, with a small spark: "something to do here".
    draw::glow(cr, {15.5, 5}, 5, 5, ui::kAccent, 0.5);
    cairo_save(cr);
    // With the origin at the spark's centre, the star is four points at 3.6 and four inner corners
    // at 0.8. It reaches x = 19.1, just inside the 20-unit picture.
    cairo_translate(cr, 15.5, 5);
    cairo_move_to(cr, 0, -3.6);
    cairo_line_to(cr, 0.8, -0.8);
    cairo_line_to(cr, 3.6, 0);
    cairo_line_to(cr, 0.8, 0.8);
    cairo_line_to(cr, 0, 3.6);
    cairo_line_to(cr, -0.8, 0.8);
    cairo_line_to(cr, -3.6, 0);
    cairo_line_to(cr, -0.8, -0.8);
    cairo_close_path(cr);
    draw::fill(cr, ui::kAccent.shade(0.4), true);
    draw::stroke(cr, ui::kInk.withAlpha(0.8), 0.5);
    cairo_restore(cr);
    drawArrowCursor(c, cr, ui::kAccent);
}

void cursorPencil(Canvas& c, cairo_t* cr) {
    // Tip at the bottom-left corner; the pen that writes red notes.
    c.blurred({10, 10, 18, 18}, 0.8, [&](cairo_t* g) {
        cairo_translate(g, 0.8, 1);
        cairo_move_to(g, 2, 18);
        cairo_line_to(g, 16.5, 3.5);
        draw::stroke(g, Colour{0, 0, 0, 0.5}, 4.2);
    });
    cairo_save(cr);
    cairo_translate(cr, 2, 18);
    // A turn of -45 degrees points +x up and to the right. The 20.5-unit pencil therefore ends
    // 14.5 across and 14.5 up, at (16.5, 3.5), which is where the shadow line above ends.
    cairo_rotate(cr, -M_PI / 4);
    // Along +x from the tip: graphite, wood, body, ferrule, eraser.
    draw::polygon(cr, {{0, 0}, {5, -2}, {5, 2}});
    draw::fill(cr, Colour::hex(0xe8c99a));
    // Uses the same taper as the wood, 0.72 over 1.8 against 2 over 5, so the coloured tip's sides
    // lie exactly on the cone's.
    draw::polygon(cr, {{0, 0}, {1.8, -0.72}, {1.8, 0.72}});
    draw::fill(cr, Colour::hex(0xc0302a));
    draw::rect(cr, Box::fromEdges(5, -2, 16, 2));
    draw::fillPattern(cr, draw::linear(0, -2, 0, 2, {{0, Colour::hex(0xe4574c)}, {0.5, Colour::hex(0xc8392f)}, {1, Colour::hex(0x8e231c)}}));
    draw::rect(cr, Box::fromEdges(16, -2, 18, 2));
    draw::metal(cr, Box::fromEdges(16, -2, 18, 2), Colour::hex(0xc9cfcd), true);
    draw::roundedRect(cr, Box::fromEdges(18, -2, 20.5, 2), 0.8);
    draw::fill(cr, Colour::hex(0xe99aa0));
    // One outline round the whole pencil, drawn last so that it covers the outer edges of the
    // separately filled parts.
    draw::polygon(cr, {{0, 0}, {5, -2}, {20.5, -2}, {20.5, 2}, {5, 2}});
    draw::stroke(cr, ui::kInk, 0.7);
    cairo_restore(cr);
}

// ---- HUD ---------------------------------------------------------------------------------

void hudDisc(Canvas& c, cairo_t* cr, double w, double h, bool over) {
    // Leaves 4 units on each side for shadow and glow. A 64 by 64 button gets a 56-unit disc with
    // radius 28, a true circle; a 48 by 64 one gets a 40 by 56 pill with radius 20.
    Box disc{w / 2, h / 2, w - 8, h - 8};
    c.blurred(disc, 2, [&](cairo_t* g) {
        draw::roundedRect(g, {disc.cx, disc.cy + 1.5, disc.w, disc.h}, std::min(disc.w, disc.h) / 2);
        draw::fill(g, Colour{0, 0, 0, 0.5});
    });
    // Painted before the body, so what stands out is the halo: on a 64-unit button its radius is
    // about 34.7 against the disc's 28.
    if (over) draw::glow(cr, {disc.cx, disc.cy}, disc.w * 0.62, disc.h * 0.62, ui::kAccent, 0.35);
    draw::roundedRect(cr, disc, std::min(disc.w, disc.h) / 2);
    Colour base = over ? ui::kPanelOver : ui::kPanel;
    draw::fillPattern(cr, draw::linear(0, disc.top(), 0, disc.bottom(), {{0, base.shade(0.12)}, {1, base.shade(-0.2)}}), true);
    draw::stroke(cr, over ? ui::kAccent.withAlpha(0.9) : ui::kRim, 1.6);
    // A faint inner highlight along the top: the button is a raised, pressable thing.
    draw::roundedRect(cr, disc.inset(2.2), std::min(disc.w, disc.h) / 2 - 2.2);
    // Fades to nothing at the middle of the button, so the lower half of this ring stays unlit.
    // The pattern is stroked rather than passed to fillPattern, so it has to be destroyed here.
    cairo_pattern_t* hl = draw::linear(0, disc.top(), 0, disc.cy, {{0, Colour{1, 1, 1, 0.16}}, {1, Colour{1, 1, 1, 0}}});
    cairo_set_source(cr, hl);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_pattern_destroy(hl);
}

// Inks the current path and uses it up, so each glyph part starts from an empty path. A dash set
// by the caller applies to both passes.
void glyphStroke(cairo_t* cr, bool over, double width = 4.2) {
    Colour ink = over ? ui::kAccent : ui::kIcon;
    // Set before the save, so round caps and joins stay in force for the caller after this
    // returns.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // A dark outline under the stroke keeps the glyph readable over any scene.
    cairo_save(cr);
    // The extra 2.2 shows as 1.1 on each side of the ink: a 4.2 stroke sits on a 6.4 dark one.
    cairo_set_line_width(cr, width + 2.2);
    draw::source(cr, ui::kInk.withAlpha(0.55));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width);
    draw::source(cr, ink);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void glyphFill(cairo_t* cr, bool over) {
    Colour ink = over ? ui::kAccent : ui::kIcon;
    cairo_save(cr);
    cairo_set_line_width(cr, 2.2);
    draw::source(cr, ui::kInk.withAlpha(0.55));
    // Stroked before the fill, which then covers the inner half of the line and leaves a 1.1-unit
    // dark edge outside the shape.
    cairo_stroke_preserve(cr);
    draw::source(cr, ink);
    cairo_fill(cr);
    cairo_restore(cr);
}

using Glyph = std::function<void(cairo_t*, bool over)>;

// Like the other HUD glyphs, drawn in the coordinates of a 64 by 64 button centred on (32, 32).
// The three bars share one path, so their dark edges are all laid down before any ink.
void glyphMenu(cairo_t* cr, bool over) {
    for (double y : {22.0, 32.0, 42.0}) {
        cairo_move_to(cr, 21, y);
        cairo_line_to(cr, 43, y);
    }
    glyphStroke(cr, over);
}

void glyphHints(cairo_t* cr, bool over) {
    // Angles grow clockwise because y points down. The arc runs from about (24.7, 32.3) over the
    // top to (39.3, 32.3), and the lines then narrow it to an 8-unit neck.
    cairo_arc(cr, 32, 27, 9, M_PI * 0.8, M_PI * 2.2);
    cairo_line_to(cr, 36, 38);
    cairo_line_to(cr, 28, 38);
    cairo_close_path(cr);
    glyphStroke(cr, over, 3.4);
    cairo_move_to(cr, 28.5, 43);
    cairo_line_to(cr, 35.5, 43);
    glyphStroke(cr, over, 3.4);
}

// The hotspot reveal: a dashed frame round a dot, "what can be touched here".
void glyphReveal(cairo_t* cr, bool over) {
    const double dashes[] = {5, 3.5};
    cairo_save(cr);
    cairo_set_dash(cr, dashes, 2, 0);
    draw::roundedRect(cr, {32, 32, 26, 26}, 4);
    glyphStroke(cr, over, 3);
    // Ends the dash pattern, which would otherwise break up the dark edge of the dot as well.
    cairo_restore(cr);
    cairo_arc(cr, 32, 32, 4.5, 0, 2 * M_PI);
    glyphFill(cr, over);
}

void glyphBack(cairo_t* cr, bool over) {
    // A straight arrow pointing left: "the way you came". A curled arrow reads as "undo".
    cairo_move_to(cr, 44, 32);
    cairo_line_to(cr, 22, 32);
    glyphStroke(cr, over);
    // The head is a second path, so its dark edge crosses the end of the shaft and sets the two
    // strokes slightly apart.
    cairo_move_to(cr, 31, 22.5);
    cairo_line_to(cr, 21.5, 32);
    cairo_line_to(cr, 31, 41.5);
    glyphStroke(cr, over);
}

void glyphBag(cairo_t* cr, bool over, bool open) {
    // A satchel: body, strap, flap (lifted when open, with things peeking out).
    cairo_move_to(cr, 24, 27);
    cairo_curve_to(cr, 24, 17, 40, 17, 40, 27);
    glyphStroke(cr, over, 3.2);
    draw::roundedRect(cr, {32, 36, 28, 20}, 4);
    glyphStroke(cr, over, 3.4);
    if (open) {
        // The body's top edge is at y = 26. This item reaches up to 22.5 and the round one to
        // 23.5, so both stand out above the bag; filled after the body, they also hide its rim
        // behind them.
        draw::roundedRect(cr, {27.5, 27, 6, 9}, 1.5);
        glyphFill(cr, over);
        draw::ellipse(cr, {36, 27.5, 8, 8});
        glyphFill(cr, over);
        cairo_move_to(cr, 18, 27);
        cairo_line_to(cr, 16, 20);
        glyphStroke(cr, over, 3.2);
    } else {
        // The flap is filled over the body's upper part, and the clasp goes on top of it in dark
        // ink to stay visible.
        cairo_move_to(cr, 18.5, 27);
        cairo_line_to(cr, 45.5, 27);
        cairo_line_to(cr, 45.5, 33);
        cairo_curve_to(cr, 40, 38, 24, 38, 18.5, 33);
        cairo_close_path(cr);
        glyphFill(cr, over);
        draw::rect(cr, {32, 35.5, 4, 4});
        draw::fill(cr, ui::kInk);
    }
}

void glyphCamera(cairo_t* cr, bool over) {
    cairo_move_to(cr, 19, 26);
    cairo_line_to(cr, 26, 26);
    cairo_line_to(cr, 28.5, 21.5);
    cairo_line_to(cr, 35.5, 21.5);
    cairo_line_to(cr, 38, 26);
    cairo_line_to(cr, 45, 26);
    cairo_line_to(cr, 45, 43);
    cairo_line_to(cr, 19, 43);
    cairo_close_path(cr);
    glyphStroke(cr, over, 3.4);
    // The stroke above emptied the path, so the arc starts on its own with no line leading in from
    // the camera body.
    cairo_arc(cr, 32, 34.5, 5.2, 0, 2 * M_PI);
    glyphStroke(cr, over, 3.2);
    draw::rect(cr, {41, 30, 2.5, 2});
    draw::fill(cr, over ? ui::kAccent : ui::kIcon);
}

void glyphAlbum(cairo_t* cr, bool over, bool open) {
    if (open) {
        // The two pages mirror each other about the fold at x = 32, with outer edges at 17 and 47;
        // a change to one side needs the same change on the other.
        cairo_move_to(cr, 32, 25);
        cairo_curve_to(cr, 27, 21, 21, 21, 17, 23);
        cairo_line_to(cr, 17, 42);
        cairo_curve_to(cr, 21, 40, 27, 40, 32, 44);
        cairo_curve_to(cr, 37, 40, 43, 40, 47, 42);
        cairo_line_to(cr, 47, 23);
        cairo_curve_to(cr, 43, 21, 37, 21, 32, 25);
        cairo_close_path(cr);
        glyphStroke(cr, over, 3.2);
        cairo_move_to(cr, 32, 25);
        cairo_line_to(cr, 32, 44);
        glyphStroke(cr, over, 2.4);
        draw::rect(cr, {24.5, 31.5, 8, 7});
        glyphFill(cr, over);
        draw::rect(cr, {39.5, 30.5, 8, 7});
        glyphFill(cr, over);
    } else {
        draw::roundedRect(cr, {32, 32, 24, 28}, 2.5);
        glyphStroke(cr, over, 3.4);
        cairo_move_to(cr, 24, 18);
        cairo_line_to(cr, 24, 46);
        glyphStroke(cr, over, 2.4);
        // A print on the cover.
        cairo_save(cr);
        // The origin moves to the print's centre so that it tilts about its own middle.
        cairo_translate(cr, 34, 31);
        cairo_rotate(cr, -0.15);
        draw::rect(cr, {0, 0, 11, 10});
        glyphFill(cr, over);
        // Sits 0.6 above the print's centre, which leaves a 1.3-unit border at the top and 2.5 at
        // the bottom, like an instant photo.
        draw::rect(cr, {0, -0.6, 8, 6.2});
        draw::fill(cr, ui::kInk.withAlpha(0.8));
        cairo_restore(cr);
    }
}

void glyphChevron(cairo_t* cr, bool over, bool left, double w, double h) {
    double cx = w / 2, cy = h / 2;
    // Mirrors the arrow about the centre. On a 48-wide button the left version has its point at x
    // = 19 and its arms at 28; the right version has them at 29 and 20.
    double d = left ? 1 : -1;
    cairo_move_to(cr, cx + d * 4, cy - 10);
    cairo_line_to(cr, cx - d * 5, cy);
    cairo_line_to(cr, cx + d * 4, cy + 10);
    glyphStroke(cr, over, 4.6);
}

// Builds the record for one state of one button; "menu" with over set gives button-menu-over.png.
// The glyph is captured by value because the record outlives this call.
Picture hudButton(const std::string& name, bool over, const Glyph& glyph) {
    return {"vantor/images/hud/button-" + name + (over ? "-over.png" : "-default.png"), 64, 64, {1, 2, 3},
            [over, glyph](Canvas& c, cairo_t* cr) {
                hudDisc(c, cr, 64, 64, over);
                glyph(cr, over);
            }};
}

// Same scheme on a narrower 48 by 64 picture. The size appears in the record, the disc and the
// chevron, and the three must agree.
Picture pageButton(const std::string& name, bool over, bool left) {
    return {"vantor/images/hud/button-" + name + (over ? "-over.png" : "-default.png"), 48, 64, {1, 2, 3},
            [over, left](Canvas& c, cairo_t* cr) {
                hudDisc(c, cr, 48, 64, over);
                glyphChevron(cr, over, left, 48, 64);
            }};
}

// ---- inventory ---------------------------------------------------------------------------

void inventoryBar(Canvas& c, cairo_t* cr) {
    // Spans x from 1 to 345 and y from 4 to 50 of the 346 by 53 picture, which leaves a thin
    // margin for the blurred shadow.
    Box panel{173, 27, 344, 46};
    c.blurred(panel, 2.5, [&](cairo_t* g) {
        draw::roundedRect(g, {panel.cx, panel.cy + 2, panel.w, panel.h}, 9);
        draw::fill(g, Colour{0, 0, 0, 0.55});
    });
    draw::roundedRect(cr, panel, 9);
    draw::fillPattern(cr, draw::linear(0, panel.top(), 0, panel.bottom(),
                                       {{0, ui::kPanel.shade(0.1).withAlpha(0.9)}, {1, ui::kPanel.shade(-0.25).withAlpha(0.92)}}), true);
    draw::stroke(cr, ui::kRim, 1.2);
    // Six wells at the slots' centres (45 i - 156.5 from the bar's centre).
    for (int i = 1; i <= 6; ++i) {
        // Gives 61.5 for the first well and 286.5 for the sixth. At 41 units wide and 45 apart,
        // neighbours have 4 units between them.
        double x = 173 + 45.0 * i - 156.5;
        Box well{x, 27, 41, 38};
        draw::fillVertical(cr, well, ui::kInk.withAlpha(0.85), ui::kPanel.shade(-0.1).withAlpha(0.85), 6);
        draw::roundedRect(cr, well.inset(0.5), 5.5);
        // Dark above and lighter below, the reverse of a raised edge, so the well looks sunk into
        // the bar.
        cairo_pattern_t* rim = draw::linear(0, well.top(), 0, well.bottom(), {{0, Colour{0, 0, 0, 0.5}}, {1, ui::kRim}});
        cairo_set_source(cr, rim);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_pattern_destroy(rim);
    }
}

void inventoryArrow(Canvas& c, cairo_t* cr, bool left, bool highlighted) {
    Box tab{19.5, 27, 33, 44};
    // Radii of 22 and 26 reach past the tab's half size of 16.5 by 22, so a halo shows around it
    // once the tab is painted on top.
    if (highlighted) draw::glow(cr, {tab.cx, tab.cy}, 22, 26, ui::kAccent, 0.3);
    draw::roundedRect(cr, tab, 8);
    Colour base = highlighted ? ui::kPanelOver : ui::kPanel.shade(0.08);
    draw::fillPattern(cr, draw::linear(0, tab.top(), 0, tab.bottom(), {{0, base.shade(0.12)}, {1, base.shade(-0.2)}}), true);
    draw::stroke(cr, highlighted ? ui::kAccent : ui::kRim, 1.2);
    // Flips the chevron about x = 19.5: the point is at 15 when it faces left and at 24 when it
    // faces right.
    double d = left ? 1 : -1;
    cairo_move_to(cr, 19.5 + d * 4, 17);
    cairo_line_to(cr, 19.5 - d * 4.5, 27);
    cairo_line_to(cr, 19.5 + d * 4, 37);
    glyphStroke(cr, highlighted, 4);
    (void)c;
}

// ---- photo album ---------------------------------------------------------------------------

void paperTexture(Canvas& c, const Box& b, const Colour& tint, double strength, uint32_t seed) {
    c.paintField(b, [=](double x, double y) {
        // Two noise fields, one stretched along y and the other along x, cross to suggest paper
        // fibres.
        double fibre = Noise::value(x / 0.8, y / 9.0, seed) * 0.5 + Noise::value(x / 9.0, y / 0.8, seed + 1) * 0.5;
        double blot = Noise::fbm(x / 30, y / 30, seed + 2, 3);
        // Measures how far both noises stray from 0.5. The size of that, without its sign, becomes
        // the tint's opacity: fibre 0.9 and blot 0.75 give 0.44, and at strength 0.5 an alpha of
        // 0.22.
        double v = (fibre - 0.5) * 0.6 + (blot - 0.5) * 0.8;
        return tint.withAlpha(std::clamp(std::abs(v) * strength, 0.0, 1.0));
    });
}

void albumPage(Canvas& c, cairo_t* cr) {
    Box b{224, 126, 448, 252};
    draw::rect(cr, b);
    // The farthest corners are about 265 units from the gradient's centre, short of its 300
    // radius, so the darkest stop is approached but not reached.
    draw::fillPattern(cr, draw::radial(224, 110, 300, {{0, Colour::hex(0x6a6052)}, {1, Colour::hex(0x3f372e)}}));
    // A stronger dark pass and then a faint light one, with different seeds so that the two
    // patterns do not coincide.
    paperTexture(c, b, Colour::hex(0x1c160f), 0.5, 41);
    paperTexture(c, b, Colour::hex(0xa89a82), 0.18, 43);
}

void printPaper(Canvas& c, cairo_t* cr) {
    // Leaves 4 units round the sheet inside the 626 by 368 picture for its shadow.
    Box b{313, 184, 618, 360};
    c.blurred(b, 3, [&](cairo_t* g) {
        draw::roundedRect(g, {b.cx + 2, b.cy + 3, b.w, b.h}, 3);
        draw::fill(g, Colour{0, 0, 0, 0.5});
    });
    draw::roundedRect(cr, b, 3);
    draw::fillPattern(cr, draw::linear(b.left(), b.top(), b.right(), b.bottom(),
                                       {{0, Colour::hex(0xf6f2e6)}, {0.6, Colour::hex(0xebe5d4)}, {1, Colour::hex(0xd9d1bc)}}));
    cairo_save(cr);
    // The texture is painted over a square-cornered box; the clip holds it to the sheet's rounded
    // outline.
    draw::roundedRect(cr, b, 3);
    cairo_clip(cr);
    paperTexture(c, b, Colour::hex(0x6d5f44), 0.12, 47);
    cairo_restore(cr);
}

void photoMask(Canvas& c, cairo_t* cr) {
    // White shows the photo, black hides it; the edge is soft and a little uneven, like a
    // print's emulsion. The photo covers the middle 1/1.15 by 1/1.35 of this picture.
    draw::source(cr, Colour{0, 0, 0, 1});
    cairo_paint(cr);
    double w = 656, h = 432;
    // The photo's area is about 570 by 320 units; the inner box is 10 smaller each way, 5 on a
    // side.
    double iw = w / 1.15, ih = h / 1.35;
    Box inner{w / 2, h / 2, iw - 10, ih - 10};
    c.paintField({w / 2, h / 2, w, h}, [=](double x, double y) {
        // Stays 0 in the middle and starts to grow 14 units inside the inner box's edge. Combining
        // both axes as a distance rounds the corners of the mask.
        double dx = std::max(0.0, std::abs(x - inner.cx) - inner.w / 2 + 14);
        double dy = std::max(0.0, std::abs(y - inner.cy) - inner.h / 2 + 14);
        double d = std::sqrt(dx * dx + dy * dy);
        double wobble = (Noise::fbm(x / 14, y / 14, 51, 3) - 0.5) * 10;
        // Without wobble, white ends 14 units inside the inner edge and black is reached 2 units
        // beyond it. At the edge itself d is 14, which gives 0.125.
        double v = std::clamp(1 - (d + wobble) / 16, 0.0, 1.0);
        // Smooths both ends of the ramp so that no visible line marks where the fade starts or
        // stops: 0.125 becomes about 0.04, while 0.5 stays 0.5.
        v = v * v * (3 - 2 * v);
        return Colour{v, v, v, 1};
    });
}

void tape(Canvas& c, cairo_t* cr, double w, double h, double angle, uint32_t seed) {
    // A strip of masking tape across the corner, ends torn.
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, angle);
    // Sized from the picture: 58.8 by 57.6 gives a strip about 64 long and 21 wide, to be turned
    // about the centre.
    double len = std::hypot(w, h) * 0.78, th = std::min(w, h) * 0.36;
    // Seeded anew on each run, so the torn ends have the same shape at every scale.
    Rng rng(seed);
    Polygon strip;
    // The left end runs top to bottom and the right end bottom to top, so the polygon goes round
    // once without crossing itself. The jitter is in x alone, which leaves the long sides
    // straight.
    for (int i = 0; i <= 6; ++i) strip.push_back({-len / 2 + rng.uniform(-1.5, 1.5), -th / 2 + th * i / 6.0});
    for (int i = 0; i <= 6; ++i) strip.push_back({len / 2 + rng.uniform(-1.5, 1.5), th / 2 - th * i / 6.0});
    draw::polygon(cr, strip);
    draw::fillPattern(cr, draw::linear(0, -th / 2, 0, th / 2,
                                       {{0, Colour::hex(0xefe6c8, 0.78)}, {0.5, Colour::hex(0xe6dcba, 0.7)}, {1, Colour::hex(0xd9cea8, 0.78)}}));
    cairo_restore(cr);
    (void)c;
}

// Photo buttons: white glyphs (the album tints them yellow when pressed).
void photoGlyph(cairo_t* cr) {
    // Strokes and uses up the whole current path. These settings are not restored afterwards,
    // which is harmless while each button makes this its final step.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 6);
    // The wide dark pass leaves 1.3 units showing on each side of the 3.4 white line, so the glyph
    // stands out on light photos too.
    draw::source(cr, ui::kInk.withAlpha(0.7));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 3.4);
    draw::source(cr, Colour{1, 1, 1, 1});
    cairo_stroke(cr);
}

void photoBackdrop(cairo_t* cr) {
    // A 36-unit disc in a 40-unit picture. It must be painted before the glyph's path is begun,
    // since its fill uses up whatever path exists.
    draw::ellipse(cr, {20, 20, 36, 36});
    draw::fill(cr, ui::kInk.withAlpha(0.45));
}

void btnDelete(Canvas&, cairo_t* cr) {
    photoBackdrop(cr);
    // Lid, handle, bin and ribs are separate sub-paths of one path, so the dark pass runs under
    // all of them and cannot cut across a white line already drawn.
    cairo_move_to(cr, 12, 13); cairo_line_to(cr, 28, 13);
    cairo_move_to(cr, 17, 13); cairo_line_to(cr, 18, 10); cairo_line_to(cr, 22, 10); cairo_line_to(cr, 23, 13);
    cairo_move_to(cr, 14, 16); cairo_line_to(cr, 15.5, 30); cairo_line_to(cr, 24.5, 30); cairo_line_to(cr, 26, 16);
    cairo_move_to(cr, 18, 18); cairo_line_to(cr, 18.5, 27);
    cairo_move_to(cr, 22, 18); cairo_line_to(cr, 21.5, 27);
    photoGlyph(cr);
}
void btnEdit(Canvas&, cairo_t* cr) {
    photoBackdrop(cr);
    // A closed pencil outline standing on its tip at the lower left; the short extra line marks
    // off the end of the shaft.
    cairo_move_to(cr, 12, 28); cairo_line_to(cr, 13, 23.5); cairo_line_to(cr, 25, 11.5); cairo_line_to(cr, 28.5, 15);
    cairo_line_to(cr, 16.5, 27); cairo_close_path(cr);
    cairo_move_to(cr, 22.5, 14); cairo_line_to(cr, 26, 17.5);
    photoGlyph(cr);
}
void btnPopout(Canvas&, cairo_t* cr) {
    photoBackdrop(cr);
    // An open-cornered frame, with the arrow leaving through the gap at its upper right.
    cairo_move_to(cr, 20, 12); cairo_line_to(cr, 12, 12); cairo_line_to(cr, 12, 28); cairo_line_to(cr, 28, 28); cairo_line_to(cr, 28, 20);
    cairo_move_to(cr, 19, 21); cairo_line_to(cr, 29, 11);
    cairo_move_to(cr, 23, 11); cairo_line_to(cr, 29, 11); cairo_line_to(cr, 29, 17);
    photoGlyph(cr);
}
void btnClear(Canvas&, cairo_t* cr) {
    photoBackdrop(cr);
    // An eraser wiping a line.
    cairo_move_to(cr, 14, 22); cairo_line_to(cr, 22, 14); cairo_line_to(cr, 28, 20); cairo_line_to(cr, 21, 27);
    cairo_line_to(cr, 17, 27); cairo_close_path(cr);
    cairo_move_to(cr, 18, 18); cairo_line_to(cr, 24.5, 24);
    cairo_move_to(cr, 21, 29.5); cairo_line_to(cr, 29, 29.5);
    photoGlyph(cr);
}
void btnClose(Canvas&, cairo_t* cr) {
    photoBackdrop(cr);
    cairo_move_to(cr, 14, 14); cairo_line_to(cr, 26, 26);
    cairo_move_to(cr, 26, 14); cairo_line_to(cr, 14, 26);
    photoGlyph(cr);
}
void btnRotate(Canvas&, cairo_t* cr) {
    photoBackdrop(cr);
    // Sweeps 306 degrees clockwise from about (23.6, 12.9) round the bottom to (16.4, 12.9), which
    // leaves the gap at the top. The arrowhead sits by the starting end.
    cairo_arc(cr, 20, 20, 8, -M_PI * 0.35, M_PI * 1.35);
    cairo_move_to(cr, 27.5, 9.5); cairo_line_to(cr, 26.5, 15.5); cairo_line_to(cr, 20.8, 14.2);
    photoGlyph(cr);
}
void btnScale(Canvas&, cairo_t* cr) {
    photoBackdrop(cr);
    // One diagonal with an open corner at each end, making a two-headed arrow.
    cairo_move_to(cr, 13, 27); cairo_line_to(cr, 27, 13);
    cairo_move_to(cr, 13, 21); cairo_line_to(cr, 13, 27); cairo_line_to(cr, 19, 27);
    cairo_move_to(cr, 21, 13); cairo_line_to(cr, 27, 13); cairo_line_to(cr, 27, 19);
    photoGlyph(cr);
}

// ---- social icons (pale glyphs for the dark social bar) ---------------------------------------

void iconInk(cairo_t* cr, double width) {
    // Strokes the current path in the pale icon colour and uses it up. Unlike the HUD glyphs,
    // these get no dark edge, so they count on a dark background.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, width);
    draw::source(cr, ui::kIcon);
    cairo_stroke(cr);
}

void iconNews(Canvas&, cairo_t* cr) {
    // Repeats the size given for this icon in schedule. The layout is in fractions of it, so the
    // two have to be changed together.
    double w = 21.725, h = 22.33;
    draw::roundedRect(cr, {w / 2, h / 2, w - 3, h - 3}, 1.5);
    iconInk(cr, 1.6);
    draw::rect(cr, {w * 0.33, h * 0.33, w * 0.3, h * 0.2});
    draw::fill(cr, ui::kIcon);
    // Three full-width text lines below the picture block; the two shorter lines that follow sit
    // beside it. All five are stroked together.
    for (double y : {0.55, 0.68, 0.81}) {
        cairo_move_to(cr, w * 0.2, h * y);
        cairo_line_to(cr, w * 0.8, h * y);
    }
    cairo_move_to(cr, w * 0.58, h * 0.28); cairo_line_to(cr, w * 0.8, h * 0.28);
    cairo_move_to(cr, w * 0.58, h * 0.4); cairo_line_to(cr, w * 0.8, h * 0.4);
    iconInk(cr, 1.1);
}

void iconEmail(Canvas&, cairo_t* cr) {
    double w = 35.85, h = 25.6;
    draw::roundedRect(cr, {w / 2, h / 2, w - 4, h - 4}, 2);
    iconInk(cr, 1.8);
    // The flap dips to 58% of the height at the centre, from points just inside the envelope's
    // upper corners.
    cairo_move_to(cr, 3, 4); cairo_line_to(cr, w / 2, h * 0.58); cairo_line_to(cr, w - 3, 4);
    iconInk(cr, 1.8);
}

void logoMark(cairo_t* cr, double cx, double cy, double r) {
    // The maker's mark: a ring with a notch and a tail, around a small diamond.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    // Running the inner circle the opposite way cancels the winding inside it, so the fill leaves
    // a hole and a ring from 0.64 r to r.
    cairo_arc_negative(cr, cx, cy, r * 0.64, 2 * M_PI, 0);
    cairo_fill(cr);
    cairo_move_to(cr, cx + r * 0.35, cy + r * 0.35);
    cairo_line_to(cr, cx + r * 1.05, cy + r * 1.05);
    cairo_line_to(cr, cx + r * 0.7, cy + r * 1.15);
    cairo_line_to(cr, cx + r * 0.1, cy + r * 0.55);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The diamond reaches 0.36 r, so it floats clear within the hole. All parts are filled with
    // whatever source the caller set beforehand.
    cairo_move_to(cr, cx, cy - r * 0.36);
    cairo_line_to(cr, cx + r * 0.36, cy);
    cairo_line_to(cr, cx, cy + r * 0.36);
    cairo_line_to(cr, cx - r * 0.36, cy);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void iconQuazz(Canvas&, cairo_t* cr) {
    draw::source(cr, ui::kIcon);
    logoMark(cr, 12, 12, 9.5);
}

void iconDiscord(Canvas&, cairo_t* cr) {
    // Two speech bubbles: a community chat.
    double w = 32.95, h = 25.6;
    draw::roundedRect(cr, {w * 0.4, h * 0.4, w * 0.62, h * 0.52}, 4);
    cairo_move_to(cr, w * 0.22, h * 0.62); cairo_line_to(cr, w * 0.2, h * 0.8); cairo_line_to(cr, w * 0.36, h * 0.66);
    // Filling closes the three-point tail by itself and joins it to the bubble; in the second
    // bubble, which is stroked, the same kind of tail stays open.
    draw::source(cr, ui::kIcon);
    cairo_fill(cr);
    draw::roundedRect(cr, {w * 0.68, h * 0.58, w * 0.48, h * 0.42}, 4);
    cairo_move_to(cr, w * 0.8, h * 0.78); cairo_line_to(cr, w * 0.86, h * 0.93); cairo_line_to(cr, w * 0.7, h * 0.8);
    iconInk(cr, 1.6);
    for (int i = 0; i < 3; ++i) {
        // The dots fall at 0.28, 0.40 and 0.52 of the width, centred on the filled bubble's middle
        // at 0.40.
        draw::ellipse(cr, {w * (0.28 + i * 0.12), h * 0.4, 2.4, 2.4});
        draw::fill(cr, ui::kInk);
    }
}

void iconFacebook(Canvas&, cairo_t* cr) {
    // A lower-case "f" in a rounded square.
    draw::roundedRect(cr, {12.8, 12.8, 21, 21}, 4.5);
    draw::fill(cr, ui::kIcon);
    TextStyle st{Face::GeometricBlack, 19, 0};
    // drawText takes its colour from the current source, so this has to come before it. It also
    // loads the fonts if needed, and so throws when a font file is missing.
    draw::source(cr, ui::kInk);
    drawText(cr, "f", 14, 21.5, st, 0);
}

void iconBluesky(Canvas&, cairo_t* cr) {
    // A small butterfly: two pairs of wings.
    double w = 29, h = 25.6;
    draw::source(cr, ui::kIcon);
    for (double d : {-1.0, 1.0}) {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        // A factor of -1 mirrors the right-hand wings to make the left pair. Both start 0.8 from
        // the centre line, which leaves a slim gap for the body.
        cairo_scale(cr, d, 1);
        cairo_move_to(cr, 0.8, -1);
        cairo_curve_to(cr, 4, -9, 11, -11, 12.5, -8);
        cairo_curve_to(cr, 13.5, -5, 10, 0, 3, 0.5);
        cairo_close_path(cr);
        cairo_move_to(cr, 0.8, 1);
        cairo_curve_to(cr, 5, 2, 10, 4, 9, 8.5);
        cairo_curve_to(cr, 7.5, 11, 3, 8, 0.8, 3);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// ---- splash logo ---------------------------------------------------------------------------

void logoSegment(Canvas&, cairo_t* cr, int segment) {
    // Six horizontal bands of one mark; the splash stacks them and jitters each sideways.
    cairo_save(cr);
    // Segments count from 1: number 3 keeps y from 100 to 150. Each band stays in its place on a
    // full 300 by 300 transparent picture, so laying the six over each other rebuilds the mark.
    cairo_rectangle(cr, 0, (segment - 1) * 50.0, 300, 50);
    cairo_clip(cr);
    draw::source(cr, Colour{1, 1, 1, 1});
    // The mark spans y from 34 to about 266, so the first and last bands hold just a narrow part
    // of it.
    logoMark(cr, 150, 142, 108);
    cairo_restore(cr);
}

}  // namespace

// Lists the pictures, then queues them. The jobs keep copies of the records, so the local list may
// go out of scope, but the pool's jobs still refer to the output tree.
void FrameworkArt::schedule(JobPool& pool, OutputTree& out, const std::string& sourceDir) {
    std::vector<Picture> pics;
    pics.push_back({"vantor/images/cursor/default.png", 20, 20, {1, 2, 3}, cursorDefault});
    pics.push_back({"vantor/images/cursor/highlight.png", 20, 20, {1, 2, 3}, cursorHighlight});
    pics.push_back({"vantor/images/cursor/pencil.png", 20, 20, {1, 2, 3}, cursorPencil});

    // A Glyph receives just the hover state, so the lambdas fix the open or closed choice for the
    // bag and the album.
    const std::vector<std::pair<std::string, Glyph>> glyphs = {
        {"menu", glyphMenu},
        {"hints", glyphHints},
        {"reveal", glyphReveal},
        {"back", glyphBack},
        {"inventory-closed", [](cairo_t* cr, bool o) { glyphBag(cr, o, false); }},
        {"inventory-open", [](cairo_t* cr, bool o) { glyphBag(cr, o, true); }},
        {"camera", glyphCamera},
        {"photoAlbum-closed", [](cairo_t* cr, bool o) { glyphAlbum(cr, o, false); }},
        {"photoAlbum-open", [](cairo_t* cr, bool o) { glyphAlbum(cr, o, true); }},
    };
    // Nine glyphs in two states give 18 pictures, each at three scales: 54 jobs.
    for (const auto& [name, glyph] : glyphs) {
        pics.push_back(hudButton(name, false, glyph));
        pics.push_back(hudButton(name, true, glyph));
    }
    for (bool over : {false, true}) {
        pics.push_back(pageButton("previousPage", over, true));
        pics.push_back(pageButton("nextPage", over, false));
    }

    pics.push_back({"vantor/images/inventory/bar.png", 346, 53, {1, 2, 3}, inventoryBar});
    pics.push_back({"vantor/images/inventory/previous-default.png", 39, 53, {1, 2, 3},
                    [](Canvas& c, cairo_t* cr) { inventoryArrow(c, cr, true, false); }});
    pics.push_back({"vantor/images/inventory/previous-highlighted.png", 39, 53, {1, 2, 3},
                    [](Canvas& c, cairo_t* cr) { inventoryArrow(c, cr, true, true); }});
    pics.push_back({"vantor/images/inventory/next-default.png", 39, 53, {1, 2, 3},
                    [](Canvas& c, cairo_t* cr) { inventoryArrow(c, cr, false, false); }});
    pics.push_back({"vantor/images/inventory/next-highlighted.png", 39, 53, {1, 2, 3},
                    [](Canvas& c, cairo_t* cr) { inventoryArrow(c, cr, false, true); }});

    pics.push_back({"vantor/images/photoAlbum/paper_back_2.png", 448, 252, {1, 2}, albumPage});
    pics.push_back({"vantor/images/photoAlbum/paper.png", 626, 368, {1, 2}, printPaper});
    // Made at 1x alone; the final true selects JPEG, to match the extension in the path.
    pics.push_back({"vantor/images/photoAlbum/mask.jpg", 656, 432, {1}, photoMask, true});
    // The tape size is written twice, once for the canvas and once for the drawing, and the two
    // must match or the strip will sit off centre.
    pics.push_back({"vantor/images/photoAlbum/tapeLeft.png", 58.8, 57.6, {1, 2, 3},
                    [](Canvas& c, cairo_t* cr) { tape(c, cr, 58.8, 57.6, -M_PI / 4 + 0.05, 61); }});
    pics.push_back({"vantor/images/photoAlbum/tapeRight.png", 74.4, 51.6, {1, 2, 3},
                    [](Canvas& c, cairo_t* cr) { tape(c, cr, 74.4, 51.6, M_PI / 5, 67); }});
    const std::vector<std::pair<std::string, DrawFn>> buttons = {
        {"delete", btnDelete}, {"edit", btnEdit},     {"popout", btnPopout}, {"clear", btnClear},
        {"close", btnClose},   {"rotate", btnRotate}, {"scale", btnScale},
    };
    for (const auto& [name, fn] : buttons)
        pics.push_back({"vantor/images/photoAlbum/ui/" + name + ".png", 40, 40, {1, 2, 3}, fn});

    pics.push_back({"vantor/images/icons/news.png", 21.725, 22.33, {1, 2, 3}, iconNews});
    pics.push_back({"vantor/images/icons/email.png", 35.85, 25.6, {1, 2, 3}, iconEmail});
    // The mark is drawn around (12, 12); the shift of 0.8 brings it to (12.8, 12.8), the middle of
    // the 25.6-unit picture.
    pics.push_back({"vantor/images/icons/quazz.png", 25.6, 25.6, {1, 2, 3},
                    [](Canvas& c, cairo_t* cr) { cairo_translate(cr, 0.8, 0.8); iconQuazz(c, cr); }});
    pics.push_back({"vantor/images/icons/discord.png", 32.95, 25.6, {1, 2, 3}, iconDiscord});
    pics.push_back({"vantor/images/icons/facebook.png", 25.6, 25.6, {1, 2, 3}, iconFacebook});
    pics.push_back({"vantor/images/icons/bluesky.png", 29, 25.6, {1, 2, 3}, iconBluesky});

    // The band number is captured by value, because the loop variable is gone by the time a queued
    // job draws.
    for (int i = 1; i <= 6; ++i) {
        pics.push_back({"vantor/lib/tumbler/images/logo/" + std::to_string(i) + ".png", 300, 300, {1, 2},
                        [i](Canvas& c, cairo_t* cr) { logoSegment(c, cr, i); }});
    }

    for (const auto& p : pics) addPicture(pool, out, p);

    // The menu backgrounds are scene-like pictures, described with the scene vocabulary.
    ArtSource::load(sourceDir + "/tools/assetgen/art/frontend.json", "game/frontend/images").schedule(pool, out);
}

}  // namespace assetgen
