#pragma once
// Scene name -> script class. A script registers itself from its own file:
//     VANTOR_SCENE_SCRIPT("sample/lockers", LockersScript);
// so adding a scripted scene touches no framework file.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vantor/game/content/Script.h"

namespace vantor {

class ScriptRegistry {
public:
    using Factory = std::function<std::unique_ptr<Script>()>;

    // A second registration for the same scene replaces the first (with a console line).
    static bool add(const std::string& sceneName, Factory factory);
    static void remove(const std::string& sceneName);
    [[nodiscard]] static bool has(const std::string& sceneName);
    // A new script for the scene, or null when none is registered; what its constructor throws
    // goes to the caller.
    [[nodiscard]] static std::unique_ptr<Script> create(const std::string& sceneName);
    [[nodiscard]] static std::vector<std::string> names();
};

}  // namespace vantor

#define VANTOR_SCRIPT_CONCAT_(a, b) a##b
#define VANTOR_SCRIPT_CONCAT(a, b) VANTOR_SCRIPT_CONCAT_(a, b)
#define VANTOR_SCENE_SCRIPT(sceneName, ScriptClass)                                               \
    namespace {                                                                                   \
    [[maybe_unused]] const bool VANTOR_SCRIPT_CONCAT(vantorSceneScript_, __LINE__) =              \
        ::vantor::ScriptRegistry::add(sceneName, [] { return std::make_unique<ScriptClass>(); }); \
    }
