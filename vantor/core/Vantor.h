#pragma once
// The one application object. It owns every manager as a member; managers reach each other
// only through it (`Vantor::instance().SceneManager`). The game makes every manager; a test
// may build only some of them (createManagers), and the start-up orders skip the others.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "vantor/core/Manager.h"

namespace platform {
class Group;
struct Point;
}

namespace vantor {

using Json = nlohmann::json;

class Utils;
class Maths;
class Device;
class Cloud;
class Error;
class Clipboard;
class Mouse;
class Keyboard;
class SaveManager;
class Puzzles;
class SceneManager;
class AudioManager;
class Captions;
class Inventory;
class Flags;
class Settings;
class Cursor;
class Camera;
class PhotoAlbum;
class Chapters;
class Frontend;
class Scene;
class Hints;
class KeyboardPlay;
class CaptionSpeech;

// Process-wide configuration decided before the application object exists.
struct StartupConfig {
    float contentWidth = 480;   // the long side, horizontal (landscape)
    float contentHeight = 320;  // the short side
    int fps = 60;
};

class Vantor {
public:
    static Vantor& instance();
    // Destroys the instance (tests make a fresh one per case).
    static void resetInstance();

    // Content area for a screen of pixel size w by h (either orientation); r = 1.5 without
    // screen information (w or h 0).
    [[nodiscard]] static StartupConfig contentAreaFor(int pixelWidth, int pixelHeight);
    // Reads "fps" from the documents directory, applies its rules, writes the chosen rate back.
    static int readFrameRateFile();
    // Applies the start-up configuration to the platform (content area, frame rate, error
    // hook). `fpsOverride` (the command line's --fps) wins over the "fps" file for this run and
    // leaves the file untouched.
    static StartupConfig configure(std::optional<int> fpsOverride = std::nullopt);
    // Makes errors caught by the platform loop "unhandledError" events on the bus.
    static void installUnhandledErrorHandler();
    // Show or hide the busy indicator; ignored from configure() until the game starts.
    static void setBusyIndicator(bool shown);
    // Transfers of the cloud and error services: the busy indicator shows while any runs.
    static void transferStarted();
    static void transferEnded();

    // The cloud host of this run, over the game's setting ("cloudHost" of game.json) and the
    // environment (LIDOMERE_CLOUD_HOST); set from the command line (--cloud-host).
    static std::optional<std::string> cloudHostOverride;
    // The base URL for a configured host: "https://" unless given; plain "http://" only for a
    // server on this machine (saves do not cross a network in the clear). Nothing when unusable.
    [[nodiscard]] static std::optional<std::string> cloudBaseUrl(const std::string& host);
    // The base URL this run uses, from the override, the environment or the setting.
    [[nodiscard]] std::optional<std::string> cloudBase() const;

    // Window size in pixels from the "display-resolution" setting: [width, height], a missing,
    // non-positive or -1 element standing for the screen's size; nothing without a value.
    [[nodiscard]] static std::optional<std::pair<int, int>> windowSizeFor(const Json& resolution,
                                                                          int screenWidth, int screenHeight);
    // Splits an error report fetched from the error service: every field but `save` forms the
    // error record; `save` is JSON text holding the save document.
    [[nodiscard]] static std::pair<std::optional<Json>, std::optional<Json>> splitErrorReport(
        const Json& reply);

    // Class-wide switch: plain groups and transition captures instead of snapshot groups.
    static bool disableSnapshots;
    // Size of every full-screen snapshot group: the visible content area.
    static float snapshotWidth, snapshotHeight;

    // Whether postInit shows the maker's splash before the game; a normal start of the game
    // turns it on, tests and automated play leave it off.
    static bool showSplash;

    void postInit();
    void startGame();

    // The managers by name, for a start of only some of them: a test builds the part of the
    // game it needs through the same two steps as startGame, so the orders cannot drift.
    enum class Part {
        SaveManager, Puzzles, SceneManager, AudioManager, Captions, Inventory, Flags, Settings,
        Camera, PhotoAlbum, Chapters, Frontend, Hints,
        // The opt-in aids of play.
        KeyboardPlay, CaptionSpeech
    };
    [[nodiscard]] static std::set<Part> everyPart();
    // Creates the named managers in the fixed creation order.
    void createManagers(const std::set<Part>& parts);
    // postInit on every manager that exists, in the fixed post-initialisation order. Without a
    // save manager to load a game, the scene manager opens the first scene (unless told not to).
    void postInitManagers(bool openFirstScene = true);
    void startMusic();
    void destroy();
    [[nodiscard]] bool gameStarted() const { return _started; }
    [[nodiscard]] bool destroyed() const { return _destroyed; }

