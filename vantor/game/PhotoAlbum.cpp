/*
 * Turns keyboard, mouse, HUD and camera events into calls on the page and the popped-out prints,
 * and keeps the map from photo file name to notes image names. A notes image is listed as soon as
 * its background write begins; the write's callback later confirms the entry, takes it out again
 * or deletes a file nobody lists any more. Prints are owned by one list while on screen, then by a
 * second list until the next update, so raw pointers to them stay usable within a frame. The page
 * exists only after postInit, and calls made without it do nothing. Once destroy has run, update,
 * input and new notes are ignored.
 */
#include "vantor/game/PhotoAlbum.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Camera.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/shaders/Filters.h"

namespace vantor {

using platform::Directory;
using platform::Storage;

PhotoAlbum::PhotoAlbum(PageMaker makePage, PrintMaker makePrint)
    : _makePage(std::move(makePage)), _makePrint(std::move(makePrint)) {
    Filters::define(Filters::photo());
    // The three handlers capture this, so destroy must take them off the bus before the album goes
    // away.
    EventBus::addListener("input", this, [this](Event& e) { return _input(e); });
    EventBus::addListener("hud", this, [this](Event& e) { return _hud(e); });
    EventBus::addListener("camera", this, [this](Event& e) { return _camera(e); });
}

PhotoAlbum::~PhotoAlbum() {
    destroy();
}

// Without a layer or a page maker the album stays without a page, while notes can still be saved
// and listed.
void PhotoAlbum::postInit() {
    const auto layer = Vantor::instance().gameLayer();
    if (!layer || !_makePage) return;
    _view = _makePage(layer);
    _view->postInit();
}

// Runs once, whether called by the owner or by the destructor. Listeners go first, so no event
// reaches the album while its prints are being torn down, and _grabbed is cleared before the print
// it points to is freed.
void PhotoAlbum::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    EventBus::removeAll(this);
    _grabbed = nullptr;
    for (auto& print : _prints) print->destroy();
    _prints.clear();
    _retired.clear();
    if (_view) _view->destroy();
}

// Without a page the album counts as closed.
bool PhotoAlbum::isOpen() const {
    return _view && _view->isOpen();
}

void PhotoAlbum::open() {
    if (_view) _view->open();
}

void PhotoAlbum::close() {
    if (_view) _view->close();
}

void PhotoAlbum::toggle() {
    if (_view) _view->toggle();
}

int PhotoAlbum::countPages() const {
    return _view ? _view->countPages() : 0;
}

// Accepts only a ".png" directly in the notes folder, because clearNotes deletes files by these
// names and they can come from a save. "camera/notes/1700-1.png" passes; "camera/notes/a/b.png"
// and "camera/notes/.a.png" do not. The length check demands at least one character before the
// extension, which also keeps front() and size() - 4 below valid.
bool PhotoAlbum::isNotesFilename(const std::string& name) {
    const std::string folder = kNotesFolder;
    if (name.size() <= folder.size() + 4 || name.compare(0, folder.size(), folder) != 0) return false;
    const std::string file = name.substr(folder.size());
    if (file.front() == '.' || file.find_first_of("/\\") != std::string::npos) return false;
    return file.compare(file.size() - 4, 4, ".png") == 0;
}

namespace {

// Shifts the centred cursor position to content coordinates, which the prints expect. Without a
// cursor it answers a point far off the screen, so that prints are not highlighted by a stale
// position.
platform::Point cursorInContent() {
    const auto at = Vantor::instance().cursorPosition();
    if (!at) return {-1e9f, -1e9f};
    return {at->x + platform::Window::contentCentreX(), at->y + platform::Window::contentCentreY()};
}

}  // namespace

void PhotoAlbum::update(int dt) {
    if (_destroyed) return;
    // Prints closed since the last update are freed here, when the button callback that closed
    // them has returned.
    _retired.clear();
    if (_view) _view->update(dt);
    // Goes by index and reads the size on each pass, since a print added or closed during its own
    // update would invalidate iterators.
    for (std::size_t i = 0; i < _prints.size(); ++i) _prints[i]->update(dt);
    // An open album ends a drag in progress, and the highlights are left as they are until it
    // closes.
    if (isOpen()) {
        if (_grabbed) _grabbed->letGo();
        _grabbed = nullptr;
        return;
    }
    const platform::Point at = cursorInContent();
    for (const auto& print : _prints) {
        // A grabbed print stays highlighted even when the cursor has run ahead of it.
        if (print->isGrabbed() || print->isPositionInBounds(at.x, at.y))
            print->highlight();
        else
            print->unhighlight();
    }
}

