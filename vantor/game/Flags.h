#pragma once
// The free-form progress of the game: named flags holding JSON values. Every `set` announces
// "flag" / "set" on the bus, even when the value does not change, so waiting puzzles are
// examined again and the game is saved.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vantor/core/Manager.h"

namespace vantor {

using Json = nlohmann::json;

class Flags : public Manager {
public:
    Flags() = default;

    // An absent value (or JSON null) clears the flag. An empty name does nothing.
    void set(const std::string& name, std::optional<Json> value = std::nullopt);
    [[nodiscard]] std::optional<Json> get(const std::string& name) const;
    // True when the flag holds any value, false included.
    [[nodiscard]] bool hasFlagBeenSet(const std::string& name) const;

    // The flags become `data` (an object of name to value; an empty array counts as an empty
    // object). Missing data keeps the current flags.
    void import(const std::optional<Json>& data);
    // The live flags; copy them to keep them.
    [[nodiscard]] const Json& exportData() const;
    void reset();

private:
    Json _flags = Json::object();
};

}  // namespace vantor
