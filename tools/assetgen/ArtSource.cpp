/*
 * Turns a JSON description of pictures into encoded PNG or JPEG bytes, one output for each picture
 * and scale. Parsing checks the document first and fills the palette, the shared layer definitions
 * and the list of images; drawing then goes back to the same parsed JSON for the layers and post
 * steps. Scheduling wraps each drawing in a job that writes its result to the output tree. The set
 * of pictures to crop must be given before scheduling, because the jobs work on a copy taken at
 * that moment.
 */
#include "ArtSource.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Canvas.h"
#include "Painter.h"
#include "Rng.h"

namespace assetgen {

// The path doubles as the name that parse puts in front of its error messages.
ArtSource ArtSource::load(const std::string& path, std::string outFolder) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ArtError(path + ": cannot read the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path, std::move(outFolder));
}

std::string ArtSource::variantName(const std::string& file, int scale) {
    if (scale == 1) return file;
    auto dot = file.rfind('.');
    std::string suffix = "@" + std::to_string(scale) + "x";
    if (dot == std::string::npos) return file + suffix;
    return file.substr(0, dot) + suffix + file.substr(dot);
}

ArtSource ArtSource::parse(const std::string& text, const std::string& name, std::string outFolder) {
    ArtSource a;
    a._name = name;
    a._outFolder = std::move(outFolder);
    // Parsing reports bad input as a discarded value instead of throwing, and accepts comments in
    // the JSON. Copies of the ArtSource share this one document through the pointer.
    a._json = std::make_shared<Json>(Json::parse(text, nullptr, false, true));
    if (a._json->is_discarded()) throw ArtError(name + ": not valid JSON");
    Params root(*a._json, name, &a._palette);
    // Mixing in the folder name lets two sources with the same "seed" start from different random
    // numbers.
    a._seed = static_cast<uint32_t>(root.integer("seed", 1)) ^ static_cast<uint32_t>(hashName(a._outFolder));
    (void)root.has("comment");
    if (root.has("palette")) {
        const Json& pal = root.raw("palette");
        if (!pal.is_object()) root.fail("\"palette\" must be an object of name: colour");
        for (auto it = pal.begin(); it != pal.end(); ++it)
            a._palette[it.key()] = root.colourValue(it.value(), "palette." + it.key());
    }
    if (root.has("defs")) {
        const Json& defs = root.raw("defs");
        if (!defs.is_object()) root.fail("\"defs\" must be an object of name: [layers]");
        for (auto it = defs.begin(); it != defs.end(); ++it) {
            if (!it.value().is_array()) root.fail("defs." + it.key() + " must be an array of layers");
            a._defs[it.key()] = it.value();
        }
    }
    auto images = root.children("images");
    if (images.empty()) root.fail("\"images\" is empty");
    for (size_t i = 0; i < images.size(); ++i) {
        const Params& ip = images[i];
        Image img;
        img.index = i;
        img.file = ip.text("file");
        if (img.file.find('/') != std::string::npos || img.file.find("..") != std::string::npos)
            ip.fail("\"file\" must be a plain file name in the scene's folder");
        // The length must exceed 4, so a bare ".png" is refused. The match is case-sensitive, and
        // render relies on it when it cuts off the last four characters.
        bool png = img.file.size() > 4 && img.file.substr(img.file.size() - 4) == ".png";
        bool jpg = img.file.size() > 4 && img.file.substr(img.file.size() - 4) == ".jpg";
        if (!png && !jpg) ip.fail("\"file\" must end in .png or .jpg");
        auto size = ip.numbers("size");
        if (size.size() != 2 || size[0] < 1 || size[1] < 1 || size[0] > 4096 || size[1] > 4096)
            ip.fail("\"size\" is [width, height] in units, 1 to 4096");
        img.w = size[0];
        img.h = size[1];
        img.at = ip.point("at", {0, 0});
        if (ip.has("scales")) {
            img.scales = ip.integers("scales");
            for (int s : img.scales)
                if (s < 1 || s > 4) ip.fail("\"scales\" must be among 1, 2, 3, 4");
            // The empty test comes first because both scales[0] and the max_element below need at
            // least one entry.
            if (img.scales.empty() || img.scales[0] != 1) ip.fail("\"scales\" must start with 1 (the natural size)");
        } else {
            // Large art gets a @3x variant for big screens; small pictures stop at @2x.
            img.scales = std::max(img.w, img.h) >= 300 ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 2};
        }
        // Keep a typo from asking for gigabytes: no side above 8192 pixels at any scale.
        int top = *std::max_element(img.scales.begin(), img.scales.end());
        // A side of 4096 passes with scales 1 and 2 (exactly 8192), but the default scales go up
        // to 3 there and give 12288, so such a picture must list its own scales.
        if (std::max(img.w, img.h) * top > 8192) ip.fail("\"size\" times the largest scale exceeds 8192 pixels");
        img.quality = ip.integer("quality", 88);
        if (img.quality < 30 || img.quality > 100) ip.fail("\"quality\" must be 30 to 100");
        // Layers and post steps are checked when drawn; read the keys so they count as known.
        (void)ip.raw("layers");
        (void)ip.has("post");
        (void)ip.has("background");
        (void)ip.has("comment");
        ip.finish();
        a._images.push_back(img);
    }
    // Runs after all images are read, so both lists are full and share the same indices.
    for (size_t i = 0; i < images.size(); ++i) {
        for (size_t j = i + 1; j < images.size(); ++j)
            if (a._images[i].file == a._images[j].file)
                images[j].fail("\"" + a._images[j].file + "\" is described twice");
    }
    root.finish();
    return a;
}

