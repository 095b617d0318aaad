#include "vantor/game/Flags.h"

#include "platform/core/Runtime.h"
#include "vantor/core/EventBus.h"

namespace vantor {

namespace {

// A saved map of name to value. Saves written by encoders that cannot tell an empty object from
// an empty array hold [] for no flags. Null members mean "not set" and are dropped.
std::optional<Json> _savedMap(const std::optional<Json>& data) {
    if (!data || data->is_null()) return std::nullopt;
    if (data->is_array() && data->empty()) return Json::object();
    if (!data->is_object()) {
        platform::log("Flags: saved flags are not an object; keeping the current flags");
        return std::nullopt;
    }
    Json map = Json::object();
    for (auto it = data->begin(); it != data->end(); ++it)
        if (!it->is_null()) map[it.key()] = *it;
    return map;
}

}  // namespace

void Flags::set(const std::string& name, std::optional<Json> value) {
    if (name.empty()) return;
    if (value && value->is_null()) value.reset();

    Event event("flag", "set");
    event.fields["flag"] = name;
    if (auto old = get(name)) event.fields["oldValue"] = *old;

    if (value) {
        _flags[name] = *value;
        event.fields["value"] = *value;
    } else {
        _flags.erase(name);
    }
    EventBus::dispatch(event);
}

std::optional<Json> Flags::get(const std::string& name) const {
    auto it = _flags.find(name);
    if (it == _flags.end() || it->is_null()) return std::nullopt;
    return *it;
}

bool Flags::hasFlagBeenSet(const std::string& name) const {
    return get(name).has_value();
}

void Flags::import(const std::optional<Json>& data) {
    if (auto flags = _savedMap(data)) _flags = std::move(*flags);
}

Json Flags::exportData() const {
    return _flags;
}

void Flags::reset() {
    _flags = Json::object();
}

}  // namespace vantor
