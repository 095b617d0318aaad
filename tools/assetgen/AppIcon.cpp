#include "AppIcon.h"

#include <string>

#include "Canvas.h"
#include "Draw.h"

namespace assetgen {

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};
// Every size is drawn in a 64-unit square, then scaled.
constexpr double kUnits = 64;

// A tiled pool wall in blue-green light with a doorway glowing at its end: the building the
// player walks through, readable at 16 pixels as a light square on a teal tile.
void drawIcon(cairo_t* cr, int size) {
    const double s = size / kUnits;
    cairo_scale(cr, s, s);
    const Box tile{32, 32, 60, 60};
    draw::roundedRect(cr, tile, 12);
    draw::fillPattern(cr, draw::linear(0, 2, 0, 62, {{0, Colour::hex(0x2f8f9a)}, {1, Colour::hex(0x0e3a45)}}), true);
    cairo_save(cr);
    cairo_clip(cr);
    // Tile joints, dropped at the smallest sizes where they would only blur the picture.
    if (size >= 32) {
        const Colour joint = Colour::hex(0xd8f3f0, 0.22);
        for (double x = 2 + 7.5; x < 62; x += 7.5) {
            cairo_move_to(cr, x, 2);
            cairo_line_to(cr, x, 62);
        }
        for (double y = 2 + 7.5; y < 62; y += 7.5) {
            cairo_move_to(cr, 2, y);
            cairo_line_to(cr, 62, y);
        }
        draw::stroke(cr, joint, size >= 128 ? 0.6 : 0.9);
    }
    // Water along the bottom with the door's reflection in it.
    draw::rect(cr, {32, 55, 64, 18});
    draw::fillPattern(cr, draw::linear(0, 46, 0, 64, {{0, Colour::hex(0x4fc3c8, 0.85)}, {1, Colour::hex(0x0b4d5a, 0.95)}}));
    draw::rect(cr, {32, 52, 14, 8});
    draw::fillPattern(cr, draw::linear(0, 47, 0, 56, {{0, Colour::hex(0xffe7a3, 0.55)}, {1, Colour::hex(0xffe7a3, 0)}}));
    draw::glow(cr, {32, 30}, 20, 22, Colour::hex(0xffd98a), 0.45);
    // The doorway: a warm lit opening in a pale frame.
    draw::rect(cr, {32, 29, 20, 34});
    draw::fill(cr, Colour::hex(0xe9f1ee));
    draw::rect(cr, {32, 30, 14, 30});
    draw::fillPattern(cr, draw::linear(0, 15, 0, 45, {{0, Colour::hex(0xfff6d8)}, {1, Colour::hex(0xffc760)}}));
    cairo_restore(cr);
    draw::roundedRect(cr, tile, 12);
    draw::stroke(cr, Colour::hex(0x06252c, 0.9), size >= 48 ? 1.2 : 2);
}

}  // namespace

void AppIcon::schedule(JobPool& pool, OutputTree& out) {
    for (int size : kSizes) {
        const std::string target =
            "icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/lidomere.png";
        pool.add(target, [&out, size, target]() {
            Canvas c(size, size, {size / 2.0, size / 2.0}, 1);
            drawIcon(c.cr(), size);
            out.write(target, c.encodePng());
        }, size * size / 1e4);
    }
}

}  // namespace assetgen
