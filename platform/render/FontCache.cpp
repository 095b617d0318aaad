/*
 * Opens each font once per path and pixel size and hands out the same pointer until closeAllFonts.
 * The cache owns the fonts, so callers must not close them. A failed open is not stored: the next
 * call tries, and logs, again.
 */
#include "platform/render/FontCache.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <utility>

#include "platform/core/Runtime.h"

namespace platform::detail {

namespace {

std::map<std::pair<std::string, int>, TTF_Font*>& fonts() {
    static std::map<std::pair<std::string, int>, TTF_Font*> f;
    return f;
}

}  // namespace

TTF_Font* openFont(const std::string& absolutePath, int pixelSize) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log(std::string("Font error: cannot start the font renderer: ") + TTF_GetError());
        return nullptr;
    }
    auto key = std::make_pair(absolutePath, pixelSize);
    auto it = fonts().find(key);
    if (it != fonts().end()) return it->second;
    TTF_Font* font = nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(absolutePath, ec)) {
        log("File error: font not found: " + absolutePath);
    } else {
        font = TTF_OpenFont(absolutePath.c_str(), pixelSize);
        if (!font) log("File error: cannot read font " + absolutePath + ": " + TTF_GetError());
    }
    if (font) fonts()[key] = font;
    return font;
}

// Invalidates all pointers handed out by openFont; has to run before SDL_ttf itself is shut down.
void closeAllFonts() {
    for (auto& [key, font] : fonts()) TTF_CloseFont(font);
    fonts().clear();
}

}  // namespace platform::detail
