#pragma once
// Who made the game, on one still page laid out once: section titles with the people under
// them, the testers from game/data/credits.json, and Back to the main menu.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantor/frontend/Screen.h"

namespace vantor {

class Credits : public Screen {
public:
    static constexpr const char* kDataFile = "game/data/credits.json";

    Credits();

    // The testers' names of a credits document, joined by " • "; empty for anything malformed.
    [[nodiscard]] static std::string testersLine(const nlohmann::json& credits);
};

}  // namespace vantor
