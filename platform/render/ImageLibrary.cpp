/*
 * Binds three SDL_image functions at run time through one process-wide table, which callers fill
 * on demand and can point at other file names.
 */
#include "platform/render/ImageLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace platform::detail {

namespace {

// The first missing symbol ends the chain with false, so init is called through the table only
// once every pointer is set.
bool bindImage(SharedLibrary& library, ImageLibrary& t, std::string* error) {
    if (!library.bind(t.init, "IMG_Init", error) || !library.bind(t.load, "IMG_Load", error) ||
        !library.bind(t.saveJpg, "IMG_SaveJPG", error))
        return false;
    t.init(IMG_INIT_PNG | IMG_INIT_JPG);
    return true;
}

LibraryTable<ImageLibrary>& table() {
    // Never destroyed: a picture may be written on a worker during exit.
    static auto* t = new LibraryTable<ImageLibrary>("the image library", {"libSDL2_image-2.0.so.0"}, bindImage);
    return *t;
}

}  // namespace

const ImageLibrary* loadImageLibrary(std::string* error) {
    return table().load(error);
}

void useImageLibraryNames(std::vector<std::string> names) {
    table().useNames(std::move(names));
}

}  // namespace platform::detail
