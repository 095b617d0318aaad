/*
 * Parses and blends colours whose channels are doubles in 0..1 and not premultiplied.
 */
#include "Colour.h"

#include <cctype>

namespace assetgen {

namespace {
// Returns -1 for anything but a hex digit, which parse turns into an empty result.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return 10 + c - 'a';
    return -1;
}
}  // namespace

std::optional<Colour> Colour::parse(const std::string& text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    double v[4] = {0, 0, 0, 1};
    // Reads one pair per step, so "#ff8000" gives 1, 128/255 and 0. Without a fourth pair, alpha
    // keeps its initial 1.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i / 2] = (hi * 16 + lo) / 255.0;
    }
    return Colour{v[0], v[1], v[2], v[3]};
}

Colour Colour::hex(unsigned rgb, double alpha) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha};
}

// t is not clamped: 0 gives this colour, 1 the other, and values beyond extrapolate.
Colour Colour::mix(const Colour& o, double t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

Colour Colour::shade(double t) const {
    if (t >= 0) return {r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a};
    return {r * (1 + t), g * (1 + t), b * (1 + t), a};
}

}  // namespace assetgen
