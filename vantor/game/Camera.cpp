#include "vantor/game/Camera.h"

#include <algorithm>
#include <ctime>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Shapes.h"
#include "platform/storage/Storage.h"
#include "vantor/game/Access.h"
#include "vantor/core/Vantor.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/shaders/Filters.h"

namespace vantor {

namespace {

using platform::Directory;
using platform::Storage;

// Centre of the visible area (bars included), in the scene manager's centred coordinates.
platform::Point visibleCentre() {
    return {platform::Window::visibleOriginX() + platform::Window::visibleContentWidth() / 2 -
                platform::Window::contentCentreX(),
            platform::Window::visibleOriginY() + platform::Window::visibleContentHeight() / 2 -
                platform::Window::contentCentreY()};
}

}  // namespace

Camera::Camera() {
    Filters::define(Filters::photo());
    EventBus::addListener("input", this, [this](Event& e) { return _input(e); });
    EventBus::addListener("hud", this, [this](Event& e) { return _hud(e); });
}

Camera::~Camera() {
    destroy();
}

void Camera::postInit() {
    _makeFolders();
    const auto layer = Vantor::instance().gameLayer();
    if (!layer) return;
    auto flash = platform::RectNode::create(platform::Window::visibleContentWidth(),
                                            platform::Window::visibleContentHeight());
    flash->name = "cameraFlash";
    flash->setFillColour({1, 1, 1, 1});
    flash->alpha = kIdleAlpha;
    const platform::Point centre = visibleCentre();
    flash->x = centre.x;
    flash->y = centre.y;
    layer->insert(flash);
    _flash = flash;
}

void Camera::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    EventBus::removeAll(this);
    if (_flashTween) platform::Tween::cancel(_flashTween);
    _flashTween = 0;
    _removePolaroid();
    if (_flash) _flash->removeSelf();
    _flash = nullptr;
}

void Camera::_makeFolders() const {
    // Without a documents directory there is nowhere to keep photos; nothing to say twice.
    if (Storage::directory(Directory::Documents).empty()) return;
    for (const char* folder : {kFolder, kPhotosFolder, kNotesFolder})
        if (!Storage::isDirectory(folder, Directory::Documents)) (void)Storage::makeDirectory(folder, Directory::Documents);
}

bool Camera::_input(const Event& event) {
    if (event.phase != "buttonStateChange" || event.text("button") != "space" ||
        event.text("state") != Mouse::ButtonState::JustReleased || Vantor::instance().inputBlocked())
        return false;
    takePhoto();
    return false;
}

bool Camera::_hud(const Event& event) {
    if (event.phase == "buttonPressed" && event.text("button") == "camera" && !Vantor::instance().inputBlocked())
        takePhoto();
    return false;
}

std::optional<PhotoRecord> Camera::getPhoto(long long index) const {
    if (index < 1 || index > static_cast<long long>(_photos.size())) return std::nullopt;
    return _photos[static_cast<std::size_t>(index - 1)];
}

long long Camera::_freeTime(long long time) const {
    // Notes are named after the photo's time too, so a taken time must stay unique.
    auto taken = [this](long long t) {
        return std::any_of(_photos.begin(), _photos.end(), [t](const PhotoRecord& r) { return r.time == t; }) ||
               std::find(_writing.begin(), _writing.end(), t) != _writing.end() ||
               Storage::isFile(PhotoRecord::filenameFor(t), Directory::Documents);
    };
    while (taken(time)) ++time;
    return time;
}

