#pragma once
// Colours as the art sources write them: "#rrggbb", "#rrggbbaa", or [r, g, b(, a)] in 0..1.

#include <optional>
#include <string>

namespace assetgen {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;

    static std::optional<Colour> parse(const std::string& text);
    static Colour hex(unsigned rgb, double alpha = 1);

    [[nodiscard]] Colour withAlpha(double alpha) const { return {r, g, b, alpha}; }
    [[nodiscard]] Colour mix(const Colour& o, double t) const;
    // Towards white (t > 0) or black (t < 0), keeping alpha.
    [[nodiscard]] Colour shade(double t) const;
    [[nodiscard]] double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

}  // namespace assetgen
