/*
 * Reads layer values into numbers, faces and lines; an absent key gives the caller's fallback, and
 * an unknown word ends in Params::fail.
 */
#include "LayerKeys.h"

#include <algorithm>
#include <sstream>

namespace assetgen {

double smoothstep(double a, double b, double x) {
    double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

int alignNamed(const Params& p, const std::string& key, int fallback) {
    if (!p.has(key)) return fallback;
    std::string a = p.text(key);
    if (a == "left") return -1;
    if (a == "centre" || a == "center") return 0;
    if (a == "right") return 1;
    p.fail("\"" + key + "\" must be left, centre or right");
}

Face faceNamed(const Params& p, const std::string& key, Face fallback) {
    if (!p.has(key)) return fallback;
    Face f;
    if (!FontBook::byName(p.text(key), f)) p.fail("unknown font \"" + p.text(key) + "\"");
    return f;
}

// Gives at least one entry, so a caller may subtract one from the count: empty text yields one
// empty line. A closing line break adds none, as getline stops there.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) lines.push_back(line);
    if (lines.empty()) lines.emplace_back();
    return lines;
}

}  // namespace assetgen
