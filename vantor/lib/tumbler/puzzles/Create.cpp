/*
 * Turns the JSON config of a splash puzzle into a puzzle object, or into a null pointer and a log
 * line when it cannot be used. The type string picks a branch, whose check() vets the config and
 * fills the problem text. The constructor runs only after that, because it reads the config
 * without testing it again.
 */
#include "vantor/lib/tumbler/Puzzle.h"

// The one place that names every puzzle type, so the base stays below its types.

#include "platform/core/Runtime.h"
#include "vantor/lib/tumbler/puzzles/Concentric.h"
#include "vantor/lib/tumbler/puzzles/Keypad.h"
#include "vantor/lib/tumbler/puzzles/Pattern.h"
#include "vantor/lib/tumbler/puzzles/Shape.h"

namespace tumbler {

using nlohmann::json;

std::shared_ptr<Puzzle> Puzzle::create(const Params& params, long long index, const json& config) {
    // The tests run in this order so that a config that is no object, or has no string type, gives
    // "" and ends in the last branch instead of throwing.
    std::string type = config.is_object() && config.contains("type") && config["type"].is_string()
                           ? config["type"].get<std::string>()
                           : "";
    std::string problem;
    std::shared_ptr<Puzzle> puzzle;
    if (type == "concentric") {
        if (Concentric::check(config, problem)) puzzle = std::make_shared<Concentric>(params, index, config);
    } else if (type == "keypad") {
        if (Keypad::check(config, problem)) puzzle = std::make_shared<Keypad>(params, index, config);
    } else if (type == "pattern") {
        if (Pattern::check(config, problem)) puzzle = std::make_shared<Pattern>(params, index, config);
    } else if (type == "shape") {
        if (Shape::check(config, problem)) puzzle = std::make_shared<Shape>(params, index, config);
    } else {
        problem = type.empty() ? "no \"type\"" : "unknown type \"" + type + "\"";
    }
    if (!puzzle)
        platform::log("File error: splash puzzle " + std::to_string(index) + " cannot be built: " + problem +
                      "; no puzzle");
    return puzzle;
}

}  // namespace tumbler