    // The frame tick: update(1) on every existing manager in the fixed order.
    void update();

    // The error hook merged into each error record.
    [[nodiscard]] Json onError(const Json& platformEvent) const;
    void sendErrorReport(const Json& error, std::function<void(std::optional<std::string> id)> onComplete);
    void readErrorReport(const std::optional<std::string>& id,
                         std::function<void(std::optional<Json> error, std::optional<Json> save)> onComplete);

    // What a lower layer asks of an upper one. The answers are defined with the code that
    // builds every manager, so the asker includes this header alone; each answers as the
    // manager itself would, and "nothing" while that manager is absent.
    // The menu layer is open (Frontend).
    [[nodiscard]] bool menuLayerOpen() const;
    // The chapter title card is shown or the menu layer is open: in-game input is ignored.
    [[nodiscard]] bool inputBlocked() const;
    // The scene manager's display group, and its layer of scenes.
    [[nodiscard]] std::shared_ptr<platform::Group> gameLayer() const;
    [[nodiscard]] std::shared_ptr<platform::Group> sceneLayer() const;
    // Runs one data action of a hotspot; brings the HUD above a scene's transition capture.
    void performAction(const Json& action);
    void hudToFront();
    // The current scene and its name; whether a scene has been visited; a change of scene, as
    // SceneManager::goToScene.
    [[nodiscard]] vantor::Scene* currentScene() const;
    [[nodiscard]] std::optional<std::string> currentSceneName() const;
    [[nodiscard]] bool sceneVisited(const std::string& name) const;
    void goToScene(const std::string& name, bool instant = false, bool dontIncludeInHistory = false);
    // The scene manager's cursor, and where it is (centred coordinates; none without one).
    [[nodiscard]] vantor::Cursor* cursor() const;
    [[nodiscard]] std::optional<platform::Point> cursorPosition() const;
    // Saves the game now (SaveManager).
    void save();
    // Plays a sound by its id, as AudioManager::play.
    static std::optional<int> playSound(const std::string& id, double volume = 1);
    // The item has been collected at some time in this game (Inventory).
    [[nodiscard]] bool itemCollected(const std::string& id) const;

    // Members, named as the framework names them.
    std::unique_ptr<vantor::Utils> Utils;
    std::optional<Json> Game;
    std::optional<Json> Build;
    std::unique_ptr<vantor::Device> Device;
    std::unique_ptr<vantor::Cloud> Cloud;
    std::unique_ptr<vantor::Error> Error;
    std::unique_ptr<vantor::Clipboard> Clipboard;
    std::unique_ptr<vantor::Maths> Maths;
    std::unique_ptr<vantor::Mouse> Mouse;
    std::unique_ptr<vantor::Keyboard> Keyboard;
    std::unique_ptr<vantor::SaveManager> SaveManager;
    std::unique_ptr<vantor::Puzzles> Puzzles;
    std::unique_ptr<vantor::SceneManager> SceneManager;
    std::unique_ptr<vantor::AudioManager> AudioManager;
    std::unique_ptr<vantor::Captions> Captions;
    std::unique_ptr<vantor::Inventory> Inventory;
    std::unique_ptr<vantor::Flags> Flags;
    std::unique_ptr<vantor::Settings> Settings;
    std::unique_ptr<vantor::Camera> Camera;
    std::unique_ptr<vantor::PhotoAlbum> PhotoAlbum;
    std::unique_ptr<vantor::Chapters> Chapters;
    std::unique_ptr<vantor::Frontend> Frontend;
    // The hint ladder's texts and the hints seen (an aid beyond the game's own managers).
    std::unique_ptr<vantor::Hints> Hints;
    // Opt-in aids of play, each idle while its setting is off.
    std::unique_ptr<vantor::KeyboardPlay> KeyboardPlay;
    std::unique_ptr<vantor::CaptionSpeech> CaptionSpeech;

    Vantor();
    ~Vantor();
    Vantor(const Vantor&) = delete;
    Vantor& operator=(const Vantor&) = delete;

private:
    [[nodiscard]] std::optional<Json> _setting(const std::string& name) const;
    void _applySettings();
    void _playBackgroundHum();

    bool _started = false;
    bool _destroyed = false;
    std::uint64_t _frameListener = 0;
    std::uint64_t _humTimer = 0;
    static bool _busyIndicatorEnabled;
    static int _transfers;
};

}  // namespace vantor
