#pragma once
// One still location of the game, built from "game/scenes/<name>/scene.json": the background,
// the scenery and the hotspots, in file order, plus the scene's script and its queue of
// delayed functions counted in scene frames.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Timer.h"
#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/game/content/Scenery.h"
#include "vantor/game/content/Script.h"

namespace vantor {

using Json = nlohmann::json;

class Scene {
public:
    static constexpr double kFadeTime = 250;
    static constexpr double kFadeToBlackTime = 500;
    static constexpr float kFadedAlpha = 0.01f;

    struct DelayedFunction {
        std::string id;
        std::uint64_t create = 0;
        double start = 0;
        std::function<void()> callback;
        std::uint64_t serial = 0;  // tells records with the same id apart
    };

    // Builds every element and inserts the scene's node on top of `layer` (the scene manager's
    // scene layer when not given). The script is created and its onLoad called by load().
    // `config`, when given, is the scene file as already read (read ahead of the change).
    explicit Scene(std::string name, std::shared_ptr<platform::Group> layer = nullptr,
                   std::optional<Json> config = std::nullopt);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Creates the script, calls its onLoad under protection and starts listening for
    // "inventory" and "puzzle". Separate from the constructor so the scene is already current
    // while onLoad runs.
    void load();

    [[nodiscard]] const std::string& getName() const { return _name; }
    [[nodiscard]] const Json& config() const { return _config; }
    // "game/scenes/<name>/".
    [[nodiscard]] std::string folder() const;

    // The first element with the id, hotspots searched before scenery; null for a missing id.
    [[nodiscard]] Object* getObject(const std::string& id) const;
    // Every element with the id, hotspots first.
    [[nodiscard]] std::vector<Object*> getObjects(const std::string& id) const;
    void hideObjects(const std::string& id) { setObjectVisibility(id, false); }
    void showObjects(const std::string& id) { setObjectVisibility(id, true); }
    void setObjectVisibility(const std::string& id, bool visible);
    void hideHotspots(const std::string& id) { setHotspotVisibility(id, false); }
    void showHotspots(const std::string& id) { setHotspotVisibility(id, true); }
    void setHotspotVisibility(const std::string& id, bool visible);
    void hideScenery(const std::string& id) { setSceneryVisibility(id, false); }
    void showScenery(const std::string& id) { setSceneryVisibility(id, true); }
    void setSceneryVisibility(const std::string& id, bool visible);

    // The topmost visible hotspot whose hit box holds the point (centred coordinates).
    [[nodiscard]] Hotspot* getHotspotAt(float x, float y) const;

    // A new fade cancels the running one, whose onComplete is then never called.
    void fadeIn(double time = kFadeTime, std::function<void()> onComplete = {},
                std::shared_ptr<platform::ImageNode> capture = nullptr);
    void fadeOut(double time = kFadeTime, std::function<void()> onComplete = {});
    void fadeToBlack(std::function<void()> onComplete = {});
    // The Gaussian blur behind the menu layer.
    static constexpr float kBlurSize = 10;
    static constexpr float kBlurSigma = 70;
    void blur();
    void unblur();
    [[nodiscard]] bool isBlurred() const { return _blurred; }
    // Re-renders the scene's snapshot.
    void invalidate();

    void update(int dt);
    // Drops elements, script and delayed functions and removes the scene's node. The object
    // itself stays valid (and inert) until it is deleted, so callers on the stack can unwind.
    void destroy();
    [[nodiscard]] bool isDestroyed() const { return _destroyed; }

    // Runs `callback` after `delay` seconds of scene time (frame rate x delay updates).
    // Returns the record's id: "timer" followed by the queue's length after appending.
    std::string performAfterDelay(double delay, std::function<void()> callback);
    std::string performAfterDelay(std::function<void()> callback) {
        return performAfterDelay(1, std::move(callback));
    }
    // Removes the newest record with the id; a missing or unknown id does nothing.
    void cancelTimer(const std::optional<std::string>& id);
    [[nodiscard]] std::uint64_t getFrames() const { return _frames; }
    [[nodiscard]] const std::vector<DelayedFunction>& delayedFunctions() const { return _queue; }

    // Calls into the script under protection: false without a script or when the call threw,
    // in which case "unhandledError" has been dispatched with `functionName`.
    bool callScriptFunction(const std::string& functionName, const std::function<void(Script&)>& call);
    [[nodiscard]] Script* getScript() const { return _script.get(); }

    [[nodiscard]] const std::shared_ptr<platform::Node>& getVisual() const { return _visual; }
    // The group the elements are placed in (the snapshot's inner group, or the plain group).
    [[nodiscard]] const std::shared_ptr<platform::Group>& contentGroup() const { return _content; }
    [[nodiscard]] const std::vector<std::unique_ptr<Hotspot>>& hotspots() const { return _hotspots; }
    [[nodiscard]] const std::vector<std::unique_ptr<Scenery>>& scenery() const { return _scenery; }
    [[nodiscard]] const std::shared_ptr<platform::ImageNode>& transitionCapture() const { return _capture; }

    // Element bookkeeping: which snapshot shows an inner group, for hit boxes.
    void registerSnapshotGroup(const platform::Node* group, const platform::Node* snapshot);
    [[nodiscard]] const platform::Node* snapshotOwnerOf(const platform::Node* group) const;

    // Captures the scene manager's display into an image node placed in centred coordinates,
    // with the cursor and HUD hidden for the moment of the capture ("camera" "prePhoto" and
    // "postPhoto"). Null when there is nothing to capture.
    [[nodiscard]] static std::shared_ptr<platform::ImageNode> captureScreen();
    // Resource paths of the pictures a scene file names (its background included), in file
    // order without repeats.
    [[nodiscard]] static std::vector<std::string> imagesOf(const std::string& name, const Json& config);

private:
    // Dispatches "unhandledError" for a script callback (or constructor) that failed.
    void _reportScriptError(const std::string& functionName, const std::string& message);
    template <class T>
    void _createElements(const char* key, std::vector<std::unique_ptr<T>>& into);
    [[nodiscard]] std::shared_ptr<platform::Group> _parentFor(const Json& entry) const;
    void _hideCollectedItems();
    // Whether the inventory has collected the item (the inventory arrives with its own step).
    [[nodiscard]] static bool _itemCollected(const std::string& itemId);
    void _runDelayedFunctions();
    void _cancelFade();
    void _setCapture(std::shared_ptr<platform::ImageNode> capture);
    void _removeCapture();
    bool _puzzle(const Event& event);

    std::string _name;
    Json _config = Json::object();
    std::vector<std::unique_ptr<Scenery>> _scenery;
    std::vector<std::unique_ptr<Hotspot>> _hotspots;
    std::unique_ptr<Script> _script;
    std::shared_ptr<platform::Node> _visual;
    std::shared_ptr<platform::Group> _content;
    std::unordered_map<const platform::Node*, const platform::Node*> _snapshotOwners;
    platform::TweenId _fade = 0;
    platform::TweenId _fadeToBlack = 0;
    platform::TweenId _captureFade = 0;
    std::shared_ptr<platform::ImageNode> _capture;
    bool _blurred = false;
    bool _loaded = false;
    bool _destroyed = false;
    std::uint64_t _frames = 0;
    std::vector<DelayedFunction> _queue;
    std::uint64_t _nextSerial = 1;
    // What destroy() let go of, kept until the scene is deleted: a callback of one of them may
    // still be running when its scene goes.
    std::vector<std::unique_ptr<Object>> _retiredElements;
    std::unique_ptr<Script> _retiredScript;
};

}  // namespace vantor
