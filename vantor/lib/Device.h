#pragma once
// What the game runs on. Every answer is computed afresh from the platform's system
// information (which the --device profile and tests can replace).

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vantor {

using Json = nlohmann::json;

class Device {
public:
    // The operating systems the game tells apart.
    enum class Platform { OSX, Windows, Linux, Android, IOS, AppleTV, WindowsPhone, Web, Switch, Unknown };

    // Store identifiers answered by getTargetStore().
    struct Store {
        static constexpr std::string_view Apple = "apple";
        static constexpr std::string_view Amazon = "amazon";
        static constexpr std::string_view Google = "google";
        static constexpr std::string_view Windows = "windows";
        static constexpr std::string_view Nintendo = "nintendo";
        static constexpr std::string_view Steam = "steam";
        static constexpr std::string_view None = "none";
    };

    // The platform's values, unchanged.
    [[nodiscard]] std::string getPlatform() const;
    [[nodiscard]] std::string getEnvironment() const;
    [[nodiscard]] std::string getArchitecture() const;
    [[nodiscard]] std::string getModel() const;
    [[nodiscard]] int getAPILevel() const;
    // The system information as one record: the game's name, version, build and identifier,
    // the machine, the store, texture limits and use, shader precision and the driver's
    // strings; Android adds its API level and the game's version code and package, iOS and
    // macOS the vendor identifier and the accessibility switches.
    [[nodiscard]] Json getInfo() const;
    [[nodiscard]] Platform platformKind() const;

    [[nodiscard]] bool isDesktop() const;
    [[nodiscard]] bool isWeb() const;
    [[nodiscard]] bool isMobile() const;
    [[nodiscard]] bool isWindows() const;
    [[nodiscard]] bool isSimulator() const;
    [[nodiscard]] bool isNintendoSwitch() const;
    // Whether the store client library lies beside the game's files (on Linux:
    // "libsteam_api.so" in the folder that holds the resource directory).
    [[nodiscard]] bool isSteam() const;
    [[nodiscard]] bool isIOS() const;
    [[nodiscard]] bool isGoogle() const;
    // The reported store, or "steam" for a Steam build, else "nintendo" on the Switch.
    [[nodiscard]] std::string getTargetStore() const;

    [[nodiscard]] bool isReal() const;
    [[nodiscard]] bool isTV() const;
    [[nodiscard]] bool isAppleTV() const;
    [[nodiscard]] bool isAmazonTV() const;
    // No launch arguments are kept, so never true; cached like the other ports.
    [[nodiscard]] bool isAndroidTV() const;
    [[nodiscard]] bool isAndroid() const;
    [[nodiscard]] bool isOSX() const;
    [[nodiscard]] bool isLinux() const;
    [[nodiscard]] bool isKindle() const;
    [[nodiscard]] bool isIPad() const;
    [[nodiscard]] bool isIPhone() const;
    [[nodiscard]] bool isConsole() const;
    [[nodiscard]] bool isAmazon() const;
    [[nodiscard]] bool isAppleStore() const;
    [[nodiscard]] bool architectureIsOSX() const;
    [[nodiscard]] bool architectureIsWindows() const;
    [[nodiscard]] bool willGPUHaveIssuesWithCaptures() const;

    // Where isSteam() looks for the library, from a resource directory path; nothing where no
    // library is looked for. Exposed for tests.
    [[nodiscard]] static std::optional<std::string> steamLibraryPath(Platform platform,
                                                                     const std::string& resourceDir,
                                                                     char separator);

private:
    mutable std::optional<bool> _androidTV;
};

}  // namespace vantor
