#pragma once
// The splash's parameters: what `build` is given, else "tumbler.cfg" at the root of the
// resource directory, else nothing; every key that is missing or of the wrong kind takes its
// default.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "platform/display/Colour.h"

namespace tumbler {

struct Params {
    double delay = 0;
    double duration = 1000;
    bool animated = true;
    float shadowHeight = 1;
    std::string puzzleURL;

    struct Text {
        // The maker's name, Quillet Games, as the main menu and the credits give it.
        std::string title = "QUILLET";
        std::vector<std::string> subtitle{"G", "A", "M", "E", "S"};
        float subtitleGap = 20;
        float fontSize = 60;
        std::string primaryFont = "tumbler/fonts/Hacked-KerX.ttf";
        std::string secondaryFont = "tumbler/fonts/Oswald-Regular.ttf";
        bool central = false;
        bool hidden = false;
    } text;

    struct Colours {
        platform::Colour primary{0, 0, 0, 1};
        platform::Colour secondary{1, 0, 0, 0.35f};
        platform::Colour backInner{1, 0.6392156862745098f, 0, 1};
        platform::Colour backOuter{1, 0.6705882352941176f, 0.09019607843137255f, 1};
    } colours;

    struct Logo {
        float size = 150;
        bool startsFixed = false;
        bool quazzy = true;
        bool central = false;
        bool hidden = false;
    } logo;

    struct Screenshot {
        bool enabled = false;
        double delay = 0;
    } screenshot;

    bool soundEnabled = true;
    bool puzzleEnabled = true;
    double idleTimer = 2000;

    // Reads a parameter table over the defaults; `defaultPuzzleURL` is the host's endpoint.
    static Params from(const nlohmann::json& table, const std::string& defaultPuzzleURL);
    // The table given, else the configuration file, else an empty table.
    static nlohmann::json table(const std::optional<nlohmann::json>& given);
};

// Decodes outside JSON with a bound on nesting, so a hostile file cannot exhaust the stack.
// Anything that does not decode (or nests too deep) is absent.
std::optional<nlohmann::json> decodeJson(const std::string& text);

}  // namespace tumbler
