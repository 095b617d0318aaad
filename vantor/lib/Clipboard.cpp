/*
 * Copies and pastes text through the system clipboard on a route chosen once at construction;
 * without a route the system clipboard is not touched.
 */
#include "vantor/lib/Clipboard.h"

#include "platform/native/Native.h"
#include "platform/native/SystemClipboard.h"

namespace vantor {

Clipboard::Clipboard()
    : _route(routeFor(platform::Native::systemInfo().platform, platform::Native::systemInfo().environment)) {}

// Names are matched exactly; an unlisted platform has no route unless the environment is
// "simulator".
Clipboard::Route Clipboard::routeFor(const std::string& platformName, const std::string& environment) {
    // The simulator runs on the developer's desktop, whose clipboard it uses.
    if (environment == "simulator") return Route::System;
    for (const char* name : {"macos", "win32", "android", "ios"})
        if (platformName == name) return Route::System;
    return Route::None;
}

bool Clipboard::copy(const std::string& text) {
    if (_route == Route::None) return false;
    return platform::SystemClipboard::setText(text);
}

// An empty result means the value was not a string, while false means the copy itself did not
// happen.
std::optional<bool> Clipboard::copy(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return copy(value.get<std::string>());
}

std::optional<bool> Clipboard::paste(const std::function<void(const Json& record)>& onPaste) {
    if (_route == Route::None) return std::nullopt;
    auto text = platform::SystemClipboard::text();
    // False means the clipboard gave no text; true is returned even without a callback.
    if (!text) return false;
    if (onPaste) onPaste(Json{{"string", *text}, {"url", *text}});
    return true;
}

}  // namespace vantor
