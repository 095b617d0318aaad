#pragma once
// Type checks of the game's data files as they are read. A field of the wrong type is taken out
// (so its reader sees it absent and uses its default) with one console line naming the file,
// the element and the field; a list entry of the wrong type likewise. Readers then never meet
// a number where they expect text, and a mistake in the data is always said.

#include <string>

#include <nlohmann/json.hpp>

namespace vantor {

class DataChecks {
public:
    // Checks `value`, decoded from the resource file `path` ("game/data/puzzles.json",
    // "game/scenes/<name>/scene.json", ...), in place. Files it does not know are left alone, as
    // is a document whose top level has the wrong type (its reader says so).
    static void check(const std::string& path, nlohmann::json& value);
};

}  // namespace vantor
