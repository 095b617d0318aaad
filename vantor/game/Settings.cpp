/*
 * Keeps two layers of named JSON values: the player's own in `_values`, and the defaults that
 * postInit loads. Reads try the player's layer first and treat JSON null as absent in both.
 * Writes, import and reset touch the player's layer alone, and set dispatches its event after the
 * change, so a listener that calls get sees the new state.
 */
#include "vantor/game/Settings.h"

#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"
#include "vantor/core/EventBus.h"
#include "vantor/lib/Utils.h"

namespace vantor {

void Settings::postInit() {
    _defaults.reset();
    // A missing or invalid file is reported by the reader itself.
    auto decoded = Utils::decodeJsonFile(kDefaultsFile, platform::Directory::Resource);
    if (!decoded) return;
    if (!decoded->is_object()) {
        platform::log(std::string("File error: ").append(kDefaultsFile).append(
            " is not a JSON object; no default settings"));
        return;
    }
    _defaults = std::move(decoded);
}

void Settings::set(const std::string& name, std::optional<Json> value) {
    if (name.empty()) return;
    if (value && value->is_null()) value.reset();

    Event event("setting", "set");
    event.fields["flag"] = name;
    // Read before the change and through get, so it can be a default: with default 0.5 and no
    // player value, setting 0.8 sends oldValue 0.5 and value 0.8.
    if (auto old = get(name)) event.fields["oldValue"] = *old;

    if (value) {
        _values[name] = *value;
        event.fields["value"] = *value;
    } else {
        _values.erase(name);
    }
    EventBus::dispatch(event);
}

std::optional<Json> Settings::get(const std::string& name) const {
    if (auto it = _values.find(name); it != _values.end() && !it->is_null()) return *it;
    if (_defaults) {
        if (auto it = _defaults->find(name); it != _defaults->end() && !it->is_null()) return *it;
    }
    return std::nullopt;
}

// A name known only from the defaults gives false.
bool Settings::hasSettingBeenSet(const std::string& name) const {
    auto it = _values.find(name);
    return it != _values.end() && !it->is_null();
}

void Settings::import(const std::optional<Json>& data) {
    if (auto values = Utils::savedMap(data, "settings")) _values = std::move(*values);
}

const Json& Settings::exportData() const {
    return _values;
}

void Settings::resetToDefault() {
    _values = Json::object();
}

}  // namespace vantor
