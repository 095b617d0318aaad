/*
 * Stores named JSON values and dispatches an event for each named set, after the store has
 * changed, so a listener that calls get sees the new value.
 */
#include "vantor/game/Flags.h"

#include "platform/core/Runtime.h"
#include "vantor/core/EventBus.h"
#include "vantor/lib/Utils.h"

namespace vantor {

void Flags::set(const std::string& name, std::optional<Json> value) {
    if (name.empty()) return;
    if (value && value->is_null()) value.reset();

    Event event("flag", "set");
    event.fields["flag"] = name;
    // Read before the write below, which would replace it.
    if (auto old = get(name)) event.fields["oldValue"] = *old;

    if (value) {
        _flags[name] = *value;
        event.fields["value"] = *value;
    } else {
        // The event then carries no "value" field.
        _flags.erase(name);
    }
    EventBus::dispatch(event);
}

std::optional<Json> Flags::get(const std::string& name) const {
    auto it = _flags.find(name);
    // A stored null reads as not set, the same as a missing name.
    if (it == _flags.end() || it->is_null()) return std::nullopt;
    return *it;
}

bool Flags::hasFlagBeenSet(const std::string& name) const {
    return get(name).has_value();
}

void Flags::import(const std::optional<Json>& data) {
    if (auto flags = Utils::savedMap(data, "flags")) _flags = std::move(*flags);
}

const Json& Flags::exportData() const {
    return _flags;
}

void Flags::reset() {
    _flags = Json::object();
}

}  // namespace vantor