// Prints are asked in content coordinates and the page in centred ones. With the content centre at
// (512, 384), the point (-12, 16) is tested on the prints as (500, 400) but passed to the page
// unchanged. Prints count even while the album is closed.
bool PhotoAlbum::positionInBounds(float x, float y) const {
    const float cx = x + platform::Window::contentCentreX(), cy = y + platform::Window::contentCentreY();
    for (const auto& print : _prints)
        if (print->isPositionInBounds(cx, cy)) return true;
    if (isOpen()) return _view->positionInBounds(x, y);
    return false;
}

// Returns false in every case, also when a print was grabbed or let go.
bool PhotoAlbum::_input(const Event& event) {
    if (_destroyed || event.phase != "buttonStateChange" || Vantor::instance().inputBlocked()) return false;
    const std::string button = event.text("button");
    const std::string state = event.text("state");
    if (button == "c" && state == Mouse::ButtonState::JustReleased) {
        toggle();
    } else if (button == "i" && state == Mouse::ButtonState::JustReleased) {
        close();
    } else if (button == Mouse::Button::Primary && event.fields.contains("x") && event.fields["x"].is_number() &&
               event.fields["y"].is_number()) {
        const float x = event.fields["x"].get<float>(), y = event.fields["y"].get<float>();
        // Copied: letting go or grabbing changes no list, but a print's button may close one.
        std::vector<AlbumPrint*> prints;
        // The raw pointers outlive a print closed during the loop, because popinPhoto moves it to
        // _retired instead of freeing it.
        for (const auto& p : _prints) prints.push_back(p.get());
        for (AlbumPrint* print : prints) {
            // The grabbed print is handled wherever the pointer is, so a release outside its
            // bounds still ends the drag.
            if (!(print->isPositionInBounds(x, y) || print->isGrabbed())) continue;
            // Only one print can be held: where several overlap, the first in the list takes the
            // press and the others find _grabbed set.
            if (state == Mouse::ButtonState::JustPressed && !_grabbed) {
                print->grab(x, y);
                _grabbed = print;
            } else if (state == Mouse::ButtonState::JustReleased) {
                // A release goes to every print under the pointer, not just the grabbed one.
                print->letGo();
                if (_grabbed == print) _grabbed = nullptr;
            }
        }
    }
    return false;
}

bool PhotoAlbum::_hud(const Event& event) {
    if (event.phase != "buttonPressed") return false;
    if (event.text("button") == "photoAlbum") toggle();
    if (event.text("button") == "inventory") close();
    return false;
}

bool PhotoAlbum::_camera(const Event& event) {
    if (!_view) return false;
    if (event.phase == "prePhoto") {
        _view->hide();
    } else if (event.phase == "postPhoto") {
        // Refreshed while still hidden, so the page reappears with its contents up to date.
        _view->refresh();
        _view->show();
    } else if (event.phase == "photoDeleted") {
        _view->refresh();
        auto& app = Vantor::instance();
        // With no photo left, or no camera to ask, there is nothing to page through and the album
        // closes.
        if (!app.Camera || app.Camera->countPhotos() == 0) close();
    }
    return false;
}

