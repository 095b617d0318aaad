/*
 * Keeps one process-wide record of what the game is told about its machine, next to the hooks and
 * flags of the system services, and answers queries from it. A profile fills the whole record, and
 * fields overridden afterwards last until the next profile change, which puts back only the
 * renderer name from a copy of its own. Addresses are checked first, then go to an installed
 * opener or to a spawned xdg-open. Graphics details come from the driver and are cached for each
 * context.
 */
#include "platform/native/Native.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/render/Gl.h"
#include "platform/render/Texture.h"

extern char** environ;

// The game's identity, given by the build (from game/data/build.json).
#ifndef LIDOMERE_APP_VERSION
#define LIDOMERE_APP_VERSION ""
#endif
#ifndef LIDOMERE_APP_BUILD
#define LIDOMERE_APP_BUILD ""
#endif
#ifndef LIDOMERE_BUNDLE_ID
#define LIDOMERE_BUNDLE_ID ""
#endif

namespace platform {

namespace {

struct State {
    std::string profile;
    SystemInfo info;
    // Kept apart from info.renderer because setProfile replaces info as a whole. A renderer given
    // through setSystemInfo does not reach this copy.
    std::string renderer;
    bool busy = false;
    bool statusBarHidden = false;
    std::function<bool(const std::string&)> urlOpener;
    std::function<void()> exitHandler;
};

// What every profile reports about the game itself.
SystemInfo appInfo() {
    SystemInfo info;
    info.appVersion = LIDOMERE_APP_VERSION;
    info.appBuild = LIDOMERE_APP_BUILD;
    info.bundleId = LIDOMERE_BUNDLE_ID;
    return info;
}

SystemInfo desktopInfo() {
    SystemInfo info = appInfo();
    info.platform = "linux";
    info.environment = "device";
    info.model = "Desktop";
    info.targetStore = "none";
    utsname names{};
    // When uname fails, both fields stay empty. On Linux the release is the kernel's, not the
    // distribution's.
    if (::uname(&names) == 0) {
        info.architecture = names.machine;
        info.platformVersion = names.release;
    }
    return info;
}

// Names match exactly, so "Phone" gives nothing and setProfile falls back to desktop. The fields
// set before the branches are defaults: "web" overwrites two of them with "browser" and "wasm32",
// while "switch" keeps "device", "arm64" and "none".
std::optional<SystemInfo> profileInfo(const std::string& profile) {
    if (profile == "desktop") return desktopInfo();
    SystemInfo info = appInfo();
    info.environment = "device";
    info.architecture = "arm64";
    info.targetStore = "none";
    if (profile == "phone") {
        info.platform = "android";
        info.model = "Pixel 7";
        info.manufacturer = "Google";
        info.platformVersion = "13";
        info.apiLevel = 33;
        info.targetStore = "google";
    } else if (profile == "tablet") {
        info.platform = "ios";
        info.model = "iPad";
        info.manufacturer = "Apple";
        info.platformVersion = "16.0";
        info.targetStore = "apple";
        info.vendorIdentifier = "6F1D3A52-8C0B-4E27-9A4D-2B7E5C913F08";
    } else if (profile == "web") {
        info.platform = "html5";
        info.environment = "browser";
        info.model = "Browser";
        info.architecture = "wasm32";
    } else if (profile == "switch") {
        info.platform = "nx64";
        info.model = "Switch";
        info.manufacturer = "Nintendo";
    } else {
        return std::nullopt;
    }
    return info;
}

// Built on first use as the desktop profile, so queries have an answer before setProfile is ever
// called.
State& state() {
    static State s = [] {
        State initial;
        initial.profile = "desktop";
        initial.info = desktopInfo();
        return initial;
    }();
    return s;
}

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

void Native::setProfile(const std::string& profile) {
    auto info = profileInfo(profile);
    std::string name = profile;
    if (!info) {
        log("Unknown device profile \"" + profile + "\", using desktop");
        info = desktopInfo();
        // The stored name follows the fallback, so profile() reports the profile in effect rather
        // than the one asked for.
        name = "desktop";
    }
    // A fresh record has an empty renderer; without this line a profile change would lose the
    // name.
    info->renderer = state().renderer;
    state().profile = name;
    state().info = *info;
}

const std::string& Native::profile() {
    return state().profile;
}

SystemInfo Native::systemInfo() {
    return state().info;
}

void Native::setSystemInfo(const SystemInfo& info) {
    state().info = info;
}

void Native::setRendererName(const std::string& renderer) {
    state().renderer = renderer;
    state().info.renderer = renderer;
}

void detail::setRendererName(const std::string& renderer) {
    Native::setRendererName(renderer);
}

// With xdg-open, true means only that the program started: its exit status is collected but not
// looked at.
bool Native::openUrl(const std::string& url) {
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://") &&
        !startsWithNoCase(url, "mailto:")) {
        log("Not opening \"" + url + "\": only http, https and mailto addresses are opened");
        return false;
    }
    // Control characters have no place in an address and could confuse the opener's parsing.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); })) {
        // The address is left out of this message, as it would carry its control characters into
        // the log.
        log("Not opening an address that contains control characters");
        return false;
    }
    if (state().urlOpener) return state().urlOpener(url);
    // The argument array needs writable strings, hence the local copies.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message below uses rc and not errno.
    int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log("Cannot open \"" + url + "\": xdg-open did not start (" + std::strerror(rc) + ")");
        return false;
    }
    // The opener returns quickly; reap it off the main thread so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, which is then repeated; any other error ends the loop.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void Native::setUrlOpener(std::function<bool(const std::string& url)> opener) {
    state().urlOpener = std::move(opener);
}

void Native::setExitHandler(std::function<void()> handler) {
    state().exitHandler = std::move(handler);
}

void Native::exit() {
    if (state().exitHandler) return state().exitHandler();
    Runtime::quit();
}

void Native::setStatusBarHidden(bool hidden) {
    state().statusBarHidden = hidden;
}

bool Native::statusBarHidden() {
    return state().statusBarHidden;
}

std::uint64_t Native::textureMemoryUsed() {
    return detail::textureBytesInUse();
}

GraphicsInfo Native::graphicsInfo() {
    static GraphicsInfo cached;
    static unsigned cachedGeneration = 0;
    if (!detail::glAlive()) return {};
    // A changed generation means the cached answers belong to another context. The cache starts
    // out marked 0, so the first query relies on a live context having a different number.
    if (cachedGeneration != detail::glGeneration()) {
        cached = detail::queryGraphicsInfo();
        cachedGeneration = detail::glGeneration();
    }
    return cached;
}

std::string Native::buildIdentifier() {
    SDL_version linked{};
    // Asks the SDL library in use at run time, which can differ from the headers compiled against.
    SDL_GetVersion(&linked);
    return "lidomere-platform SDL " + std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
           std::to_string(linked.patch);
}

void Native::setBusyIndicator(bool shown) {
    // Input hears only of changes. Calls are not counted: one false ends the busy state however
    // many true calls came before.
    if (state().busy == shown) return;
    state().busy = shown;
    Input::setBusyPointer(shown);
}

bool Native::busyIndicatorShown() {
    return state().busy;
}

}  // namespace platform
