#pragma once
// Window geometry and letterboxing. The application decides the content area (in content
// units); the platform scales it uniformly to fit the window, centred, with bars where the
// aspect ratios differ. Content coordinates have their origin at the content area's top-left
// corner with y downwards; the visible area may extend beyond it into the bars.

namespace platform {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

class Window {
public:
    static void setContentSize(float width, float height);
    [[nodiscard]] static float contentWidth();
    [[nodiscard]] static float contentHeight();
    [[nodiscard]] static float contentCentreX() { return contentWidth() / 2; }
    [[nodiscard]] static float contentCentreY() { return contentHeight() / 2; }

    // Pixels per content unit.
    [[nodiscard]] static float contentScale();
    // The whole window in content units, bars included, and its top-left corner in content
    // coordinates (negative when there are bars on that side).
    [[nodiscard]] static float visibleContentWidth();
    [[nodiscard]] static float visibleContentHeight();
    [[nodiscard]] static float visibleOriginX();
    [[nodiscard]] static float visibleOriginY();
    // The part of the visible area free of notches and rounded corners, in content
    // coordinates. On the desktop it is the whole visible area.
    [[nodiscard]] static Rect safeArea();

    // The drawable size of the window in pixels, and the screen (display) size in pixels.
    [[nodiscard]] static int pixelWidth();
    [[nodiscard]] static int pixelHeight();
    [[nodiscard]] static int screenPixelWidth();
    [[nodiscard]] static int screenPixelHeight();

    static void setFullscreen(bool fullscreen);
    [[nodiscard]] static bool isFullscreen();
    static void setSize(int pixelWidth, int pixelHeight);
    static void setTitle(const char* title);

    // Converts a window pixel position to content coordinates.
    static void pixelToContent(float px, float py, float& cx, float& cy);
};

}  // namespace platform
