/*
 * Answers questions about the machine, the system and the store by comparing strings that the
 * platform reports. Most predicates rest on one of three sources: platformKind for the operating
 * system, getModel for particular devices and getTargetStore for the shop. The store answer may
 * also depend on the file system, since a Steam library found beside the game overrides the
 * reported store. Apart from the cached Android TV answer the object holds no state, so the calls
 * can come in any order.
 */
#include "vantor/lib/Device.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>

#include "platform/native/Native.h"
#include "platform/storage/Storage.h"

namespace vantor {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Removes everything from the last separator onwards (a trailing separator first, so a
// directory written with one still loses its own name). Without a separator there is nothing
// to remove: an empty path would put the library at the root of the file system.
std::string stripComponent(std::string path, char separator) {
    while (path.size() > 1 && path.back() == separator) path.pop_back();
    auto at = path.rfind(separator);
    if (at == std::string::npos) return path;
    // The separator goes too: "/opt/game/data/" first loses its trailing slash and then becomes
    // "/opt/game".
    return path.substr(0, at);
}

// Older desktop graphics whose drivers draw captures of snapshot groups wrongly.
constexpr std::array<std::string_view, 11> kCaptureTroubleRenderers{
    "Intel(R) HD Graphics",
    "Intel(R) HD Graphics 2000",
    "Intel(R) HD Graphics 3000",
    "Intel(R) G41 Express Chipset",
    "Intel(R) G45/G43 Express Chipset",
    "Intel(R) Q45/Q43 Express Chipset",
    "Mobile Intel(R) 4 Series Express Chipset Family",
    "Intel(R) Graphics Media Accelerator 3150",
    "ATI Radeon HD 4200",
    "ATI Mobility Radeon HD 4250",
    "NVIDIA GeForce 7300 GT",
};

}  // namespace

std::string Device::getPlatform() const {
    return platform::Native::systemInfo().platform;
}
std::string Device::getEnvironment() const {
    return platform::Native::systemInfo().environment;
}
std::string Device::getArchitecture() const {
    return platform::Native::systemInfo().architecture;
}
std::string Device::getModel() const {
    return platform::Native::systemInfo().model;
}
int Device::getAPILevel() const {
    return platform::Native::systemInfo().apiLevel;
}

Json Device::getInfo() const {
    const auto info = platform::Native::systemInfo();
    // The driver's strings come from here except the renderer, which is read from the system
    // information, the same source that willGPUHaveIssuesWithCaptures uses.
    const auto graphics = platform::Native::graphicsInfo();
    Json record = {
        {"appName", info.appName},
        {"appVersionString", info.appVersion},
        {"architectureInfo", info.architecture},
        {"build", platform::Native::buildIdentifier()},
        {"bundleID", info.bundleId},
        {"maxTextureSize", graphics.maxTextureSize},
        {"maxTextureUnits", graphics.maxTextureUnits},
        {"textureMemoryUsed", platform::Native::textureMemoryUsed()},
        {"manufacturer", info.manufacturer},
        {"model", info.model},
        {"platform", info.platform},
        {"platformVersion", info.platformVersion},
        {"targetAppStore", info.targetStore},
        {"environment", info.environment},
        {"shaderPrecision", graphics.shaderPrecision},
        {"GL_VENDOR", graphics.vendor},
        {"GL_RENDERER", info.renderer},
        {"GL_VERSION", graphics.version},
        {"GL_SHADING_LANGUAGE_VERSION", graphics.shadingLanguageVersion},
    };
    // The keys added from here on exist on their own platforms only, so a reader of the record
    // must allow for their absence.
    if (isAndroid()) {
        record["androidApiLevel"] = info.apiLevel;
        record["androidAppVersionCode"] = info.appBuild;
        record["androidAppPackageName"] = info.bundleId;
    }
    if (isIOS() || isOSX()) {
        record["identifierForVendor"] = info.vendorIdentifier;
        record["reduceMotion"] = info.reduceMotion;
        record["reduceTransparency"] = info.reduceTransparency;
        record["screenReaderRunning"] = info.screenReaderRunning;
    }
    return record;
}

// Identifiers are matched exactly, except Android's, which is accepted in any mix of capitals. An
// identifier not listed gives Unknown, and the predicates that compare with a particular system
// then answer false.
Device::Platform Device::platformKind() const {
    const std::string id = getPlatform();
    if (id == "macos") return Platform::OSX;
    if (id == "win32") return Platform::Windows;
    if (id == "linux") return Platform::Linux;
    if (lower(id) == "android") return Platform::Android;
    if (id == "ios") return Platform::IOS;
    if (id == "tvos") return Platform::AppleTV;
    if (id == "winphone") return Platform::WindowsPhone;
    if (id == "html5") return Platform::Web;
    if (id == "nx64") return Platform::Switch;
    return Platform::Unknown;
}

bool Device::isDesktop() const {
    // The model alone is enough, so a machine that reports "Desktop" counts even when its platform
    // is, say, "html5".
    if (getModel() == "Desktop") return true;
    auto p = platformKind();
    return p == Platform::OSX || p == Platform::Windows || p == Platform::Linux;
}

bool Device::isWeb() const {
    return platformKind() == Platform::Web || getEnvironment() == "browser";
}
bool Device::isMobile() const {
    return isIOS() || isAndroid();
}
bool Device::isWindows() const {
    return platformKind() == Platform::Windows;
}
bool Device::isSimulator() const {
    return getEnvironment() == "simulator";
}
bool Device::isNintendoSwitch() const {
    return platformKind() == Platform::Switch;
}
bool Device::isIOS() const {
    return platformKind() == Platform::IOS;
}
bool Device::isGoogle() const {
    return getTargetStore() == Store::Google;
}

std::optional<std::string> Device::steamLibraryPath(Platform platform, const std::string& resourceDir,
                                                    char separator) {
    switch (platform) {
        case Platform::OSX:
            // Two levels go, because the library lies in a sibling of the folder that holds the
            // resource directory: "/Apps/Game.app/Contents/Resources/data" leads to
            // "/Apps/Game.app/Contents/Plugins/libsteam_api.dylib".
            return stripComponent(stripComponent(resourceDir, separator), separator) + separator + "Plugins" +
                   separator + "libsteam_api.dylib";
        case Platform::Windows:
            // One level goes: with a backslash as separator, "C:\Game\data" gives
            // "C:\Game\steam_api.dll".
            return stripComponent(resourceDir, separator) + separator + "steam_api.dll";
        case Platform::Linux:
            // Beside the resource folder, where the build puts the executable.
            return stripComponent(resourceDir, separator) + separator + "libsteam_api.so";
        default:
            return std::nullopt;
    }
}

// The test is whether the library file can be opened for reading; it is not loaded, and the stream
// closes on return. On desktop systems each call opens the file again, and so does each predicate
// that asks for the store. Elsewhere there is no path and no file is touched.
bool Device::isSteam() const {
    auto path = steamLibraryPath(platformKind(), platform::Storage::directory(platform::Directory::Resource),
                                 platform::Native::directorySeparator());
    if (!path) return false;
    std::ifstream file(*path, std::ios::binary);
    return file.is_open();
}

// The order decides: a desktop build that reports "apple" but has the Steam library beside it
// answers "steam", and isAppleStore is then false.
std::string Device::getTargetStore() const {
    if (isSteam()) return std::string(Store::Steam);
    if (isNintendoSwitch()) return std::string(Store::Nintendo);
    return platform::Native::systemInfo().targetStore;
}

bool Device::isReal() const {
    return getEnvironment() == "device";
}
bool Device::isTV() const {
    return isAppleTV() || isAmazonTV() || isAndroidTV();
}
bool Device::isAppleTV() const {
    return platformKind() == Platform::AppleTV;
}
bool Device::isAmazonTV() const {
    return getModel() == "AFTB";
}

bool Device::isAndroidTV() const {
    if (!_androidTV) _androidTV = false;
    return *_androidTV;
}

bool Device::isAndroid() const {
    return platformKind() == Platform::Android;
}
bool Device::isOSX() const {
    return platformKind() == Platform::OSX;
}
bool Device::isLinux() const {
    return platformKind() == Platform::Linux;
}

bool Device::isKindle() const {
    const std::string model = getModel();
    // Models are compared with their capitals. "Kindle Fire" needs its own test because it does
    // not begin with "KF"; a model such as "KFTT" is caught by the prefix.
    return model == "Kindle Fire" || model == "WFJWI" || model.starts_with("KF");
}

bool Device::isIPad() const {
    return getModel() == "iPad";
}
bool Device::isIPhone() const {
    // All three conditions must hold, so an iOS device whose reported store is not "apple" is no
    // iPhone here. isIPad, by contrast, looks at the model alone.
    return isAppleStore() && isIOS() && !isIPad();
}
bool Device::isConsole() const {
    return isNintendoSwitch();
}
bool Device::isAmazon() const {
    return getTargetStore() == Store::Amazon;
}
bool Device::isAppleStore() const {
    return getTargetStore() == Store::Apple;
}

// Goes by the spelling of the architecture and never asks for the platform: "x86_64" belongs here,
// while "x64" belongs to architectureIsWindows.
bool Device::architectureIsOSX() const {
    const std::string a = getArchitecture();
    return a == "i386" || a == "x86_64" || a == "ppc" || a == "ppc64";
}

bool Device::architectureIsWindows() const {
    const std::string a = getArchitecture();
    return a == "x86" || a == "x64" || a == "IA64" || a == "ARM";
}

// The whole renderer string must equal a list entry. "Intel(R) HD Graphics 4000" is therefore not
// caught by the entry "Intel(R) HD Graphics", and an unlisted renderer answers false.
bool Device::willGPUHaveIssuesWithCaptures() const {
    const std::string renderer = platform::Native::systemInfo().renderer;
    return std::find(kCaptureTroubleRenderers.begin(), kCaptureTroubleRenderers.end(), renderer) !=
           kCaptureTroubleRenderers.end();
}

}  // namespace vantor
