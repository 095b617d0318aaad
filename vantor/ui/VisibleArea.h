#pragma once
// The part of the window a view was laid out for. The window can be resized, or go full screen,
// after the views are built; a view that keeps what it took re-lays itself out when it differs.

#include "platform/core/Window.h"

namespace vantor {

class VisibleArea {
public:
    VisibleArea() : _taken(platform::Window::safeArea()) {}

    // Whether the window's safe visible area differs from the one last taken.
    [[nodiscard]] bool changed() const {
        const platform::Rect now = platform::Window::safeArea();
        return now.x != _taken.x || now.y != _taken.y || now.width != _taken.width || now.height != _taken.height;
    }
    // Takes the area as it is now.
    void take() { _taken = platform::Window::safeArea(); }

private:
    platform::Rect _taken;
};

}  // namespace vantor
