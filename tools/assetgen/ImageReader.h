#pragma once
// Reads PNG and JPEG files back into Cairo surfaces (for the contact sheet and for checks).

#include <cairo.h>

#include <string>

namespace assetgen {

class ImageReader {
public:
    // nullptr when the file is missing or not a PNG or JPEG.
    static cairo_surface_t* load(const std::string& path);
};

}  // namespace assetgen
