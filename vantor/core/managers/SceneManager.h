#pragma once
// The current scene and the moves between scenes: building and destroying scenes, the 250 ms
// cross-fade, the history the back button walks, picking the hotspot under the pointer,
// routing presses and releases to hotspots and scripts, the release rules, and the small
// action language of the data files ("playSound~id", "flashScreen~red~true",
// "goToChapter~3~chapter3/hall"). Its display layer holds the scene layer, the cursor and the
// HUD, and later the other in-game views.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Timer.h"
#include "platform/display/Colour.h"
#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Manager.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/ScenePrefetcher.h"
#include "vantor/game/content/Scene.h"

namespace vantor {

using Json = nlohmann::json;

class Hotspot;

// What the scene manager asks of the in-game cursor.
class SceneCursor {
public:
    virtual ~SceneCursor() = default;
    // Whether the state exists; an unknown one leaves the cursor as it was.
    virtual bool setState(const std::string& name) = 0;
    [[nodiscard]] virtual const std::string& getState() const = 0;
    virtual void update(int dt) = 0;
    virtual void hide() = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

// What the scene manager asks of the HUD.
class SceneHud {
public:
    virtual ~SceneHud() = default;
    virtual void update(int dt) = 0;
    // Centred coordinates.
    [[nodiscard]] virtual bool positionInBounds(float x, float y) const = 0;
    virtual void hide() = 0;
    virtual void show() = 0;
    virtual void toFront() = 0;
    virtual void destroy() = 0;
};

class SceneManager : public Manager {
public:
    // Each makes its view in `parent` (the scene manager's layer).
    using CursorMaker = std::function<std::unique_ptr<SceneCursor>(const std::shared_ptr<platform::Group>& parent)>;
    using HudMaker = std::function<std::unique_ptr<SceneHud>(const std::shared_ptr<platform::Group>& parent)>;

    static constexpr const char* kScenesFile = "game/data/scenes.json";
    static constexpr double kCrossFadeTime = 250;
    static constexpr double kFlashDelay = 500;
    static constexpr double kFlashFadeTime = 500;

    // One decoded action text: the command and its further fields, each decoded as JSON when
    // it is valid JSON, else kept as text.
    struct Action {
        std::string command;
        std::vector<Json> arguments;
    };

    // Creates the layer (centred on the screen) and the scene layer inside it; listens for
    // "input", "hotspot", "hud", "camera", "inventory" and "puzzle". The application hands over
    // how the cursor and the HUD are made; without a maker there is none.
    explicit SceneManager(CursorMaker makeCursor = {}, HudMaker makeHud = {});
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Reads "game/data/scenes.json"; creates the cursor (and the HUD once it exists).
    void postInit() override;
    void update(int dt) override;
    void destroy() override;

    // Re-renders the scene layer.
    void invalidate();

    [[nodiscard]] SceneCursor* getCursor() const { return _cursor.get(); }
    [[nodiscard]] SceneHud* getHUD() const { return _hud.get(); }
    [[nodiscard]] Scene* getCurrentScene() const { return _currentScene.get(); }
    [[nodiscard]] std::optional<std::string> getCurrentSceneName() const;
    // The scene that was current before the last change; it stays after the cross-fade.
    [[nodiscard]] const std::optional<std::string>& getPreviousSceneID() const { return _previousSceneID; }

    // Without `instant`, the scene being left fades out over 250 ms while the new one fades in.
    // The scene being left goes onto the history unless `dontIncludeInHistory`.
    void goToScene(const std::string& name, bool instant = false, bool dontIncludeInHistory = false);
    // Pops the history and cross-fades back to it (with the "hud-goBack" sound); nothing when
    // the history is empty.
    void goToPreviousScene();
    [[nodiscard]] bool canGoToPreviousScene() const { return !_sceneHistory.empty(); }
    void clearSceneHistory() { _sceneHistory.clear(); }
    [[nodiscard]] bool hasSceneBeenVisited(const std::string& name) const { return _visited.count(name) > 0; }
    // Rebuilds the current scene from its file, instantly, leaving the history alone.
    void reloadCurrentScene();
    [[nodiscard]] Hotspot* getHotspotAt(float x, float y) const;
    // The hotspot a press at (x, y) would act on: none where the HUD, the inventory bar or the
    // album lies over the point.
    [[nodiscard]] Hotspot* hotspotPickedAt(float x, float y) const { return _pickAt(x, y); }

