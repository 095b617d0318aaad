#pragma once
// One art source file: a JSON description of images (a scene's background and its element
// pictures) drawn with the scene vocabulary. Each image is rendered at each of its scales
// into the output folder, "name.png", "name@2x.png", ...

#include <map>
#include <set>
#include <string>
#include <vector>

#include "JobPool.h"
#include "OutputTree.h"
#include "Params.h"

namespace assetgen {

class ArtSource {
public:
    // Reads and checks the file; throws ArtError naming the file and the place of a fault.
    static ArtSource load(const std::string& path, std::string outFolder);
    // Parses text already read (for tests and built-in sources).
    static ArtSource parse(const std::string& text, const std::string& name, std::string outFolder);

    // Adds one job per image and scale.
    void schedule(JobPool& pool, OutputTree& out) const;
    // Renders one image at one scale and returns the encoded file.
    [[nodiscard]] std::string render(size_t image, int scale) const;
    [[nodiscard]] size_t imageCount() const { return _images.size(); }
    [[nodiscard]] std::string outputName(size_t image, int scale) const;
    [[nodiscard]] std::vector<int> scales(size_t image) const;

    static std::string variantName(const std::string& file, int scale);
    // PNG files (names in the output folder) written without their see-through margins
    // (Canvas::encodePngCropped): the pictures a scene lays out as its scenery and hotspots,
    // which the game draws exactly where the whole picture would be.
    void cropMarginsOf(std::set<std::string> files) { _cropped = std::move(files); }
    // The pictures of a scene file's "scenery" and "hotspots" ("path"); none when unreadable.
    static std::set<std::string> layerPicturesOf(const std::string& sceneFile);

private:
    struct Image {
        std::string file;
        double w = 0, h = 0;
        Point at;
        std::vector<int> scales;
        int quality = 88;
        size_t index = 0;
    };
    std::shared_ptr<Json> _json;
    std::string _name;
    std::string _outFolder;
    Palette _palette;
    std::map<std::string, Json> _defs;
    std::vector<Image> _images;
    std::set<std::string> _cropped;
    uint32_t _seed = 1;
};

}  // namespace assetgen
