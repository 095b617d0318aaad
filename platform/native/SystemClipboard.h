#pragma once
// The window system's clipboard (plain text). Works once the runtime's video is up; the
// offscreen driver of headless runs keeps its own clipboard inside the process.

#include <optional>
#include <string>

namespace platform {

class SystemClipboard {
public:
    // False (with one console line) when there is no clipboard to write to.
    static bool setText(const std::string& text);
    // The clipboard's text (empty text when it holds none); nothing without a clipboard.
    [[nodiscard]] static std::optional<std::string> text();
};

}  // namespace platform
