#pragma once
// Puzzles solved from data alone ("game/data/puzzles.json"): by a flag taking a value (a
// keypad stores its code in a flag) or by an item used on a hotspot. Solving announces
// "puzzle" / "solved" with the puzzle's on-solve actions. Each puzzle also says which scene
// elements show while it is unsolved and once solved; that is applied to the current scene
// after every flag set with a value, item use, scene change and import.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vantor/core/EventBus.h"
#include "vantor/core/Manager.h"

namespace vantor {

using Json = nlohmann::json;

class Hotspot;

class Puzzles : public Manager {
public:
    static constexpr const char* kPuzzlesFile = "game/data/puzzles.json";

    Puzzles() = default;
    ~Puzzles() override;
    Puzzles(const Puzzles&) = delete;
    Puzzles& operator=(const Puzzles&) = delete;

    // Reads the puzzles; listens for "scene" and "flag".
    void postInit() override;
    void destroy() override;

    [[nodiscard]] bool isPuzzleSolved(const std::string& name) const;
    // The item rule; true when a puzzle was solved (the item is then dropped).
    bool useItemOnHotspot(const std::optional<std::string>& itemId, const Hotspot* hotspot);
    // The flag rule, for every "flag" / "set"; true when a puzzle was solved. An absent or
    // false value does nothing at all.
    bool onFlagSet(const std::string& name, const std::optional<Json>& value);
    // Shows and hides the current scene's elements as the puzzles' states say.
    void applyVisibility();

    // Whether a flag's value solves a puzzle waiting for `wanted`. Arrays against a non-empty
    // array: same length, equal elements in order. Otherwise for containers: every key of
    // `value` holds an equal value in `wanted`. Elements compare as plain values (nested
    // containers never equal); anything else compares as one plain value.
    [[nodiscard]] static bool valueMatches(const Json& wanted, const Json& value);

    // The solved map becomes `data` (empty when missing); then visibility is applied.
    void import(const std::optional<Json>& data);
    [[nodiscard]] const Json& exportData() const { return _solved; }
    void reset() { _solved = Json::object(); }

    [[nodiscard]] const Json& puzzles() const { return _puzzles; }

private:
    [[nodiscard]] static bool _plainEqual(const Json& a, const Json& b);
    void _solve(const std::string& name, const Json& puzzle);
    // The inventory arrives with its own step; until then there is nothing to drop.
    void _dropItem(const std::string& itemId);

    Json _puzzles = Json::object();
    Json _solved = Json::object();
};

}  // namespace vantor
