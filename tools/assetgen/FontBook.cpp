/*
 * Opens a fixed table of font files through FreeType, keeps them as cairo faces for the whole
 * process, and measures and draws text with them. The first request for a face loads the whole
 * table; a failure is stored and thrown again by each later load. The text functions share
 * applyStyle, called between a save and a restore so that the caller's font settings survive.
 * drawText relies on textWidth for alignment, so both must count letter spacing the same way.
 */
#include "FontBook.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <mutex>
#include <stdexcept>

namespace assetgen {

namespace {

struct Entry {
    Face face;
    const char* name;
    const char* file;
};

// Rows must stay in the order of the Face enum, because face and path use the enum value as an
// index here and in g_faces.
constexpr std::array<Entry, 10> kFaces{{
    {Face::Sign, "sign", "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf"},
    {Face::SignBold, "signBold", "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf"},
    {Face::Mono, "mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    {Face::MonoBold, "monoBold", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"},
    {Face::Serif, "serif", "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf"},
    {Face::SerifItalic, "serifItalic", "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Italic.otf"},
    {Face::Round, "round", "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf"},
    {Face::RoundBold, "roundBold", "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"},
    {Face::Geometric, "geometric", "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf"},
    {Face::GeometricBlack, "geometricBlack", "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf"},
}};

FT_Library g_library = nullptr;
std::array<cairo_font_face_t*, kFaces.size()> g_faces{};
std::once_flag g_once;
// Written inside the call_once and read after it, so threads calling load see the finished text.
std::string g_error;

// Records a failure instead of throwing: an exception would leave the once flag unset and make the
// next call start FreeType again. Slots after a failed file stay null, but load throws before face
// can return one.
void loadAll() {
    if (FT_Init_FreeType(&g_library) != 0) {
        g_error = "cannot start FreeType";
        return;
    }
    for (size_t i = 0; i < kFaces.size(); ++i) {
        FT_Face ft = nullptr;
        if (FT_New_Face(g_library, kFaces[i].file, 0, &ft) != 0) {
            g_error = std::string("missing font file ") + kFaces[i].file + " (run tools/setup.sh)";
            return;
        }
        // Unhinted outlines: the same shapes at every scale.
        g_faces[i] = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
    }
}

void applyStyle(cairo_t* cr, const TextStyle& style) {
    cairo_set_font_face(cr, FontBook::face(style.face));
    cairo_set_font_size(cr, style.size);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    // With metrics hinting off, advances are not rounded to whole pixels, so a line keeps its
    // proportions at 1x, 2x and 3x.
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

}  // namespace

void FontBook::load() {
    std::call_once(g_once, loadAll);
    if (!g_error.empty()) throw std::runtime_error(g_error);
}

cairo_font_face_t* FontBook::face(Face f) {
    load();
    return g_faces[static_cast<size_t>(f)];
}

const char* FontBook::path(Face f) { return kFaces[static_cast<size_t>(f)].file; }

bool FontBook::byName(const std::string& name, Face& out) {
    for (const auto& e : kFaces) {
        if (name == e.name) {
            out = e.face;
            return true;
        }
    }
    // On an unknown name the output argument is left as it was.
    return false;
}

double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style) {
    cairo_save(cr);
    applyStyle(cr, style);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_restore(cr);
    // Counts code points by skipping UTF-8 continuation bytes. Spacing goes between letters: five
    // letters at spacing 2 add 8, and an empty text adds nothing.
    size_t letters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++letters;
    return ext.x_advance + style.spacing * (letters > 0 ? static_cast<double>(letters - 1) : 0.0);
}

double capHeight(cairo_t* cr, const TextStyle& style) {
    cairo_save(cr);
    applyStyle(cr, style);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, "H", &ext);
    cairo_restore(cr);
    // The bearing is negative for ink above the baseline, hence the sign change.
    return -ext.y_bearing;
}

double drawText(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& style, int align) {
    double w = textWidth(cr, text, style);
    // For a width of 40 at x = 100, the text starts at 100, 80 or 60 for align -1, 0 or 1.
    double start = align < 0 ? x : align == 0 ? x - w / 2 : x - w;
    cairo_save(cr);
    applyStyle(cr, style);
    if (style.spacing == 0) {
        cairo_move_to(cr, start, y);
        cairo_show_text(cr, text.c_str());
    } else {
        double pen = start;
        size_t i = 0;
        while (i < text.size()) {
            size_t len = 1;
            auto c = static_cast<unsigned char>(text[i]);
            // The lead byte gives the length of the UTF-8 sequence, so a two-byte letter starting
            // with 0xC3 is drawn whole.
            if (c >= 0xF0) len = 4; else if (c >= 0xE0) len = 3; else if (c >= 0xC0) len = 2;
            std::string letter = text.substr(i, len);
            cairo_text_extents_t ext;
            cairo_text_extents(cr, letter.c_str(), &ext);
            cairo_move_to(cr, pen, y);
            cairo_show_text(cr, letter.c_str());
            pen += ext.x_advance + style.spacing;
            i += len;
        }
    }
    cairo_restore(cr);
    return w;
}

}  // namespace assetgen
