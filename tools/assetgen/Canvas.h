#pragma once
// One raster image being drawn: a Cairo surface whose user space is art units, positioned so
// that the image's centre lies at `centre` (scene coordinates for scene art).

#include <cairo.h>

#include <functional>
#include <string>

#include "Colour.h"
#include "Geometry.h"

namespace assetgen {

class Canvas {
public:
    Canvas(double width, double height, Point centre, int scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    [[nodiscard]] cairo_t* cr() const { return _cr; }
    [[nodiscard]] int scale() const { return _scale; }
    [[nodiscard]] int pixelWidth() const { return _pw; }
    [[nodiscard]] int pixelHeight() const { return _ph; }
    // The whole image, in units.
    [[nodiscard]] Box area() const { return _area; }

    // Computes every pixel of `box` (units, current transform) from `colourAt(x, y)` in units
    // and composites the result, clipped to the box, with the current operator.
    void paintField(const Box& box, const std::function<Colour(double x, double y)>& colourAt, double alpha = 1);
    // Draws into a scratch layer covering `box` (plus the blur margin), blurs it and composites it.
    void blurred(const Box& box, double radius, const std::function<void(cairo_t*)>& draw, double alpha = 1);

    // Whole-image finishing passes.
    void darken(double amount);
    void desaturate(double amount);
    void grain(double amount, uint32_t seed);

    [[nodiscard]] std::string encodePng() const;
    // The same without the see-through margins: only the box around every pixel that is not
    // wholly transparent, plus one transparent pixel on each side where there is one (so that
    // filtering at the edges reads the same neighbours), with a "trIm" chunk after the header
    // giving the whole picture's width and height and the box's left and top, in pixels (four
    // big-endian 32-bit numbers). The picture is written whole when cropping saves too little.
    [[nodiscard]] std::string encodePngCropped() const;
    [[nodiscard]] std::string encodeJpeg(int quality) const;
    [[nodiscard]] cairo_surface_t* surface() const { return _surface; }

    // Box blur (three passes, close to a Gaussian) of an ARGB32 surface, in pixels.
    static void blurSurface(cairo_surface_t* surface, int radius);

private:
    int _scale;
    int _pw, _ph;
    Box _area;
    cairo_surface_t* _surface;
    cairo_t* _cr;
};

}  // namespace assetgen
