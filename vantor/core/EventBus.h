#pragma once
// The one global dispatcher. Delivery is synchronous and in registration order; a nested
// dispatch completes before the outer one moves on; a listener added during a dispatch first
// hears the next event of that name; one removed during a dispatch is not called again.

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantor {

using Json = nlohmann::json;

// An event: name, phase and fields. Plain values go in `fields`; references to live objects
// (a hotspot, an item definition) go in `refs`, so every listener sees the same object.
struct Event {
    std::string name;
    std::string phase;
    Json fields = Json::object();
    std::unordered_map<std::string, std::any> refs;

    Event() = default;
    Event(std::string n, std::string p = {}, Json f = Json::object())
        : name(std::move(n)), phase(std::move(p)), fields(std::move(f)) {}

    [[nodiscard]] bool has(const std::string& key) const { return fields.contains(key); }
    // The field's text, or empty text when it is absent or not text.
    [[nodiscard]] std::string text(const std::string& key) const;
    template <class T>
    [[nodiscard]] T* ref(const std::string& key) const {
        auto it = refs.find(key);
        if (it == refs.end()) return nullptr;
        if (auto p = std::any_cast<T*>(&it->second)) return *p;
        return nullptr;
    }
    template <class T>
    Event& withRef(const std::string& key, T* object) {
        refs[key] = object;
        return *this;
    }
};

// A listener returns true to mark the event as handled (only "unhandledError" looks at it).
using EventHandler = std::function<bool(Event&)>;

class EventBus {
public:
    // `owner` identifies the listener for removal; one owner registers once per name.
    static void addListener(const std::string& name, const void* owner, EventHandler handler);
    static void removeListener(const std::string& name, const void* owner);
    // Removes every registration of the owner.
    static void removeAll(const void* owner);
    // True when any listener returned true.
    static bool dispatch(Event& event);
    static bool dispatch(Event&& event) { return dispatch(event); }
    [[nodiscard]] static bool hasListener(const std::string& name, const void* owner);
    [[nodiscard]] static std::size_t listenerCount(const std::string& name);
    // The owners registered for `name`, in the order a dispatch reaches them.
    [[nodiscard]] static std::vector<const void*> listeners(const std::string& name);
    // Drops every listener (start of a test, end of the program).
    static void clear();
};

}  // namespace vantor