// Gives either at least one name or nothing, never an empty list. Names whose images are still
// being written are included.
std::optional<std::vector<std::string>> PhotoAlbum::getNotes(const PhotoRecord& record) const {
    if (record.filename.empty()) return std::nullopt;
    auto it = _notes.find(record.filename);
    if (it == _notes.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

void PhotoAlbum::saveNotes(const PhotoRecord& record, const std::shared_ptr<platform::Node>& canvas) {
    if (record.filename.empty() || !canvas || _destroyed) return;
    auto& list = _notes[record.filename];
    // The number is the count of listed notes plus one: with time 1700 and two notes listed, the
    // name is "camera/notes/1700-3.png". Listing it at once means a second save started before
    // this one ends gets number 4.
    const std::string name = kNotesFolder + std::to_string(record.time) + "-" + std::to_string(list.size() + 1) + ".png";
    list.push_back(name);
    platform::Capture::SaveOptions options;
    options.format = platform::Capture::Format::Png;
    options.transparentBackground = true;
    // Counted before the write is handed over, so the callback's decrement always has its match.
    ++_pending;
    // The callback may run after the album is gone. _alive dies with the album, so the weak
    // pointer must be checked before anything is reached through this.
    std::weak_ptr<char> alive = _alive;
    const std::string photo = record.filename;
    (void)platform::Capture::saveInBackground(canvas, name, Directory::Documents, options,
                                              [this, alive, photo, name](bool saved) {
                                                  if (alive.expired()) return;
                                                  // Comes before the _destroyed check, so the count of
                                                  // pending writes still falls after destroy.
                                                  --_pending;
                                                  if (_destroyed) return;
                                                  // Looked up afresh by photo name: the entry that
                                                  // saveNotes filled may have been erased since, which
                                                  // would leave a kept reference dangling.
                                                  auto listed = _notes.find(photo);
                                                  const bool stillListed =
                                                      listed != _notes.end() &&
                                                      std::find(listed->second.begin(), listed->second.end(),
                                                                name) != listed->second.end();
                                                  if (!stillListed) {
                                                      // Cleared (or its photo deleted, or a new game
                                                      // begun) while it was being written.
                                                      if (saved) (void)Storage::remove(name, Directory::Documents);
                                                      return;
                                                  }
                                                  if (!saved) {
                                                      // Never listed without its file.
                                                      auto it = _notes.find(photo);
                                                      if (it != _notes.end()) {
                                                          std::erase(it->second, name);
                                                          // An entry that loses its last name is removed, so
                                                          // the map and the exported save hold no photo with
                                                          // an empty list.
                                                          if (it->second.empty()) _notes.erase(it);
                                                      }
                                                      return;
                                                  }
                                                  // The prints reload only now that the image exists,
                                                  // and before listeners hear "notesSaved".
                                                  _printsFollowNotes(photo);
                                                  EventBus::dispatch(Event("camera", "notesSaved"));
                                              });
}

// Quiet holds back only the "notesCleared" event; page and prints are brought up to date either
// way.
void PhotoAlbum::clearNotes(const PhotoRecord& record, bool quiet) {
    if (record.filename.empty()) return;
    auto it = _notes.find(record.filename);
    if (it != _notes.end()) {
        for (auto name = it->second.rbegin(); name != it->second.rend(); ++name)
            if (isNotesFilename(*name) && Storage::isFile(*name, Directory::Documents))
                (void)Storage::remove(*name, Directory::Documents);
        // Erasing the entry also settles writes still under way: their callback finds the name
        // unlisted and deletes its own file.
        _notes.erase(it);
    }
    if (!quiet) EventBus::dispatch(Event("camera", "notesCleared"));
    if (_view) _view->refresh();
    _printsFollowNotes(record.filename);
}

void PhotoAlbum::_printsFollowNotes(const std::string& photo) {
    for (const auto& print : _prints)
        if (print->record() && print->record()->filename == photo) print->refreshNotes();
}

// The print is half the visible content in each direction, 512 by 384 for 1024 by 768, and is
// placed with a random offset so that several do not lie exactly on top of each other. It gets its
// record before popout is called, and the album then closes to show it.
void PhotoAlbum::popoutPhoto(const PhotoRecord& record) {
    const auto layer = Vantor::instance().gameLayer();
    if (record.filename.empty() || !layer || !_makePrint) return;
    const float x = static_cast<float>(platform::Random::uniformInt(-50, 50));
    const float y = static_cast<float>(platform::Random::uniformInt(-50, 50));
    auto print = _makePrint(layer, platform::Window::visibleContentWidth() / 2,
                            platform::Window::visibleContentHeight() / 2, x, y);
    print->refresh(std::optional<PhotoRecord>(record));
    print->popout();
    _prints.push_back(std::move(print));
    close();
}

// A pointer that is not in the list, such as a print already closed, is ignored, so a second call
// does no harm.
void PhotoAlbum::popinPhoto(AlbumPrint* photo) {
    auto it = std::find_if(_prints.begin(), _prints.end(), [photo](const auto& p) { return p.get() == photo; });
    if (it == _prints.end()) return;
    // Cleared now, because the print is freed at the next update and the pointer would dangle.
    if (_grabbed == photo) _grabbed = nullptr;
    (*it)->destroy();
    // Its own button may be what called: the object lives on, inert, until the next update.
    _retired.push_back(std::move(*it));
    _prints.erase(it);
}

// No data leaves the present notes alone, while a value that is not an object empties them. Each
// bad name is dropped singly, so one wrong entry does not cost the photo its other notes.
void PhotoAlbum::import(const std::optional<Json>& data) {
    if (!data) return;
    _notes.clear();
    if (!data->is_object()) return;
    for (auto entry = data->begin(); entry != data->end(); ++entry) {
        if (!PhotoRecord::isPhotoFilename(entry.key()) || !entry->is_array()) {
            platform::log("Save error: the notes of \"" + entry.key() + "\" are not the album's; dropped");
            continue;
        }
        std::vector<std::string> names;
        for (const auto& name : *entry) {
            if (name.is_string() && isNotesFilename(name.get<std::string>()))
                names.push_back(name.get<std::string>());
            else
                platform::log("Save error: the notes image " + name.dump() + " is not the album's; dropped");
        }
        // A photo left without a usable name gets no entry.
        if (!names.empty()) _notes[entry.key()] = std::move(names);
    }
    if (_view) _view->refresh();
}

Json PhotoAlbum::exportData() const {
    Json map = Json::object();
    for (const auto& [photo, names] : _notes) map[photo] = names;
    return map;
}

// Forgets the names but deletes no listed image files. A write still under way finds its name gone
// and removes its file.
void PhotoAlbum::reset() {
    _notes.clear();
    if (_view) _view->refresh();
}

}  // namespace vantor
