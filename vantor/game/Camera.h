#pragma once
// Photos of the current scene: the HUD's camera button and the space key take one. A photo
// flashes the screen, plays the shutter, shows the print popping up and shrinking away towards
// the album button, and keeps the picture as a JPEG in the documents directory with its record
// in the save file's "camera" part. The picture is drawn on the main thread at the press; its
// pixels are taken out of the GPU frames later without waiting for it, the JPEG is encoded and
// written in the background, and the record is added (and "postPhoto" dispatched, which saves)
// once the file is complete. Until then the interface the capture hid
// stays hidden, which the flash covers.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Timer.h"
#include "platform/display/Node.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Manager.h"
#include "vantor/game/PhotoRecord.h"

namespace vantor {

using Json = nlohmann::json;

class Camera : public Manager {
public:
    static constexpr const char* kFolder = "camera";
    static constexpr const char* kPhotosFolder = "camera/photos";
    static constexpr const char* kNotesFolder = "camera/notes";
    static constexpr const char* kShutterSound = "hud-takePhoto";
    static constexpr double kShutterVolume = 0.5;
    static constexpr float kIdleAlpha = 0.01f;
    // The flash: up over 50 ms, held 100 ms, down over 500 ms; the camera is busy throughout.
    static constexpr double kFlashUpTime = 50;
    static constexpr double kFlashHoldTime = 100;
    static constexpr double kFlashDownTime = 500;
    // The print: shown 500 ms, shrunk to 0.75 over 400 ms, then after 200 ms flown towards the
    // album button over 500 ms.
    static constexpr double kPrintShowTime = 500;
    static constexpr double kPrintShrinkTime = 400;
    static constexpr float kPrintShrinkScale = 0.75f;
    static constexpr double kPrintPauseTime = 200;
    static constexpr double kPrintFlyTime = 500;
    static constexpr float kPrintBorder = 10;
    static constexpr float kWebCaptureScale = 0.25f;

    // Registers for "input" and "hud"; defines the photo filter.
    Camera();
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Makes the three folders (where missing) and the flash.
    void postInit() override;
    void destroy() override;

    void takePhoto();
    [[nodiscard]] const std::vector<PhotoRecord>& getPhotos() const { return _photos; }
    // By index counted from 1, oldest first.
    [[nodiscard]] std::optional<PhotoRecord> getPhoto(long long index) const;
    [[nodiscard]] int countPhotos() const { return static_cast<int>(_photos.size()); }
    // Removes the newest record with the record's file name and deletes that file; the notes of
    // the photo are the album's. Nothing without a record or for an unknown one.
    void deletePhoto(const std::optional<PhotoRecord>& record);

    // The saved list; records that are malformed, name a file the camera could not have made, or
    // whose file is missing are dropped (one console line each). Nothing keeps the current list.
    void import(const std::optional<Json>& data);
    [[nodiscard]] Json exportData() const;
    // Deletes the "camera" folder with everything in it, makes the three folders again and
    // forgets every record, also of photos still being written.
    void reset();

    [[nodiscard]] bool isBusy() const { return _busy; }
    // Photos captured whose file is still being written.
    [[nodiscard]] int pendingPhotos() const { return _pending; }
    [[nodiscard]] const std::shared_ptr<platform::Node>& flash() const { return _flash; }
    // The print of the last photo, until the next one replaces it.
    [[nodiscard]] const std::shared_ptr<platform::Group>& polaroid() const { return _polaroid; }

private:
    bool _input(const Event& event);
    bool _hud(const Event& event);
    void _makeFolders() const;
    void _flashScreen();
    void _showPolaroid(const std::shared_ptr<platform::Node>& picture, float captureScale);
    void _removePolaroid();
    void _photoWritten(long long time, const std::string& filename, const std::string& scene, bool saved,
                       bool sameGame);
    [[nodiscard]] long long _freeTime(long long time) const;

    std::vector<PhotoRecord> _photos;
    // Times of photos being written, so two photos in one second get different files.
    std::vector<long long> _writing;
    bool _busy = false;
    int _pending = 0;
    // Changes with every reset: a file finished after it belongs to the old game.
    std::shared_ptr<int> _game = std::make_shared<int>(0);
    // Gone with the camera: a completion arriving later finds it expired.
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
    std::shared_ptr<platform::Node> _flash;
    platform::TweenId _flashTween = 0;
    std::shared_ptr<platform::Group> _polaroid;
    platform::TweenId _polaroidTween = 0;
    bool _destroyed = false;
};

}  // namespace vantor