std::set<std::string> ArtSource::layerPicturesOf(const std::string& sceneFile) {
    std::set<std::string> files;
    std::ifstream in(sceneFile);
    if (!in) return files;
    // A failed parse yields a discarded value, which is not an object, so the next check covers
    // broken JSON too.
    const Json scene = Json::parse(in, nullptr, false);
    if (!scene.is_object()) return files;
    for (const char* key : {"scenery", "hotspots"}) {
        auto list = scene.find(key);
        if (list == scene.end() || !list->is_array()) continue;
        for (const auto& entry : *list) {
            if (!entry.is_object()) continue;
            auto path = entry.find("path");
            if (path != entry.end() && path->is_string()) files.insert(path->get<std::string>());
        }
    }
    return files;
}

std::vector<int> ArtSource::scales(size_t image) const { return _images.at(image).scales; }

std::string ArtSource::outputName(size_t image, int scale) const {
    return _outFolder + "/" + variantName(_images.at(image).file, scale);
}

// Params are rebuilt from the shared JSON for each call, and the stored index finds the image's
// entry again. An index out of range throws from at().
std::string ArtSource::render(size_t index, int scale) const {
    const Image& img = _images.at(index);
    Params root(*_json, _name, &_palette);
    auto images = root.children("images");
    const Params& ip = images[img.index];
    Canvas canvas(img.w, img.h, img.at, scale);
    bool jpg = img.file.substr(img.file.size() - 4) == ".jpg";
    // JPEG has no transparency, so it always gets an opaque ground, black unless "background" says
    // otherwise. A PNG stays see-through unless it names one.
    if (jpg || ip.has("background")) {
        cairo_t* cr = canvas.cr();
        Colour bg = ip.colour("background", Colour{0, 0, 0, 1});
        cairo_set_source_rgba(cr, bg.r, bg.g, bg.b, jpg ? 1.0 : bg.a);
        cairo_paint(cr);
    }
    // The seed depends on the file name but not on the scale, so the @2x variant starts from the
    // same random numbers as the natural size.
    Painter painter(canvas, _defs, _seed ^ static_cast<uint32_t>(hashName(img.file)));
    painter.layers(ip, "layers");
    if (ip.has("post")) {
        Params post = ip.child("post");
        // The steps run in this fixed order whatever their order in the JSON, so grain goes on
        // last and is not darkened or desaturated.
        if (post.has("desaturate")) canvas.desaturate(post.num("desaturate"));
        if (post.has("darken")) canvas.darken(post.num("darken"));
        if (post.has("grain")) canvas.grain(post.num("grain"), _seed + 31);
        post.finish();
    }
    if (jpg) return canvas.encodeJpeg(img.quality);
    // Cropping is looked up by the plain file name, so it applies to every scale of a picture.
    return _cropped.count(img.file) ? canvas.encodePngCropped() : canvas.encodePng();
}

void ArtSource::schedule(JobPool& pool, OutputTree& out) const {
    // The jobs share this copy and keep it alive, so the original may go away before they run. The
    // output tree is held by reference and must outlive them.
    auto self = std::make_shared<ArtSource>(*this);
    for (size_t i = 0; i < _images.size(); ++i) {
        for (int s : _images[i].scales) {
            std::string target = outputName(i, s);
            // The weight is the pixel count in ten thousands: 400 by 300 units at scale 2 gives
            // 48.
            double weight = _images[i].w * _images[i].h * s * s / 1e4;
            pool.add(target, [self, i, s, target, &out]() { out.write(target, self->render(i, s)); }, weight);
        }
    }
}

}  // namespace assetgen
