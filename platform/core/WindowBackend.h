#pragma once
// The runtime's side of Window: it hands over the SDL window and tells it when the drawable
// size changes. The letterbox arithmetic is exposed on its own so it can be checked directly.

struct SDL_Window;

namespace platform::detail {

struct Letterbox {
    float scale = 1;                 // pixels per content unit
    float offsetX = 0, offsetY = 0;  // pixel position of the content area's top-left corner
};

[[nodiscard]] Letterbox computeLetterbox(float contentWidth, float contentHeight, int pixelWidth,
                                         int pixelHeight);

// nullptr when headless-without-window or shut down; the pixel size is then the given one.
void windowAttach(SDL_Window* window, bool headless, int pixelWidth, int pixelHeight);
void windowDetach();
// Re-reads the drawable size and recomputes the letterbox.
void windowRefresh();
[[nodiscard]] const Letterbox& windowLetterbox();
[[nodiscard]] SDL_Window* sdlWindow();

}  // namespace platform::detail
