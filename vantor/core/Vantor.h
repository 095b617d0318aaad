#pragma once
// The one application object. It owns every manager as a member; managers reach each other
// only through it (`Vantor::instance().SceneManager`). A manager whose step of the build has
// not landed yet is a null member: the start-up orders skip it and queries about it answer
// false or none.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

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
    // Applies the start-up configuration to the platform (content area, frame rate).
    static StartupConfig configure();

    // Class-wide switch: plain groups and transition captures instead of snapshot groups.
    static bool disableSnapshots;
    // Size of every full-screen snapshot group: the visible content area.
    static float snapshotWidth, snapshotHeight;

    void postInit();
    void startGame();
    void startMusic();
    void destroy();
    [[nodiscard]] bool gameStarted() const { return _started; }

    // The frame tick: update(1) on every existing manager in the fixed order.
    void update();

    // The error hook merged into each error record.
    [[nodiscard]] Json onError(const Json& platformEvent) const;
    void sendErrorReport(const Json& error, std::function<void(std::optional<std::string> id)> onComplete);
    void readErrorReport(const std::optional<std::string>& id,
                         std::function<void(std::optional<Json> error, std::optional<Json> save)> onComplete);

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
    // The cursor class itself: the scene manager and the frontend each make their own cursor.
    bool Cursor = false;
    std::unique_ptr<vantor::Camera> Camera;
    std::unique_ptr<vantor::PhotoAlbum> PhotoAlbum;
    std::unique_ptr<vantor::Chapters> Chapters;
    std::unique_ptr<vantor::Frontend> Frontend;

    Vantor();
    ~Vantor();
    Vantor(const Vantor&) = delete;
    Vantor& operator=(const Vantor&) = delete;

private:
    bool _started = false;
    std::uint64_t _frameListener = 0;
};

}  // namespace vantor
