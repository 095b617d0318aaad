#pragma once
// The photo album: the page of photos (PhotoAlbumView) opened from the HUD or the "c" key, the
// hand-drawn notes of each photo, and the prints popped out of the album over the scene, which
// the player moves, turns and resizes from scene to scene. Notes are PNG images of the editor's
// canvas, "camera/notes/<time>-<n>.png", written off the main thread; their names are the save
// file's "photoAlbum" part, photo file name to list of notes, oldest first.

#include <functional>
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

// What the album asks of its page of photos on screen.
class AlbumPage {
public:
    virtual ~AlbumPage() = default;
    virtual void postInit() = 0;
    // Shows the album as it now is.
    virtual void refresh() = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual void toggle() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
    [[nodiscard]] virtual int countPages() const = 0;
    virtual void update(int dt) = 0;
    // Out of sight while a photo is taken, and back.
    virtual void hide() = 0;
    virtual void show() = 0;
    // Centred coordinates.
    [[nodiscard]] virtual bool positionInBounds(float x, float y) const = 0;
    virtual void destroy() = 0;
};

// What the album asks of a print popped out of it over the scene.
class AlbumPrint {
public:
    virtual ~AlbumPrint() = default;
    virtual void refresh(const std::optional<PhotoRecord>& record) = 0;
    virtual void refreshNotes() = 0;
    virtual void popout() = 0;
    virtual void update(int dt) = 0;
    virtual void highlight() = 0;
    virtual void unhighlight() = 0;
    // Content coordinates.
    virtual void grab(float x, float y) = 0;
    virtual void letGo() = 0;
    [[nodiscard]] virtual bool isGrabbed() const = 0;
    [[nodiscard]] virtual bool isPositionInBounds(float x, float y) const = 0;
    [[nodiscard]] virtual const std::optional<PhotoRecord>& record() const = 0;
    virtual void destroy() = 0;
};

class PhotoAlbum : public Manager {
public:
    static constexpr const char* kNotesFolder = "camera/notes/";

    // Makes the page in `parent`.
    using PageMaker = std::function<std::unique_ptr<AlbumPage>(const std::shared_ptr<platform::Group>& parent)>;
    // Makes a print of `width` by `height` at (x, y) in `parent`.
    using PrintMaker = std::function<std::unique_ptr<AlbumPrint>(const std::shared_ptr<platform::Group>& parent,
                                                                 float width, float height, float x, float y)>;

    // Registers for "input", "hud" and "camera". The application hands over how the page and
    // the prints are made; without a maker there is no page, or no print pops out.
    explicit PhotoAlbum(PageMaker makePage = {}, PrintMaker makePrint = {});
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
    void popinPhoto(AlbumPrint* photo);

    // Notes whose photo or image names are not the camera's are dropped (one console line).
    void import(const std::optional<Json>& data);
    [[nodiscard]] Json exportData() const;
    void reset();

    [[nodiscard]] AlbumPage* getView() const { return _view.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<AlbumPrint>>& prints() const { return _prints; }
    [[nodiscard]] AlbumPrint* grabbed() const { return _grabbed; }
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
    PageMaker _makePage;
    PrintMaker _makePrint;
    std::unique_ptr<AlbumPage> _view;
    std::vector<std::unique_ptr<AlbumPrint>> _prints;
    // Prints closed from their own button, freed at the next update.
    std::vector<std::unique_ptr<AlbumPrint>> _retired;
    AlbumPrint* _grabbed = nullptr;
    int _pending = 0;
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
    bool _destroyed = false;
};

}  // namespace vantor
