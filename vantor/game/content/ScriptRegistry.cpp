#include "vantor/game/content/ScriptRegistry.h"

#include <map>

#include "platform/core/Runtime.h"

namespace vantor {

namespace {

// Function-local, so registrations from static objects in other files find it constructed.
std::map<std::string, ScriptRegistry::Factory>& factories() {
    static std::map<std::string, ScriptRegistry::Factory> map;
    return map;
}

}  // namespace

bool ScriptRegistry::add(const std::string& sceneName, Factory factory) {
    if (!factory) return false;
    auto& map = factories();
    if (map.count(sceneName))
        platform::log("Script for scene \"" + sceneName + "\" registered twice; the later one wins");
    map[sceneName] = std::move(factory);
    return true;
}

void ScriptRegistry::remove(const std::string& sceneName) {
    factories().erase(sceneName);
}

bool ScriptRegistry::has(const std::string& sceneName) {
    return factories().count(sceneName) > 0;
}

std::unique_ptr<Script> ScriptRegistry::create(const std::string& sceneName) {
    auto it = factories().find(sceneName);
    if (it == factories().end()) return nullptr;
    // A constructor that throws is the script's error: the scene reports it.
    return it->second();
}

std::vector<std::string> ScriptRegistry::names() {
    std::vector<std::string> result;
    for (const auto& [name, factory] : factories()) result.push_back(name);
    return result;
}

}  // namespace vantor