    // Runs one action text; anything but a text does nothing.
    void performAction(const Json& action);
    [[nodiscard]] static std::optional<Action> decodeAction(const std::string& action);
    // A flash over the whole visible area that fades after half a second. `colour` is a name
    // ("red", "green", "blue", "white", "black") or [r, g, b(, a)]; anything else does nothing.
    void flashScreen(const Json& colour, const Json& vignette = Json());
    [[nodiscard]] static std::optional<platform::Colour> flashColour(const Json& colour);
    // Saves the layer as "<seconds since the epoch>.jpg" in the documents directory; the file
    // name, or nothing when it could not be saved.
    std::optional<std::string> takeScreenshot();

    // Save hooks.
    void import(const std::optional<Json>& data);
    [[nodiscard]] Json exportData() const;
    void reset();

    [[nodiscard]] const std::shared_ptr<platform::Group>& getVisual() const { return _visual; }
    // The node scenes are inserted into: the snapshot's inner group or the plain group.
    [[nodiscard]] const std::shared_ptr<platform::Group>& sceneLayer() const { return _sceneLayer; }
    // The scene layer's own node (the snapshot, or the plain group itself).
    [[nodiscard]] const std::shared_ptr<platform::Node>& snapshot() const { return _snapshot; }
    [[nodiscard]] const std::vector<std::string>& sceneHistory() const { return _sceneHistory; }
    [[nodiscard]] const std::set<std::string>& visited() const { return _visited; }
    [[nodiscard]] bool isChanging() const { return _changing; }
    [[nodiscard]] Hotspot* primaryHotspot() const { return _primary; }
    // The scene fading out during a cross-fade, or null.
    [[nodiscard]] Scene* previousScene() const { return _previousScene.get(); }
    [[nodiscard]] const std::shared_ptr<platform::Node>& flash() const { return _flash; }
    [[nodiscard]] const std::optional<std::string>& initialScene() const { return _initialScene; }
    // Brings the HUD above a scene's transition capture.
    void hudToFront();

    [[nodiscard]] static const std::vector<std::string>& itemWorkedLines();
    [[nodiscard]] static const std::vector<std::string>& itemFailedLines();

    // While the chapter title card is shown or the menu layer is open, in-game input is ignored.
    [[nodiscard]] static bool inputBlocked() { return titleCardShown() || frontendOpen(); }
    [[nodiscard]] static bool titleCardShown();
    [[nodiscard]] static bool frontendOpen();

private:
    bool _input(const Event& event);
    void _primaryButton(const std::string& state);
    bool _hotspot(const Event& event);
    bool _camera(const Event& event);
    bool _puzzle(const Event& event);
    // What a released hotspot does: item use with its verdict, or its own actions,
    // description, item and scene link.
    void _releaseRules(Hotspot& hotspot);
    void _followLink(const Json& link);
    [[nodiscard]] Hotspot* _pickAt(float x, float y) const;
    void _buildScene(const std::string& name, bool fadeIn, std::shared_ptr<platform::ImageNode> capture,
                     bool fadeInEndsChange);
    void _announceChange(const std::string& name, const std::optional<std::string>& from);
    void _destroyScene(std::unique_ptr<Scene>& scene);
    void _endChange();

    // Where the managers of later steps plug in; each answers "none" until its manager exists.
    [[nodiscard]] std::optional<std::string> _selectedItemID() const;
    // Whether a puzzle was solved by the selected item on the hotspot; nothing without an item.
    [[nodiscard]] std::optional<bool> _useSelectedItem(Hotspot& hotspot);
    void _addItem(const std::string& itemId);
    void _speak(const std::string& text);
    // Whether the point lies on the inventory bar, the HUD or the album view.
    [[nodiscard]] bool _pointOverInterface(float x, float y) const;
    void _goToChapter(const Json& index, const Json& scene);
    void _playSound(const std::string& id, double volume = 1);

    std::shared_ptr<platform::Group> _visual;
    std::shared_ptr<platform::Node> _snapshot;
    std::shared_ptr<platform::Group> _sceneLayer;
    std::vector<std::string> _sceneHistory;
    std::set<std::string> _visited;
    std::unique_ptr<Scene> _currentScene;
    std::unique_ptr<Scene> _previousScene;
    std::optional<std::string> _previousSceneID;
    bool _changing = false;
    Hotspot* _primary = nullptr;
    CursorMaker _makeCursor;
    HudMaker _makeHud;
    std::unique_ptr<SceneCursor> _cursor;
    std::unique_ptr<SceneHud> _hud;
    std::shared_ptr<platform::Node> _flash;
    platform::TweenId _flashTween = 0;
    platform::TimerId _pendingBuild = 0;
    std::optional<Json> _config;
    std::optional<std::string> _initialScene;
    ScenePrefetcher _prefetcher;
    // Scenes destroyed during a callback of their own live on (inert) until the next update.
    std::vector<std::unique_ptr<Scene>> _retired;
    bool _destroyed = false;
};

}  // namespace vantor
