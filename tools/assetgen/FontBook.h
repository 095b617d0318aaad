#pragma once
// The typefaces the art uses, loaded straight from the Debian font packages' files (never
// through fontconfig), so the same text renders the same on every machine.

#include <cairo.h>

#include <string>

namespace assetgen {

enum class Face { Sign, SignBold, Mono, MonoBold, Serif, SerifItalic, Round, RoundBold, Geometric, GeometricBlack };

class FontBook {
public:
    // Loads every face once; throws with the missing file's path when a package is absent.
    static void load();
    [[nodiscard]] static cairo_font_face_t* face(Face f);
    [[nodiscard]] static const char* path(Face f);
    // Face by the name art sources use ("sign", "mono", "serif", ...); false when unknown.
    static bool byName(const std::string& name, Face& out);
};

// Text helpers in the current user space (units).
struct TextStyle {
    Face face = Face::Sign;
    double size = 12;
    double spacing = 0;  // extra advance between letters, units
};

// Draws `text` with its baseline at y; align -1 left, 0 centre, 1 right. Returns its width.
double drawText(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& style, int align = 0);
// Width and the height of capitals of the text in this style.
double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style);
double capHeight(cairo_t* cr, const TextStyle& style);

}  // namespace assetgen
