/*
 * Keeps one process-wide table from event name to listeners and delivers an event by calling them
 * one after another on the caller's stack. Registration, removal and dispatch share that table
 * without a lock, so they belong on one thread. Dispatch walks a copy of the list, while the alive
 * flags, shared between copy and table, carry removals into deliveries already under way.
 */
#include "vantor/core/EventBus.h"

#include <memory>

namespace vantor {

namespace {

struct Entry {
    const void* owner;
    EventHandler handler;
    std::uint64_t serial;                  // registration order across the bus
    std::shared_ptr<bool> alive;           // cleared on removal, seen by running dispatches
};

struct Registry {
    std::unordered_map<std::string, std::vector<Entry>> byName;
    std::uint64_t nextSerial = 1;
};

// Built on first use, so a listener may register even while other static objects are still being
// constructed.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

std::string Event::text(const std::string& key) const {
    auto it = fields.find(key);
    if (it == fields.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

void EventBus::addListener(const std::string& name, const void* owner, EventHandler handler) {
    auto& list = registry().byName[name];
    for (auto& e : list)
        if (e.owner == owner) return;  // registering twice keeps the first place
    list.push_back({owner, std::move(handler), registry().nextSerial++, std::make_shared<bool>(true)});
}

void EventBus::removeListener(const std::string& name, const void* owner) {
    auto it = registry().byName.find(name);
    if (it == registry().byName.end()) return;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end(); ++e) {
        if (e->owner == owner) {
            *e->alive = false;
            // The erase invalidates the iterator, so the loop must end here; an owner has at most
            // one entry per name anyway.
            list.erase(e);
            return;
        }
    }
}

void EventBus::removeAll(const void* owner) {
    for (auto& [name, list] : registry().byName) {
        for (auto e = list.begin(); e != list.end();) {
            if (e->owner == owner) {
                *e->alive = false;
                e = list.erase(e);
            } else {
                ++e;
            }
        }
    }
}

bool EventBus::dispatch(Event& event) {
    auto it = registry().byName.find(event.name);
    if (it == registry().byName.end() || it->second.empty()) return false;
    // A copy of the list as it stands: listeners added now wait for the next event, and the
    // alive flags drop those removed while we run.
    std::vector<Entry> snapshot = it->second;
    bool handled = false;
    // The snapshot owns copies of the handlers, so a listener that removes itself does not destroy
    // the function it is running in.
    for (auto& entry : snapshot) {
        if (!*entry.alive) continue;
        // A true result does not end delivery: later listeners still run and see whatever earlier
        // ones changed in the event.
        if (entry.handler(event)) handled = true;
    }
    return handled;
}

bool EventBus::hasListener(const std::string& name, const void* owner) {
    auto it = registry().byName.find(name);
    if (it == registry().byName.end()) return false;
    for (auto& e : it->second)
        if (e.owner == owner) return true;
    return false;
}

std::size_t EventBus::listenerCount(const std::string& name) {
    auto it = registry().byName.find(name);
    return it == registry().byName.end() ? 0 : it->second.size();
}

std::vector<const void*> EventBus::listeners(const std::string& name) {
    std::vector<const void*> owners;
    if (auto it = registry().byName.find(name); it != registry().byName.end())
        for (const auto& e : it->second) owners.push_back(e.owner);
    return owners;
}

void EventBus::clear() {
    // Flags go first: a running dispatch holds its own copies and would keep calling them after
    // the lists are gone.
    for (auto& [name, list] : registry().byName)
        for (auto& e : list) *e.alive = false;
    registry().byName.clear();
}

}  // namespace vantor
