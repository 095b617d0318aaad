#pragma once
// The player's preferences over the defaults of "game/data/settings.json". Only the player's
// own values are saved; a new game keeps them (there is no reset).

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vantor/core/Manager.h"

namespace vantor {

using Json = nlohmann::json;

class Settings : public Manager {
public:
    static constexpr const char* kDefaultsFile = "game/data/settings.json";

    Settings() = default;

    // Reads the defaults from the resource directory; a missing or invalid file leaves none.
    void postInit() override;

    // Announces "setting" / "set" (the name goes in the field `flag`). An absent value (or
    // JSON null) clears the player's value. An empty name does nothing.
    void set(const std::string& name, std::optional<Json> value = std::nullopt);
    // The player's value when set (false included), else the default, else nothing.
    [[nodiscard]] std::optional<Json> get(const std::string& name) const;
    [[nodiscard]] bool hasSettingBeenSet(const std::string& name) const;

    // The player's values become `data`; missing data keeps them.
    void import(const std::optional<Json>& data);
    // The player's values only (the live ones; copy them to keep them).
    [[nodiscard]] const Json& exportData() const;
    void resetToDefault();

    [[nodiscard]] const std::optional<Json>& defaults() const { return _defaults; }

private:
    Json _values = Json::object();
    std::optional<Json> _defaults;
};

}  // namespace vantor
