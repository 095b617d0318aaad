/*
 * Reads and writes the window system's clipboard through SDL, after checking that its video part
 * is up.
 */
#include "platform/native/SystemClipboard.h"

#include <SDL.h>

#include "platform/core/Runtime.h"

namespace platform {

bool SystemClipboard::setText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        log("Clipboard error: no window system");
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        log(std::string("Clipboard error: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::optional<std::string> SystemClipboard::text() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return std::nullopt;
    char* raw = SDL_GetClipboardText();
    if (!raw) return std::nullopt;
    std::string out(raw);
    // SDL allocated this text, so it is released with SDL_free once the copy is made.
    SDL_free(raw);
    return out;
}

}  // namespace platform
