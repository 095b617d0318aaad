#pragma once
// SDL_image, opened the first time a picture needs it rather than bound at launch: the usual
// pictures are decoded without it (PictureDecoder), so it serves only other kinds of file and
// JPEG photos, and its TIFF, WebP and JBIG libraries need not be bound at every start.

#include <SDL_image.h>

#include <string>
#include <vector>

namespace platform::detail {

struct ImageLibrary {
    decltype(&::IMG_Init) init = nullptr;
    decltype(&::IMG_Load) load = nullptr;
    decltype(&::IMG_SaveJPG) saveJpg = nullptr;
};

// Opens the library (its PNG and JPEG support started) and looks up what the platform calls;
// blocks, and may run on any thread. Loads once: later calls return the same table. Null, with
// `error` saying what is missing, when it cannot be loaded (a later call tries again).
const ImageLibrary* loadImageLibrary(std::string* error);

// The file names tried, in order; an empty list restores the system's (tests: a library that
// is not there). Forgets the table loaded before, so the next load opens these.
void useImageLibraryNames(std::vector<std::string> names);

}  // namespace platform::detail
