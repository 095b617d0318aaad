#pragma once
// Open TrueType fonts by file and pixel size, kept for the run.

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace platform::detail {

// nullptr (and one console line) when the font cannot be opened.
[[nodiscard]] TTF_Font* openFont(const std::string& absolutePath, int pixelSize);
void closeAllFonts();

}  // namespace platform::detail
