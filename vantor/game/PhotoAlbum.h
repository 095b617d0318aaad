#pragma once
// The photo album: the page of photos (PhotoAlbumView) opened from the HUD or the "c" key, the
// hand-drawn notes of each photo, and the prints popped out of the album over the scene, which
// the player moves, turns and resizes from scene to scene. Notes are PNG images of the editor's
// canvas, "camera/notes/<time>-<n>.png", written off the main thread; their names are the save
// file's "photoAlbum" part, photo file name to list of notes, oldest first.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/display/Node.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Manager.h"
#include "vantor/game/PhotoRecord.h"

namespace vantor {

using Json = nlohmann::json;

class Photo;
class PhotoAlbumView;

class PhotoAlbum : public Manager {
public:
    static constexpr const char* kNotesFolder = "camera/notes/";

    // Registers for "input", "hud" and "camera".
    PhotoAlbum();
    ~PhotoAlbum() override;
    PhotoAlbum(const PhotoAlbum&) = delete;
    PhotoAlbum& operator=(const PhotoAlbum&) = delete;

    // Makes the view in the scene manager's layer.
    void postInit() override;
    void update(int dt) override;
    void destroy() override;

    [[nodiscard]] bool isOpen() const;
    void open();
    void close();
    void toggle();
    [[nodiscard]] int countPages() const;
    // Centred coordinates: on a popped-out print, or on the open album.
    [[nodiscard]] bool positionInBounds(float x, float y) const;

    [[nodiscard]] std::optional<std::vector<std::string>> getNotes(const PhotoRecord& record) const;
    // Adds the next notes image of the photo and writes what the canvas shows into it.
    void saveNotes(const PhotoRecord& record, const std::shared_ptr<platform::Node>& canvas);
    // Deletes the photo's notes images (newest first) and forgets them.
    void clearNotes(const PhotoRecord& record, bool quiet = false);
    void popoutPhoto(const PhotoRecord& record);
    void popinPhoto(Photo* photo);

    // Notes whose photo or image names are not the camera's are dropped (one console line).
    void import(const std::optional<Json>& data);
    [[nodiscard]] Json exportData() const;
    void reset();

    [[nodiscard]] PhotoAlbumView* getView() const { return _view.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<Photo>>& prints() const { return _prints; }
    [[nodiscard]] Photo* grabbed() const { return _grabbed; }
    // Notes images still being written.
    [[nodiscard]] int pendingNotes() const { return _pending; }
    [[nodiscard]] static bool isNotesFilename(const std::string& name);

private:
    bool _input(const Event& event);
    bool _hud(const Event& event);
    bool _camera(const Event& event);
    // Prints of the photo show its notes as the album now has them.
    void _printsFollowNotes(const std::string& photo);

    std::map<std::string, std::vector<std::string>> _notes;
    std::unique_ptr<PhotoAlbumView> _view;
    std::vector<std::unique_ptr<Photo>> _prints;
    // Prints closed from their own button, freed at the next update.
    std::vector<std::unique_ptr<Photo>> _retired;
    Photo* _grabbed = nullptr;
    int _pending = 0;
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
    bool _destroyed = false;
};

}  // namespace vantor