void Camera::takePhoto() {
    if (_busy || _destroyed) return;
    auto& app = Vantor::instance();
    const auto visual = app.gameLayer();
    if (!visual) return;

    if (_flash) _flash->alpha = kIdleAlpha;
    Vantor::playSound(kShutterSound, kShutterVolume);
    _busy = true;
    _removePolaroid();

    // The interface gets out of the picture; a scene may light what only a flash shows.
    EventBus::dispatch(Event("camera", "prePhoto"));
    if (_destroyed) return;
    // The capture draws the scene and the layer's snapshots from their nodes as they are now
    // (redrawSnapshots), leaving their textures alone: a frame still being drawn reads them,
    // and redrawing into them would wait for it.

    const long long time = _freeTime(static_cast<long long>(std::time(nullptr)));
    const std::string filename = PhotoRecord::filenameFor(time);
    const std::string sceneName = app.currentSceneName().value_or(std::string());
    const float scale = app.Device && app.Device->isWeb() ? kWebCaptureScale : 1.0f;

    visual->xScale = visual->yScale = scale;
    platform::Capture::SaveOptions options;
    options.format = platform::Capture::Format::Jpeg;
    options.transparentBackground = true;
    options.redrawSnapshots = true;
    // The screen shrunk about its centre, not the layer's whole box: scaled down, the closed bar
    // and album below the screen would come into the picture.
    {
        const float w = platform::Window::visibleContentWidth() * scale;
        const float h = platform::Window::visibleContentHeight() * scale;
        const float cx = platform::Window::visibleOriginX() + platform::Window::visibleContentWidth() / 2;
        const float cy = platform::Window::visibleOriginY() + platform::Window::visibleContentHeight() / 2;
        options.within = platform::Bounds{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
    }
    _writing.push_back(time);
    ++_pending;
    std::weak_ptr<char> alive = _alive;
    std::weak_ptr<int> game = _game;
    auto picture = platform::Capture::saveInBackground(
        visual, filename, Directory::Documents, options,
        [this, alive, game, time, filename, sceneName](bool saved) {
            if (alive.expired()) return;  // the camera itself is gone
            _photoWritten(time, filename, sceneName, saved, !game.expired());
        });
    visual->xScale = visual->yScale = 1;

    if (picture) _showPolaroid(picture, scale);
    _flashScreen();
}

void Camera::_photoWritten(long long time, const std::string& filename, const std::string& scene, bool saved,
                           bool sameGame) {
    --_pending;
    if (auto it = std::find(_writing.begin(), _writing.end(), time); it != _writing.end()) _writing.erase(it);
    if (_destroyed) return;
    if (saved && sameGame) {
        _photos.push_back(PhotoRecord{time, filename, scene});
    } else if (saved) {
        // Written for a game that has been reset since.
        (void)Storage::remove(filename, Directory::Documents);
    }
    // Also without a photo: the interface hidden for the capture comes back.
    EventBus::dispatch(Event("camera", "postPhoto"));
}

void Camera::_flashScreen() {
    if (!_flash) {
        _busy = false;
        return;
    }
    if (_flashTween) platform::Tween::cancel(_flashTween);
    // Over the whole window as it is now (it may have been resized since the flash was made).
    if (auto* rect = dynamic_cast<platform::RectNode*>(_flash.get())) {
        rect->w = platform::Window::visibleContentWidth();
        rect->h = platform::Window::visibleContentHeight();
    }
    const platform::Point centre = visibleCentre();
    _flash->x = centre.x;
    _flash->y = centre.y;
    _flash->toFront();
    _flash->alpha = kIdleAlpha;
    // Reduced flashes: a dimmer peak and a shorter flash (the camera is busy for less, too).
    const bool reduced = Access::reducedFlashes();
    const float peak = reduced ? Access::kFlashStrength : 1.0f;
    const double time = reduced ? Access::kFlashTime : 1.0;
    _flashTween = platform::Tween::to(_flash, {.alpha = peak}, kFlashUpTime * time, 0, platform::Easing::Linear,
                                      [this, time] {
        _flashTween = platform::Tween::to(_flash, {.alpha = kIdleAlpha}, kFlashDownTime * time, kFlashHoldTime * time,
                                          platform::Easing::Linear, [this] {
                                              _flashTween = 0;
                                              _busy = false;
                                          });
    });
}

void Camera::_showPolaroid(const std::shared_ptr<platform::Node>& picture, float captureScale) {
    const auto layer = Vantor::instance().gameLayer();
    if (!layer) return;
    const float width = platform::Window::visibleContentWidth();
    const float height = platform::Window::visibleContentHeight();
    _polaroid = platform::Group::create();
    _polaroid->name = "polaroid";
    const platform::Point centre = visibleCentre();
    _polaroid->x = centre.x;
    _polaroid->y = centre.y;

    auto frame = platform::RectNode::create(width, height);
    frame->fill = platform::Paint::none();
    frame->strokeWidth = kPrintBorder;
    frame->strokeColour = {1, 1, 1, 1};
    _polaroid->insert(frame);

    picture->x = 0;
    picture->y = 0;
    picture->xScale = picture->yScale = 1 / captureScale;
    picture->setEffect(Filters::kPhoto);
    // Drawn from the next frame on: the GPU is still drawing the capture now, and a frame that
    // showed it would wait for that (the flash is only starting to rise).
    picture->isVisible = false;
    std::weak_ptr<platform::Node> shown = picture;
    platform::Timer::after(0, [shown] {
        if (auto node = shown.lock()) node->isVisible = true;
    });
    _polaroid->insert(picture);
    layer->insert(_polaroid);

    const auto safe = platform::Window::safeArea();
    const platform::TweenTarget away{.x = safe.width / 2 - 20,
                                     .y = safe.height / 2 - 75,
                                     .xScale = 0.01f,
                                     .yScale = 0.01f,
                                     .alpha = kIdleAlpha};
    _polaroidTween = platform::Tween::to(
        _polaroid, {.xScale = kPrintShrinkScale, .yScale = kPrintShrinkScale}, kPrintShrinkTime, kPrintShowTime,
        platform::Easing::InOutQuad, [this, away] {
            _polaroidTween = platform::Tween::to(_polaroid, away, kPrintFlyTime, kPrintPauseTime,
                                                 platform::Easing::InQuad, [this] { _polaroidTween = 0; });
        });
}

void Camera::_removePolaroid() {
    if (_polaroidTween) platform::Tween::cancel(_polaroidTween);
    _polaroidTween = 0;
    if (_polaroid) _polaroid->removeSelf();
    _polaroid = nullptr;
}

void Camera::deletePhoto(const std::optional<PhotoRecord>& record) {
    if (!record) return;
    auto it = std::find_if(_photos.rbegin(), _photos.rend(),
                           [&](const PhotoRecord& r) { return r.filename == record->filename; });
    if (it == _photos.rend()) return;
    const std::string filename = it->filename;
    _photos.erase(std::next(it).base());
    if (PhotoRecord::isPhotoFilename(filename) && Storage::isFile(filename, Directory::Documents))
        (void)Storage::remove(filename, Directory::Documents);
    EventBus::dispatch(Event("camera", "photoDeleted"));
}

void Camera::import(const std::optional<Json>& data) {
    if (!data) return;
    _photos.clear();
    if (!data->is_array()) return;
    for (const auto& entry : *data) {
        auto record = PhotoRecord::fromJson(entry);
        if (!record) {
            platform::log("Save error: a photo record " + entry.dump() + " is not a photo record; dropped");
        } else if (!PhotoRecord::isPhotoFilename(record->filename)) {
            platform::log("Save error: the photo file name \"" + record->filename +
                          "\" is not one of the camera's; the photo is dropped");
        } else if (!Storage::isFile(record->filename, Directory::Documents)) {
            platform::log("File error: \"" + record->filename + "\" of a saved photo is missing; the photo is dropped");
        } else {
            _photos.push_back(std::move(*record));
        }
    }
}

Json Camera::exportData() const {
    Json list = Json::array();
    for (const auto& record : _photos) list.push_back(record.toJson());
    return list;
}

void Camera::reset() {
    if (!Storage::directory(Directory::Documents).empty() && Storage::isDirectory(kFolder, Directory::Documents))
        (void)Storage::removeDirectory(kFolder, Directory::Documents);
    _makeFolders();
    _photos.clear();
    // Photos still being written are of the game just ended.
    _game = std::make_shared<int>(0);
}

}  // namespace vantor
