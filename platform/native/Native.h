#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// What the system reports about the machine; filled from the device profile (--device).
struct SystemInfo {
    std::string platform;      // "linux", "macos", "win32", "android", "ios", "tvos", "html5", "nx64"
    std::string environment;   // "device", "simulator", "browser"
    std::string model;         // "Desktop", "iPhone", "iPad", "Nexus 5", "Switch", ...
    std::string architecture;  // "x86_64", "arm64", ...
    std::string targetStore;   // "none", "apple", "google", "amazon", "windows"
    int apiLevel = 0;          // Android API level, 0 elsewhere
    std::string renderer;      // the GL renderer string
    std::string platformVersion;
    std::string manufacturer;
    std::string appName = "Lidomere";
    std::string appVersion;        // the game's version ("0.1.0")
    std::string appBuild;          // the game's build number
    std::string bundleId;          // the application's identifier ("org.lidomere.Lidomere")
    // iOS and macOS only: the identifier for the vendor and the accessibility switches.
    std::string vendorIdentifier;
    bool reduceMotion = false;
    bool reduceTransparency = false;
    bool screenReaderRunning = false;
};

// What the graphics driver reports; empty and zero until a context exists.
struct GraphicsInfo {
    std::string vendor;
    std::string version;
    std::string shadingLanguageVersion;
    int maxTextureSize = 0;
    int maxTextureUnits = 0;  // texture units a fragment shader can read
    // The best float precision of fragment shaders: "highp", "mediump" or "lowp".
    std::string shaderPrecision;
};

class Native {
public:
    // Profiles: "desktop", "phone", "tablet", "web", "switch". Unknown names give desktop.
    static void setProfile(const std::string& profile);
    [[nodiscard]] static const std::string& profile();
    [[nodiscard]] static SystemInfo systemInfo();
    // Overrides single fields (tests).
    static void setSystemInfo(const SystemInfo& info);
    // The GL renderer string, set by the runtime once a context exists ("" before). It is kept
    // across profile changes.
    static void setRendererName(const std::string& renderer);

    // Opens a URL with the desktop's opener; the URL goes as one argument, never through a
    // shell. Only http, https and mailto are opened. False when it could not start.
    static bool openUrl(const std::string& url);
    // Replaces the desktop's opener for addresses that pass the checks above (tests record them
    // instead of starting a browser); an empty function restores it.
    static void setUrlOpener(std::function<bool(const std::string& url)> opener);
    static void exit();
    // Replaces what exit() does (tests note the request instead of ending the run); an empty
    // function restores it.
    static void setExitHandler(std::function<void()> handler);
    // Platform services without a desktop equivalent; they answer and do nothing.
    static void setStatusBarHidden(bool hidden);
    [[nodiscard]] static bool statusBarHidden();
    static void setBusyIndicator(bool shown);
    [[nodiscard]] static bool busyIndicatorShown();
    [[nodiscard]] static char directorySeparator() { return '/'; }
    // GPU memory held by textures, in bytes.
    [[nodiscard]] static std::uint64_t textureMemoryUsed();
    // What build of the platform this is, for error reports.
    [[nodiscard]] static std::string buildIdentifier();
    // Asked of the driver once per context.
    [[nodiscard]] static GraphicsInfo graphicsInfo();
};

namespace detail {
// Same as Native::setRendererName, for the runtime.
void setRendererName(const std::string& renderer);
// The driver's answers for Native::graphicsInfo (render/GraphicsInfo.cpp).
[[nodiscard]] GraphicsInfo queryGraphicsInfo();
}  // namespace detail

}  // namespace platform
