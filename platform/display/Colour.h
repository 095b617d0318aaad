#pragma once

#include <string>

namespace platform {

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
};

enum class GradientDirection { Down, Up, Left, Right };

// What fills a shape: a flat colour, an image stretched over it, or a linear gradient.
struct Paint {
    enum class Kind { None, Colour, Image, Gradient };
    Kind kind = Kind::Colour;
    Colour colour;                 // Colour; also the tint of an Image fill
    std::string imagePath;         // Image: path in the resource directory (variants apply)
    Colour from, to;               // Gradient
    GradientDirection direction = GradientDirection::Down;

    static Paint none() { Paint p; p.kind = Kind::None; return p; }
    static Paint solid(Colour c) { Paint p; p.colour = c; return p; }
    static Paint image(std::string path) {
        Paint p; p.kind = Kind::Image; p.imagePath = std::move(path); return p;
    }
    static Paint gradient(Colour from, Colour to, GradientDirection d = GradientDirection::Down) {
        Paint p; p.kind = Kind::Gradient; p.from = from; p.to = to; p.direction = d; return p;
    }
};

}  // namespace platform
