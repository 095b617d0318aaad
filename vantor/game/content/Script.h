#pragma once
// The behaviour of one scene beyond its data file. A scene's script is a subclass registered
// for the scene's name (VANTOR_SCENE_SCRIPT in ScriptRegistry.h). The framework constructs it,
// sets `scene`, then calls onLoad; every callback but destroy runs under protection, so an
// exception becomes an "unhandledError" event and the scene runs on.

#include <optional>
#include <string>
#include <vector>

namespace vantor {

class Scene;

class Script {
public:
    // What onItemUse yields: whether the item worked after all, and an optional caption text
    // that replaces the random verdict line.
    struct ItemUse {
        bool worked = false;
        std::optional<std::string> caption;
    };

    Script() = default;
    virtual ~Script() = default;
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // The owning scene; set right after construction, so constructors cannot use it.
    Scene* scene = nullptr;

    // Once, at the end of building the scene.
    virtual void onLoad() {}
    // Every scene update while the menu layer is closed (dt is always 1).
    virtual void update(int dt) { (void)dt; }
    virtual void onHotspotPress(const std::string& hotspotId, const std::optional<std::string>& itemId) {
        (void)hotspotId, (void)itemId;
    }
    virtual void onHotspotRelease(const std::string& hotspotId, const std::optional<std::string>& itemId) {
        (void)hotspotId, (void)itemId;
    }
    // An item used on a hotspot solved no puzzle; nothing means the item did not work.
    virtual std::optional<ItemUse> onItemUse(const std::string& itemId, const std::string& hotspotId,
                                             bool solvedAPuzzle) {
        (void)itemId, (void)hotspotId, (void)solvedAPuzzle;
        return std::nullopt;
    }
    virtual void onPuzzleSolved(const std::string& puzzle) { (void)puzzle; }
    // The scenes this script goes to by itself (no hotspot of the scene file links to them):
    // read ahead like linked scenes while the player looks around, so the change to one of them
    // does not decode its pictures in its first frame. Asked once, after onLoad.
    [[nodiscard]] virtual std::vector<std::string> scenesAhead() const { return {}; }
    // The scene is going away: stop the script's own animations, timers, sounds and listeners.
    virtual void destroy() {}
};

}  // namespace vantor
