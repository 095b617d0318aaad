#pragma once
// The game's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"

namespace vantor {

class CommandLine {
public:
    bool headless = false;
    std::optional<std::uint64_t> seed;
    // Overrides the "fps" file for this run; the file is then neither read nor rewritten.
    std::optional<int> fps;
    std::string documentsDir;
    // Empties documentsDir before the run (only allowed together with --documents).
    bool freshDocuments = false;
    std::string device;
    std::string resourcesDir;
    std::optional<std::uint64_t> quitAfterFrames;
    std::optional<std::uint64_t> screenshotAfterFrames;
    std::string screenshotFile;
    bool testcard = false;
    // The maker's splash runs before a normal start; --no-splash skips it, and automated play
    // skips it unless --splash asks for it.
    std::optional<bool> splash;
    // A script of player actions and checks to play instead of waiting for a player.
    std::string autoplayFile;
    // The cloud service's host for this run, over the game's setting.
    std::optional<std::string> cloudHost;
    // Where to write every frame's time when the run ends (nothing: no timing).
    std::string frameStatsFile;
    bool help = false;
    bool helpAutoplay = false;

    // Parses the arguments after the program name. On a mistake returns nothing and fills
    // `error` with a message for the player.
    [[nodiscard]] static std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                                          std::string& error);
    [[nodiscard]] static std::optional<CommandLine> parse(int argc, char** argv, std::string& error);
    [[nodiscard]] static std::string usage();

    [[nodiscard]] platform::Options platformOptions() const;
};

}  // namespace vantor
