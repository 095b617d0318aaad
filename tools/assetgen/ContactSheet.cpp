/*
 * Draws a labelled overview of the generated pictures on one tall PNG, and can also turn a single
 * image into a PNG. A fixed list of resource paths, extended by a search of the scene folders, is
 * grouped into titled sections. Making the sheet then takes two passes: the first loads the
 * pictures and flows them into rows, the second paints them at the positions found. Loaded
 * surfaces are held from the first pass until each is drawn, so all of them are in memory
 * together. Pictures that cannot be loaded do not stop the run but are listed in red at the
 * bottom.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Draw.h"
#include "FontBook.h"
#include "ImageReader.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

struct Entry {
    std::string path;      // in the resource tree
    double scale = 1;      // drawn at this many sheet pixels per file pixel
    bool dark = false;     // show on a dark backing (white icons)
    std::string label;
};

struct Section {
    std::string title;
    std::vector<Entry> entries;
};

// Lists what to show, in sheet order, without opening any picture. Paths are relative to res, and
// make joins them to it again.
std::vector<Section> sections(const std::string& res) {
    std::vector<Section> out;
    Section ui{"Cursor, HUD buttons (default / over), inventory bar and arrows", {}};
    for (const char* c : {"default", "highlight", "pencil"})
        ui.entries.push_back({std::string("vantor/images/cursor/") + c + "@3x.png", 1.5, false, c});
    for (const char* b : {"menu", "hints", "back", "inventory-closed", "inventory-open", "camera", "photoAlbum-closed",
                          "photoAlbum-open", "previousPage", "nextPage"}) {
        // The two states are added as a pair so that they sit next to each other unless a row
        // breaks between them.
        ui.entries.push_back({std::string("vantor/images/hud/button-") + b + "-default@2x.png", 0.8, false, b});
        ui.entries.push_back({std::string("vantor/images/hud/button-") + b + "-over@2x.png", 0.8, false, "over"});
    }
    ui.entries.push_back({"vantor/images/inventory/previous-default@2x.png", 1, false, "previous"});
    ui.entries.push_back({"vantor/images/inventory/bar@2x.png", 1, false, "bar 346x53"});
    ui.entries.push_back({"vantor/images/inventory/next-default@2x.png", 1, false, "next"});
    ui.entries.push_back({"vantor/images/inventory/previous-highlighted@2x.png", 1, false, "highlighted"});
    ui.entries.push_back({"vantor/images/inventory/next-highlighted@2x.png", 1, false, "highlighted"});
    out.push_back(ui);

    Section items{"Item icons (frames 1-20) and photo album", {}};
    items.entries.push_back({"game/inventory/items@2x.png", 1, false, "items sheet"});
    items.entries.push_back({"vantor/images/photoAlbum/paper_back_2.png", 0.7, false, "paper_back_2"});
    items.entries.push_back({"vantor/images/photoAlbum/paper.png", 0.4, false, "paper"});
    items.entries.push_back({"vantor/images/photoAlbum/mask.jpg", 0.35, false, "mask"});
    items.entries.push_back({"vantor/images/photoAlbum/tapeLeft@2x.png", 1, false, "tapeLeft"});
    items.entries.push_back({"vantor/images/photoAlbum/tapeRight@2x.png", 1, false, "tapeRight"});
    for (const char* b : {"delete", "edit", "popout", "clear", "close", "rotate", "scale"})
        items.entries.push_back({std::string("vantor/images/photoAlbum/ui/") + b + "@2x.png", 1, true, b});
    for (const char* b : {"news", "email", "quazz", "discord", "facebook", "bluesky"})
        items.entries.push_back({std::string("vantor/images/icons/") + b + "@3x.png", 1, true, b});
    out.push_back(items);

    Section splash{"Splash logo segments (white, tinted by the splash) and menu backgrounds", {}};
    for (int i = 1; i <= 6; ++i)
        splash.entries.push_back({"vantor/lib/tumbler/images/logo/" + std::to_string(i) + ".png", 0.4, true, std::to_string(i)});
    splash.entries.push_back({"game/frontend/images/mainMenu.jpg", 1, false, "mainMenu"});
    splash.entries.push_back({"game/frontend/images/mainMenu_dark.jpg", 1, false, "mainMenu_dark"});
    out.push_back(splash);

    // Every generated scene: its background and its element pictures.
    Section scenes{"Scenes", {}};
    fs::path root = fs::path(res) / "game" / "scenes";
    // With an error code, a missing scenes folder makes the test false instead of throwing; the
    // section is then left with just its title.
    std::error_code ec;
    std::vector<fs::path> backs;
    if (fs::is_directory(root, ec)) {
        // Stepped by hand because a range-for would use the throwing ++ instead of increment(ec).
        // A folder counts as a scene when it holds back.jpg, at any depth.
        for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == "back.jpg") backs.push_back(it->path());
    }
    // Directory order is unspecified, so sorting keeps the sheet's layout the same from run to
    // run.
    std::sort(backs.begin(), backs.end());
    for (const auto& b : backs) {
        std::string rel = fs::relative(b, res).generic_string();
        scenes.entries.push_back({rel, 1, false, fs::relative(b.parent_path(), root).generic_string()});
        std::vector<fs::path> parts;
        for (const auto& e : fs::directory_iterator(b.parent_path(), ec)) {
            std::string n = e.path().filename().string();
            if (e.path().extension() == ".png" && n.find('@') == std::string::npos) parts.push_back(e.path());
        }
        std::sort(parts.begin(), parts.end());
        for (const auto& p : parts)
            scenes.entries.push_back({fs::relative(p, res).generic_string(), 1, false, p.stem().string()});
    }
    out.push_back(scenes);
    return out;
}

}  // namespace

void ContactSheet::make(const std::string& res, const std::string& sheetPath) {
    const int width = 1800;
    const double pad = 14, labelH = 16;
    // The placed items keep pointers to these entries, so the list must stay alive and unchanged
    // until drawing is done.
    auto secs = sections(res);
    // First pass lays out, second draws: the sheet's height is known only after layout.
    struct Placed {
        cairo_surface_t* img;
        double x, y, w, h;
        const Entry* e;
    };
    std::vector<Placed> placed;
    std::vector<std::pair<double, std::string>> titles;
    std::vector<std::string> missing;
    // y is the top of the current row and runs down through all sections; its final value is where
    // the missing list begins.
    double y = pad;
    for (const auto& s : secs) {
        titles.emplace_back(y, s.title);
        // Room for the title, whose baseline is drawn 17 pixels below its top.
        y += 26;
        double x = pad, rowH = 0;
        for (const auto& e : s.entries) {
            cairo_surface_t* img = ImageReader::load((fs::path(res) / e.path).string());
            if (!img) {
                missing.push_back(e.path);
                continue;
            }
            double w = cairo_image_surface_get_width(img) * e.scale, h = cairo_image_surface_get_height(img) * e.scale;
            // Starts a new row when the picture would cross the right margin. The test for x > pad
            // keeps a picture wider than the sheet from leaving an empty row before it; it stays
            // at the left and runs off the edge.
            if (x + w > width - pad && x > pad) {
                x = pad;
                y += rowH + labelH + pad;
                rowH = 0;
            }
            placed.push_back({img, x, y, w, h, &e});
            // Narrow pictures still take 60 pixels, which leaves some room for their label.
            x += std::max(w, 60.0) + pad;
            rowH = std::max(rowH, h);
        }
        y += rowH + labelH + pad * 2;
    }
    // Each missing line takes 20 pixels, with one more as a bottom margin: two missing files add
    // 60, none adds nothing.
    int height = static_cast<int>(std::ceil(y + 20 * (missing.empty() ? 0 : missing.size() + 1)));
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    draw::source(cr, Colour::hex(0x6b7072));
    cairo_paint(cr);
    TextStyle titleStyle{Face::GeometricBlack, 16, 0.3};
    TextStyle labelStyle{Face::Mono, 10, 0};
    for (const auto& [ty, t] : titles) {
        draw::source(cr, Colour::hex(0xf4f1e4));
        drawText(cr, t, pad, ty + 17, titleStyle, -1);
    }
    for (const auto& p : placed) {
        if (p.e->dark) {
            // The backing is centred on the picture and 6 pixels larger each way, so a 3-pixel
            // border shows around it.
            draw::rect(cr, {p.x + p.w / 2, p.y + p.h / 2, p.w + 6, p.h + 6});
            draw::fill(cr, Colour::hex(0x1e2426));
        } else {
            // A checker shows transparency.
            cairo_save(cr);
            draw::rect(cr, {p.x + p.w / 2, p.y + p.h / 2, p.w, p.h});
            // The squares are a fixed 8 pixels and overhang unless the picture's size is a
            // multiple of 8; the clip trims them.
            cairo_clip(cr);
            for (double cy = p.y; cy < p.y + p.h; cy += 8)
                for (double cx = p.x; cx < p.x + p.w; cx += 8) {
                    // Adding column and row numbers makes neighbours differ in parity: square (1,
                    // 0) takes the lighter grey, (1, 1) the darker.
                    bool odd = (static_cast<int>((cx - p.x) / 8) + static_cast<int>((cy - p.y) / 8)) % 2;
                    draw::source(cr, odd ? Colour::hex(0x7d8284) : Colour::hex(0x5f6466));
                    cairo_rectangle(cr, cx, cy, 8, 8);
                    cairo_fill(cr);
                }
            cairo_restore(cr);
        }
        cairo_save(cr);
        // Moving before scaling keeps the position in sheet pixels; in the other order it would be
        // scaled too.
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, p.e->scale, p.e->scale);
        cairo_set_source_surface(cr, p.img, 0, 0);
        // The filter belongs to the source pattern, so it has to be set after the source is
        // chosen.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        draw::source(cr, Colour::hex(0xe8e8e0));
        // The baseline sits 12 pixels under the picture, within the 16 that the layout reserved
        // for labels.
        drawText(cr, p.e->label, p.x, p.y + p.h + 12, labelStyle, -1);
        cairo_surface_destroy(p.img);
    }
    double my = y;
    for (const auto& m : missing) {
        draw::source(cr, Colour::hex(0xff8a80));
        drawText(cr, "missing: " + m, pad, my += 20, labelStyle, -1);
    }
    cairo_destroy(cr);
    // The status is kept while the sheet is released, so a failed write throws without leaking it.
    auto status = cairo_surface_write_to_png(sheet, sheetPath.c_str());
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + sheetPath);
}

// Whatever format ImageReader can load is written back as PNG at its own pixel size. A null
// surface means the image could not be read.
void ContactSheet::convert(const std::string& image, const std::string& pngPath) {
    cairo_surface_t* s = ImageReader::load(image);
    if (!s) throw std::runtime_error("cannot read " + image);
    auto status = cairo_surface_write_to_png(s, pngPath.c_str());
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + pngPath);
}

}  // namespace assetgen
