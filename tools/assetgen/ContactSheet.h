#pragma once
// A review sheet: the framework images and the sample scenes laid out on one PNG, each with
// its name, over a neutral grey so that transparency and edges show.

#include <string>

namespace assetgen {

class ContactSheet {
public:
    static void make(const std::string& resourceDir, const std::string& sheetPath);
    // Re-encodes one picture as PNG, for looking at a JPEG.
    static void convert(const std::string& image, const std::string& pngPath);
};

}  // namespace assetgen
