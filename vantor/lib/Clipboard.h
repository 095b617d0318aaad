#pragma once
// Copies a text to the system clipboard and reads it back, so that a save ID can be pasted
// elsewhere. The route is fixed when the object is made, from the operating system and the
// environment the platform reports: macOS, Windows, the phones and the development simulator go
// through the window system's clipboard; Linux, the web build and the console have none, and
// there copy answers false and paste nothing. (Text boxes paste through the platform's own text
// field, which works everywhere the window system has a clipboard.)

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vantor {

using Json = nlohmann::json;

class Clipboard {
public:
    enum class Route { System, None };

    Clipboard();
    explicit Clipboard(Route route) : _route(route) {}

    // The route for an operating-system identifier of the platform ("linux", "html5", ...) and
    // its environment; the development simulator always has one, whatever device it plays.
    [[nodiscard]] static Route routeFor(const std::string& platformName, const std::string& environment = "device");
    [[nodiscard]] Route route() const { return _route; }

    // Puts the text on the clipboard; false without a route or when the clipboard refused it.
    bool copy(const std::string& text);
    bool copy(const char* text) { return copy(std::string(text)); }
    // Anything but a text copies nothing and answers nothing.
    std::optional<bool> copy(const Json& value);
    // Calls onPaste with {"string": text, "url": text}; true when the clipboard was read,
    // false when it could not be; nothing (and no call) without a route.
    std::optional<bool> paste(const std::function<void(const Json& record)>& onPaste);
    void destroy() {}

private:
    Route _route;
};

}  // namespace vantor
