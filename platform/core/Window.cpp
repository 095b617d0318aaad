/*
 * Maps a content area of chosen size onto a window of changing pixel size and answers geometry
 * questions in both units. One static state holds the content size, the pixel size and the
 * letterbox derived from them. Whatever changes either size ends in recompute, so the conversions
 * read a letterbox that matches. While no window size is known the pixel size is zero and the
 * letterbox has scale 1 and no offsets.
 */
#include "platform/core/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/WindowBackend.h"

namespace platform {

namespace {

struct WindowState {
    SDL_Window* window = nullptr;
    bool headless = false;
    bool fullscreen = false;
    float contentWidth = 480, contentHeight = 320;
    int pixelWidth = 0, pixelHeight = 0;
    // An offscreen run has no screen, only the driver's made-up display (4:3): the window it
    // starts with stands for the screen, so a headless run lays out like a desktop window
    // of that size.
    int standInWidth = 0, standInHeight = 0;
    detail::Letterbox letterbox;
};

WindowState& state() {
    static WindowState s;
    return s;
}

void recompute() {
    auto& s = state();
    s.letterbox = detail::computeLetterbox(s.contentWidth, s.contentHeight, s.pixelWidth, s.pixelHeight);
}

}  // namespace

namespace detail {

Letterbox computeLetterbox(float contentWidth, float contentHeight, int pixelWidth, int pixelHeight) {
    Letterbox box;
    // Without usable sizes the default box is returned; its scale of 1 keeps later divisions by
    // scale valid.
    if (contentWidth <= 0 || contentHeight <= 0 || pixelWidth <= 0 || pixelHeight <= 0) return box;
    // The smaller ratio lets the whole area fit: 480 by 320 in 1280 by 720 gives min(2.67, 2.25) =
    // 2.25, so the content takes 1080 pixels across and offsetX is 100.
    box.scale = std::min(static_cast<float>(pixelWidth) / contentWidth,
                         static_cast<float>(pixelHeight) / contentHeight);
    box.offsetX = (static_cast<float>(pixelWidth) - contentWidth * box.scale) / 2;
    box.offsetY = (static_cast<float>(pixelHeight) - contentHeight * box.scale) / 2;
    return box;
}

void windowAttach(SDL_Window* window, bool headless, int pixelWidth, int pixelHeight) {
    auto& s = state();
    s.window = window;
    s.headless = headless;
    s.fullscreen = false;
    s.pixelWidth = pixelWidth;
    s.pixelHeight = pixelHeight;
    // Fixed at attach: a later setSize changes the pixel size but not the screen size an offscreen
    // run reports.
    s.standInWidth = headless ? pixelWidth : 0;
    s.standInHeight = headless ? pixelHeight : 0;
    windowRefresh();
}

void windowDetach() {
    auto& s = state();
    s.window = nullptr;
    s.pixelWidth = s.pixelHeight = 0;
    s.standInWidth = s.standInHeight = 0;
    recompute();
}

void windowRefresh() {
    auto& s = state();
    if (s.window) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(s.window, &w, &h);
        // An empty drawable size is ignored and the last known one stays in force; with no window,
        // the size given to windowAttach stands.
        if (w > 0 && h > 0) {
            s.pixelWidth = w;
            s.pixelHeight = h;
        }
    }
    recompute();
}

const Letterbox& windowLetterbox() {
    return state().letterbox;
}
SDL_Window* sdlWindow() {
    return state().window;
}

}  // namespace detail

void Window::setContentSize(float width, float height) {
    // Negated comparisons refuse NaN as well as zero and negative sizes.
    if (!(width > 0) || !(height > 0)) return;
    auto& s = state();
    s.contentWidth = width;
    s.contentHeight = height;
    recompute();
}

float Window::contentWidth() {
    return state().contentWidth;
}
float Window::contentHeight() {
    return state().contentHeight;
}
float Window::contentScale() {
    return state().letterbox.scale;
}

float Window::visibleContentWidth() {
    const auto& s = state();
    // With no pixel size there are no bars, so the content area itself counts as the visible one.
    if (s.pixelWidth <= 0) return s.contentWidth;
    // 1280 pixels at scale 2.25 are about 568.9 units: 480 of content and 44.4 in each side bar.
    return static_cast<float>(s.pixelWidth) / s.letterbox.scale;
}

float Window::visibleContentHeight() {
    const auto& s = state();
    if (s.pixelHeight <= 0) return s.contentHeight;
    return static_cast<float>(s.pixelHeight) / s.letterbox.scale;
}

float Window::visibleOriginX() {
    return -state().letterbox.offsetX / state().letterbox.scale;
}
float Window::visibleOriginY() {
    return -state().letterbox.offsetY / state().letterbox.scale;
}

Rect Window::safeArea() {
    return Rect{visibleOriginX(), visibleOriginY(), visibleContentWidth(), visibleContentHeight()};
}

int Window::pixelWidth() {
    return state().pixelWidth;
}
int Window::pixelHeight() {
    return state().pixelHeight;
}

int Window::screenPixelWidth() {
    if (state().standInWidth > 0) return state().standInWidth;
    SDL_DisplayMode mode;
    int display = state().window ? SDL_GetWindowDisplayIndex(state().window) : 0;
    // SDL returns a negative index on failure, hence the clamp to display 0. If video is not up or
    // the query fails, the drawable width is used instead.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(std::max(display, 0), &mode) == 0)
        return mode.w;
    return state().pixelWidth;
}

int Window::screenPixelHeight() {
    if (state().standInHeight > 0) return state().standInHeight;
    SDL_DisplayMode mode;
    int display = state().window ? SDL_GetWindowDisplayIndex(state().window) : 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(std::max(display, 0), &mode) == 0)
        return mode.h;
    return state().pixelHeight;
}

void Window::setFullscreen(bool fullscreen) {
    auto& s = state();
    // Recorded even when no window changes, so isFullscreen reports the last request until
    // windowAttach resets it.
    s.fullscreen = fullscreen;
    // Offscreen runs keep their size so that headless output does not depend on the fake display.
    if (!s.window || s.headless) return;
    SDL_SetWindowFullscreen(s.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    detail::windowRefresh();
}

bool Window::isFullscreen() {
    return state().fullscreen;
}

void Window::setSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return;
    auto& s = state();
    if (!s.window) return;
    SDL_SetWindowSize(s.window, pixelWidth, pixelHeight);
    if (!s.headless && !s.fullscreen)
        SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    detail::windowRefresh();
}

void Window::setTitle(const char* title) {
    if (state().window && title) SDL_SetWindowTitle(state().window, title);
}

void Window::pixelToContent(float px, float py, float& cx, float& cy) {
    const auto& box = state().letterbox;
    // Undoes the letterbox by removing the bar, then the scale: with offsetX 100 and scale 2.25,
    // pixel 325 becomes content 100. Positions in the bars fall below 0 or beyond the content size
    // and are not clamped.
    cx = (px - box.offsetX) / box.scale;
    cy = (py - box.offsetY) / box.scale;
}

}  // namespace platform
