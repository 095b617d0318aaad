/*
 * Shows one photo as a paper print with tape, picture, handwritten notes and buttons, both in an
 * album slot and popped out on its own. refresh() takes a record, compares it with the one shown
 * and starts decoding in the background; the picture arrives later in _showPicture() and the notes
 * in the callback of refreshNotes(). update() polls the cursor and the mouse, decides which
 * buttons show, feeds pen strokes to the canvas and moves, turns or resizes a grabbed print. A
 * finished stroke goes to the album, which keeps the notes. The picture, its placeholder, the
 * notes and the canvas share one mask, so their edges agree.
 */
#include "vantor/ui/Photo.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Camera.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Mouse.h"
#include "vantor/shaders/Filters.h"
#include "vantor/ui/Cursor.h"

namespace vantor {

namespace {

const std::string kImages = "vantor/images/photoAlbum/";
constexpr const char* kMaskPicture = "vantor/images/photoAlbum/mask.jpg";

struct ButtonSpec {
    const char* id;
    const char* image;
    const char* place;
    float insetX, insetY;
};

// The id is what _buttonReleased() and _setButton() compare, so a renamed entry must be renamed
// there too. "editor-close" and "popout-close" have the same place and insets: update() shows the
// first while editing and the second while popped out.
const ButtonSpec kButtons[] = {
    {"delete", "delete", "bottom right", 0, 0},
    {"edit", "edit", "bottom right", 1, 0},
    {"popout", "popout", "bottom right", 2, 0},
    {"clear", "clear", "bottom right", 3, 0},
    {"editor-close", "close", "top right", -0.5f, -0.25f},
    {"editor-clear", "clear", "top right", 0.5f, -0.25f},
    {"popout-close", "close", "top right", -0.5f, -0.25f},
    {"rotate", "rotate", "bottom right", -0.5f, -0.25f},
    {"scale", "scale", "bottom right", 0.5f, -0.25f},
};

// False as well while the application has no device object yet.
bool mobile() {
    auto& app = Vantor::instance();
    return app.Device && app.Device->isMobile();
}

float randomWhole(int low, int high) {
    return static_cast<float>(platform::Random::uniformInt(low, high));
}

// A JPEG starts with its start-of-image marker; anything else in a photo's place is not shown.
const platform::Colour kPlaceholderColour{0.30f, 0.28f, 0.26f, 1};

// What tells one file from another of the same name: its time of writing and its size.
std::string fileStamp(const std::string& relative) {
    // The result reads "time:size". A missing or unreadable file gives an empty stamp, so two
    // failed looks at the same file compare as equal.
    auto path = platform::Storage::pathFor(relative, platform::Directory::Documents);
    if (!path) return {};
    std::error_code ec;
    const auto size = std::filesystem::file_size(*path, ec);
    if (ec) return {};
    const auto written = std::filesystem::last_write_time(*path, ec);
    if (ec) return {};
    return std::to_string(written.time_since_epoch().count()) + ":" + std::to_string(size);
}

// A file that cannot be opened, or holds fewer than three bytes, leaves the stream failed and
// counts as no JPEG.
bool isJpegFile(const std::string& relative) {
    auto path = platform::Storage::pathFor(relative, platform::Directory::Documents);
    if (!path) return false;
    std::ifstream in(*path, std::ios::binary);
    unsigned char head[3] = {0, 0, 0};
    in.read(reinterpret_cast<char*>(head), 3);
    return in && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// The direction of (dx, dy) in degrees, from -180 to 180: (10, 0) gives 0 and (0, 10) gives 90. A
// zero vector gives 0.
float degreesOf(float dx, float dy) {
    return static_cast<float>(std::atan2(dy, dx) * 180.0 / 3.14159265358979323846);
}

}  // namespace

// The print is laid out at the size of the visible screen and the group is scaled down to fit the
// slot, so opening the editor is just a tween to scale 1. A slot 200 wide on a screen 1000 wide
// gives 0.9 * 200 / 1000 = 0.18. The two scales are worked out separately and can differ.
Photo::Photo(const std::shared_ptr<platform::Group>& parent, float width, float height, float x, float y,
             std::optional<int> slot, std::function<bool()> acceptsInput)
    : _slot(slot), _acceptsInput(std::move(acceptsInput)) {
    Filters::define(Filters::photo());
    _width = platform::Window::visibleContentWidth();
    _height = platform::Window::visibleContentHeight();
    _group = platform::Group::create();
    _group->name = slot ? "photo-slot" + std::to_string(*slot) : "photo-print";
    _group->x = _homeX = x;
    _group->y = _homeY = y;
    _group->xScale = _homeScaleX = 0.9f * width / _width;
    _group->yScale = _homeScaleY = 0.9f * height / _height;

    _paper = platform::ImageNode::create(kImages + "paper.png", 1.1f * _width, 1.15f * _height);
    if (_paper) _group->insert(_paper);
    _imageHolder = platform::Group::create();
    _group->insert(_imageHolder);

    struct Tape {
        const char* file;
        float w, h, cx, cy;
    };
    // The last two numbers pick the corner: -1 is left or top, 1 is right or bottom. On a print
    // 1000 wide, -1 puts the centre of the tape at -500, on the left edge, before up to 5 units of
    // random shift.
    const Tape tapes[] = {{"tapeLeft.png", 58.8f, 57.6f, -1, -1},
                          {"tapeLeft.png", 58.8f, 57.6f, 1, 1},
                          {"tapeRight.png", 74.4f, 51.6f, 1, -1},
                          {"tapeRight.png", 74.4f, 51.6f, -1, 1}};
    for (const auto& t : tapes) {
        auto tape = platform::ImageNode::create(kImages + t.file, t.w, t.h);
        if (!tape) continue;
        tape->x = t.cx * _width / 2 + randomWhole(-5, 5);
        tape->y = t.cy * _height / 2 + randomWhole(-5, 5);
        tape->rotation = randomWhole(-10, 10);
        _group->insert(tape);
        _tapes.push_back(tape);
    }

    _buttonGroup = platform::Group::create();
    _group->insert(_buttonGroup);
    // The last callback says whether a button may take input: the photo must be alive and have a
    // record, the owner must agree if it gave a test, and a popped out print must not lie under
    // the open album.
    for (const auto& entry : kButtons) {
        auto button = std::make_unique<PhotoButton>(
            _buttonGroup, entry.id, entry.image, entry.place, entry.insetX, entry.insetY, nullptr,
            [this](const std::string& id) { _buttonReleased(id); },
            [this] { return !_destroyed && _record && (!_acceptsInput || _acceptsInput()) && !_underOpenAlbum(); });
        button->moveToPosition(_width, _height);
        _buttons.push_back(std::move(button));
    }

    // Each photo's mask is mirrored its own way, once.
    _maskMirrorX = platform::Random::uniformInt(0, 1) ? 1.0f : -1.0f;
    _maskMirrorY = platform::Random::uniformInt(0, 1) ? 1.0f : -1.0f;

    if (parent) parent->insert(_group);
    // The type is spelled out because a bare nullopt would fit both overloads of refresh(). With
    // no record the paper, the tapes and the buttons start hidden.
    refresh(std::optional<PhotoRecord>());
}

// The owner may have called destroy() already; a second call returns at once.
Photo::~Photo() {
    destroy();
}

// The size is part of the name, so each screen size has a file of its own: 480 by 320 gives
// "photoAlbum_mask_480_320.jpg", and a fractional size keeps its fraction.
std::string Photo::maskFilename(float width, float height) {
    char name[96];
    std::snprintf(name, sizeof name, "photoAlbum_mask_%.14g_%.14g.jpg", static_cast<double>(width),
                  static_cast<double>(height));
    return name;
}

namespace {

// Made once per screen size: what the mask picture, centred and stretched to 1.15 by 1.35
// screens, shows on screen. Null when it cannot be made (no documents directory, no renderer).
std::shared_ptr<platform::Mask> screenMask(float width, float height) {
    using platform::Directory;
    using platform::Storage;
    const std::string name = Photo::maskFilename(width, height);
    // A file left by an earlier run is used again. Without a documents directory nothing is drawn,
    // the last check finds no file, and the null result makes _applyMask() fall back to the bare
    // picture.
    if (!Storage::isFile(name, Directory::Documents) && !Storage::directory(Directory::Documents).empty()) {
        auto picture =
            platform::ImageNode::create(kMaskPicture, 1.15f * width, 1.35f * height);
        if (!picture) return nullptr;
        // Centred on the visible area, the picture hangs over its edges evenly: with the origin at
        // 0 and a width of 1000 it is 1150 wide and runs from -75 to 1075.
        picture->x = platform::Window::visibleOriginX() + width / 2;
        picture->y = platform::Window::visibleOriginY() + height / 2;
        platform::Capture::SaveOptions options;
        options.format = platform::Capture::Format::Jpeg;
        if (!platform::Capture::save(picture, name, Directory::Documents, options)) return nullptr;
    }
    return Storage::isFile(name, Directory::Documents) ? platform::Mask::create(name, Directory::Documents)
                                                       : nullptr;
}

}  // namespace

// The mask is made at the first use and kept, so the nodes masked after it share one outline and
// one mirroring.
void Photo::_applyMask(platform::Node& node) {
    if (!_mask) {
        _mask = screenMask(_width, _height);
        _maskCoversScreen = _mask != nullptr;
        // Without a documents directory the picture itself is stretched the same way.
        if (!_mask) _mask = platform::Mask::create(kMaskPicture);
    }
    // The sizes are divisors below. Without a usable mask the node stays unmasked and shows as a
    // plain rectangle.
    if (!_mask || _mask->width() <= 0 || _mask->height() <= 0) return;
    node.setMask(_mask);
    // The outline file holds the screen at the pixels it was made at; measured against its own
    // width it fits this screen whatever the window's resolution is now.
    const float stretchX = _maskCoversScreen ? 1.0f : 1.15f, stretchY = _maskCoversScreen ? 1.0f : 1.35f;
    // For a screen 1000 wide, a screen mask measuring 2000 gives 1000 / 2000 = 0.5, while the bare
    // picture measuring 500 gives 1.15 * 1000 / 500 = 2.3. A mirror factor of -1 turns the scale
    // negative, which flips the outline.
    node.maskScaleX = stretchX * _width / _mask->width() * _maskMirrorX;
    node.maskScaleY = stretchY * _height / _mask->height() * _maskMirrorY;
}

// The button stays owned by the photo; an unknown id gives null, which _setButton() passes over.
PhotoButton* Photo::button(const std::string& id) const {
    for (const auto& b : _buttons)
        if (b->getID() == id) return b.get();
    return nullptr;
}

void Photo::_setButton(const std::string& id, bool shown) {
    if (PhotoButton* b = button(id)) shown ? b->show() : b->hide();
}

void Photo::_showButtons(bool shown) {
    for (const auto& b : _buttons) shown ? b->show() : b->hide();
}

void Photo::_greyTapes(bool grey) {
    for (const auto& tape : _tapes) grey ? tape->setEffect("filter.grayscale") : tape->clearEffect();
}

bool Photo::_underOpenAlbum() const {
    // A print lies under the album's page while it is open: clicks on the page are the page's.
    auto& app = Vantor::instance();
    return _poppedOut && app.PhotoAlbum && app.PhotoAlbum->isOpen();
}

// Asked of the album at each update(), so the clear buttons follow the notes without anyone
// telling the photo that they changed.
bool Photo::_hasNotes() const {
    auto& app = Vantor::instance();
    return _record && app.PhotoAlbum && app.PhotoAlbum->getNotes(*_record).has_value();
}

// Without an index or a camera the record stays empty, which blanks the print.
void Photo::refresh(std::optional<long long> index) {
    auto& app = Vantor::instance();
    std::optional<PhotoRecord> record;
    if (index && app.Camera) record = app.Camera->getPhoto(*index);
    refresh(record);
}

// Everything is hidden first and then shown again as the record allows, so an empty record can
// simply stop half way. The canvas goes at each refresh, along with a stroke in progress, and is
// made again at the end if the editor is open.
void Photo::refresh(const std::optional<PhotoRecord>& record) {
    if (_destroyed) return;
    _removeCanvas();
    if (_paper) _paper->isVisible = false;
    for (const auto& tape : _tapes) tape->isVisible = false;
    _showButtons(false);
    // The same photo, its file unchanged, keeps its picture (shown or on its way) and the notes
    // shown until its notes are decoded again: pages refresh for every note and photo, and each
    // print would flash blank meanwhile.
    const std::string stamp = record ? fileStamp(record->filename) : std::string();
    // The last condition matters after a failure: a print with neither a picture nor a request
    // under way does not count as the same, so the next refresh tries its file again.
    const bool samePicture = record && _record && *record == *_record && stamp == _pictureStamp &&
                             (_image || _pictureWanted);
    _record = record;
    if (!samePicture) {
        if (_notes) _notes->removeSelf();
        _notes = nullptr;
        _notesWanted = nullptr;
        _image = nullptr;
        _placeholder = nullptr;
        _imageHolder->removeAll();
        // Giving up the token lets go of a decode still running for the former photo, which would
        // otherwise put its picture on this print.
        _pictureWanted = nullptr;
        _pictureStamp = stamp;
    }
    if (!_record) return;

    if (!_notes) {
        _notes = platform::Group::create();
        _notes->name = "notes";
        _applyMask(*_notes);
        _group->insert(_notes);
    }
    for (const auto& tape : _tapes) tape->isVisible = !_tapesGone && !_editing;
    if (_paper) _paper->isVisible = true;
    if (mobile()) _showButtons(!_editing);

    if (samePicture) {
        if (_image && !mobile()) _image->setEffectParam("greyscale", _highlighted ? 0 : 1);
    } else if (isJpegFile(_record->filename)) {
        // An unexposed print stands in until the picture is decoded off the main thread.
        _placeholder = platform::RectNode::create(_width, _height);
        _placeholder->name = "photo-placeholder";
        _placeholder->setFillColour(kPlaceholderColour);
        _applyMask(*_placeholder);
        _imageHolder->insert(_placeholder);
        // The char carries no meaning. Holding the pointer in the member is what marks the request
        // as wanted, and refresh() or destroy() ends it by resetting the member.
        auto wanted = std::make_shared<char>(0);
        _pictureWanted = wanted;
        platform::ImageNode::createInBackground(
            {_record->filename}, platform::Directory::Documents, _width, _height,
            [this](std::vector<std::shared_ptr<platform::ImageNode>> images) {
                _showPicture(images.empty() ? nullptr : images.front());
            },
            wanted);
    } else if (platform::Storage::isFile(_record->filename, platform::Directory::Documents)) {
        platform::log("File error: \"" + _record->filename + "\" is not a JPEG; the print shows without it");
    } else {
        platform::log("File error: \"" + _record->filename + "\" is missing; the print shows without it");
    }
    if (!mobile()) _greyTapes(true);
    refreshNotes();
    // Still in the editor (a photo taken or another deleted meanwhile): the pen goes on, on
    // what it now shows. Before the editor's opening has ended, its end makes the canvas.
    if (_editing && !_scaleTween) _makeCanvas();
}

// Runs when the background decode ends, with null if it failed. The request is cleared before
// anything else, so after a failure refresh() sees neither picture nor request and starts again.
void Photo::_showPicture(const std::shared_ptr<platform::ImageNode>& image) {
    _pictureWanted = nullptr;
    if (_destroyed) return;
    if (_placeholder) _placeholder->removeSelf();
    _placeholder = nullptr;
    // A file that could not be read has said so; the print shows without it.
    if (!image) return;
    _image = image;
    _applyMask(*_image);
    _image->setEffect(Filters::kPhoto);
    // Grey on a desktop until the pointer is over it, as the page has it now.
    if (!mobile()) _image->setEffectParam("greyscale", _highlighted ? 0 : 1);
    _imageHolder->insert(_image);
}

// A photo without notes has its group emptied and hidden at once. Otherwise the images are decoded
// together and swapped in by one callback; a newer call replaces the token, so the older request
// is no longer the wanted one.
void Photo::refreshNotes() {
    if (_destroyed || !_record || !_notes) return;
    auto& app = Vantor::instance();
    const auto notes = app.PhotoAlbum ? app.PhotoAlbum->getNotes(*_record) : std::nullopt;
    if (!notes) {
        _notesWanted = nullptr;
        _notes->removeAll();
        _notes->isVisible = false;
        return;
    }
    // The notes shown stay until the new ones are decoded, so they never flicker away.
    const auto safe = platform::Window::safeArea();
    auto wanted = std::make_shared<char>(0);
    _notesWanted = wanted;
    platform::ImageNode::createInBackground(
        *notes, platform::Directory::Documents, safe.width, safe.height,
        [this](std::vector<std::shared_ptr<platform::ImageNode>> images) {
            _notesWanted = nullptr;
            if (_destroyed || !_notes) return;
            _notes->removeAll();
            _notes->isVisible = true;
            // A missing or unreadable notes image has said so; the others still show.
            for (auto& note : images)
                if (note) _notes->insert(note);
        },
        wanted);
}

// The buttons are first switched on together and then cut down for a popped out print; update()
// does the rest for the state the photo is in. _tapesGone is not reset here, so refresh() and
// closeEditor() leave the tapes of a popped out print hidden.
void Photo::highlight() {
    _highlighted = true;
    if (!mobile()) {
        if (_image) _image->setEffectParam("greyscale", 0);
        _greyTapes(false);
    }
    _showButtons(_record && !_editing);
    if (_poppedOut) {
        for (const char* id : {"delete", "edit", "clear", "popout", "editor-clear", "editor-close"}) _setButton(id, false);
        _setButton("popout-close", true);
        _tapesGone = true;
        for (const auto& tape : _tapes) tape->isVisible = false;
    } else {
        _setButton("popout-close", false);
    }
}

// A mobile device has no hovering pointer, so the print keeps its colours and buttons there and
// just the flag is cleared.
void Photo::unhighlight() {
    if (mobile()) {
        highlight();
        _highlighted = false;
        return;
    }
    _highlighted = false;
    if (_image) _image->setEffectParam("greyscale", 1);
    _greyTapes(true);
    _showButtons(false);
}

// The cursor reports centred coordinates, while the hit tests here take content coordinates. With
// the content centre at (240, 160), a cursor at (-40, 10) becomes (200, 170). Empty without a
// scene manager, a cursor or a position.
std::optional<platform::Point> Photo::_cursor() const {
    auto& app = Vantor::instance();
    Cursor* cursor = app.SceneManager ? Cursor::of(*app.SceneManager) : nullptr;
    auto at = cursor ? cursor->getPosition() : std::nullopt;
    if (!at) return std::nullopt;
    return platform::Point{at->x + platform::Window::contentCentreX(), at->y + platform::Window::contentCentreY()};
}

platform::Point Photo::_centre() const {
    if (auto* parent = _group->parent()) return parent->localToContent(_group->x, _group->y);
    return {_group->x, _group->y};
}

bool Photo::_onVisibleButton(const platform::Point& p) const {
    return isPositionInButtonBounds(p.x, p.y).has_value();
}

// The elapsed time is not used: each call works from the present state of cursor and mouse. The
// order of the button steps matters, since later ones hide what earlier ones have shown.
void Photo::update(int) {
    if (_destroyed) return;
    const auto cursor = _cursor();
    if (!mobile()) {
        for (const auto& b : _buttons) {
            if (cursor && b->isVisible() && b->isPositionInBounds(cursor->x, cursor->y))
                b->highlight();
            else
                b->unhighlight();
        }
    }
    _setButton("editor-close", _editing);
    _setButton("editor-clear", _editing);
    if (_editing)
        for (const char* id : {"delete", "edit", "popout", "clear"}) _setButton(id, false);
    if (_poppedOut) {
        for (const char* id : {"popout-close", "rotate", "scale"}) _setButton(id, true);
        for (const char* id : {"delete", "edit", "clear", "popout"}) _setButton(id, false);
    } else {
        for (const char* id : {"popout-close", "rotate", "scale"}) _setButton(id, false);
    }
    // Comes after the steps above, because they show "editor-clear" whenever the editor is open,
    // with notes or without.
    if (!_hasNotes()) {
        _setButton("clear", false);
        _setButton("editor-clear", false);
    }

    auto& app = Vantor::instance();
    if (_editing && app.Mouse && cursor && SceneManager::inputBlocked()) {
        // Clicks meant for the menu or the title card over the editor draw nothing; a stroke
        // they interrupt is kept as far as it went.
        _finishStroke();
    } else if (_editing && app.Mouse && cursor) {
        const auto state = app.Mouse->getButtonState(Mouse::Button::Primary);
        if (state == Mouse::ButtonState::JustPressed && !_onVisibleButton(*cursor)) {
            _startStroke();
            _draw(*cursor);
        } else if (app.Mouse->isButtonPressed(Mouse::Button::Primary)) {
            _draw(*cursor);
        } else {
            _finishStroke();
        }
    }

    // The cursor is taken into the parent's coordinates, where the group's own x and y live. The
    // offsets, angles and distances used below were recorded by grab().
    if (_grabbed && cursor && _group->parent()) {
        _group->alpha = kGrabbedAlpha;
        const platform::Point p = _group->parent()->contentToLocal(cursor->x, cursor->y);
        const float dx = p.x - _group->x, dy = p.y - _group->y;
        if (_mode == GrabMode::Moving) {
            _group->x = p.x + _grabOffsetX;
            _group->y = p.y + _grabOffsetY;
        } else if (_mode == GrabMode::Turning) {
            _group->rotation = _turnStart + degreesOf(dx, dy);
        } else if (_mode == GrabMode::Resizing) {
            // Counts from the distance at the moment of grabbing, so the size does not jump: an
            // unmoved pointer adds 0, and one farther out by kResizeDistance adds 1. One value
            // goes to both axes, so resizing makes the scales equal.
            const float scale = _resizeScale + (std::hypot(dx, dy) - _resizeDistance) / kResizeDistance;
            _group->xScale = _group->yScale = std::clamp(scale, kMinPrintScale, kMaxPrintScale);
        }
    } else {
        _group->alpha = 1;
    }
}

// Without a canvas, as during the tween that opens the editor, a press starts nothing.
void Photo::_startStroke() {
    if (!_canvas) return;
    _stroke = platform::LineNode::create({});
    _stroke->strokeWidth = kPenWidth;
    _stroke->strokeColour = {1, 0, 0, 1};
    _canvas->insert(_stroke);
    auto& app = Vantor::instance();
    if (app.SceneManager && Cursor::of(*app.SceneManager)) Cursor::of(*app.SceneManager)->setState("pencil");
}

void Photo::_draw(const platform::Point& contentPoint) {
    if (!_canvas) return;
    // Catches a press that has no stroke yet: one that began on a button and slid off it, or one
    // held down while refresh() replaced the canvas.
    if (!_stroke && !_onVisibleButton(contentPoint)) _startStroke();
    if (!_stroke) return;
    const platform::Point p = _canvas->contentToLocal(contentPoint.x, contentPoint.y);
    const auto& points = _stroke->points();
    // A pointer held still would otherwise add a segment of no length at each update.
    if (!points.empty() && points.back().x == p.x && points.back().y == p.y) return;
    if (points.empty()) {
        // A tap leaves a dot; a drag adds one segment a frame, nothing drawn before is redone.
        auto dot = platform::CircleNode::create(kPenRadius);
        dot->setFillColour({1, 0, 0, 1});
        dot->x = p.x;
        dot->y = p.y;
        _canvas->insert(dot);
    }
    _stroke->append(p);
}

// Called at each update with the mouse button up, so it must cost little when there is no stroke.
// What is saved is the whole canvas, not just the last line. The stroke is let go first, since a
// refresh() during the save would take the canvas it lies on. The cursor is put back only from
// "pencil", leaving a state set by others alone.
void Photo::_finishStroke() {
    auto& app = Vantor::instance();
    if (_stroke) {
        _stroke = nullptr;
        if (_record && app.PhotoAlbum) app.PhotoAlbum->saveNotes(*_record, _canvas);
    }
    if (app.SceneManager && Cursor::of(*app.SceneManager) && Cursor::of(*app.SceneManager)->getState() == "pencil")
        Cursor::of(*app.SceneManager)->setState("default");
}

// The cover gives the group the full size of the print before anything is drawn on it; at an
// opacity of 0.01 it hardly shows. A canvas already there is replaced, strokes included.
void Photo::_makeCanvas() {
    _removeCanvas();
    _canvas = platform::Group::create();
    _canvas->name = "canvas";
    auto cover = platform::RectNode::create(_width, _height);
    cover->setFillColour({1, 1, 1, 1});
    cover->alpha = 0.01f;
    _canvas->insert(cover);
    _applyMask(*_canvas);
    _group->insert(_canvas);
}

// The stroke lies on the canvas and must go with it, or later points would be added to a line no
// longer on the print.
void Photo::_removeCanvas() {
    _stroke = nullptr;
    if (_canvas) _canvas->removeSelf();
    _canvas = nullptr;
}

// Takes over from a tween still running. A nonzero _scaleTween means the print is on its way,
// which refresh() reads to decide who makes the canvas, so it is zeroed before onComplete runs.
void Photo::_animateTo(float x, float y, float scale, std::function<void()> onComplete) {
    if (_scaleTween) platform::Tween::cancel(_scaleTween);
    _scaleTween = platform::Tween::to(_group, {.x = x, .y = y, .xScale = scale, .yScale = scale}, kEditorTime, 0,
                                      platform::Easing::Linear, [this, onComplete = std::move(onComplete)] {
                                          _scaleTween = 0;
                                          if (onComplete) onComplete();
                                      });
}

void Photo::openInEditor() {
    if (_editing || _destroyed) return;
    _editing = true;
    if (_scaleTween) platform::Tween::cancel(_scaleTween);
    _scaleTween = 0;
    _buttonGroup->toFront();
    for (const auto& tape : _tapes) tape->isVisible = false;
    _group->toFront();
    // The canvas is made when the print has arrived, so nothing can be drawn on the way. The test
    // for _editing keeps a closed editor from getting one.
    _animateTo(0, 0, 1, [this] {
        if (!_canvas && _editing) _makeCanvas();
    });
}

void Photo::closeEditor() {
    if (!_editing || _destroyed) return;
    for (const auto& tape : _tapes) tape->isVisible = !_tapesGone && _record.has_value();
    // Cleared before the last stroke is saved, so that a refresh() set off by the save does not
    // build a canvas for a closing editor.
    _editing = false;
    _finishStroke();
    if (_scaleTween) platform::Tween::cancel(_scaleTween);
    // Does not go through _animateTo(), which sets one scale for both axes: the home scales may
    // differ, say 0.18 and 0.2.
    _scaleTween = platform::Tween::to(_group, {.x = _homeX, .y = _homeY, .xScale = _homeScaleX, .yScale = _homeScaleY},
                                      kEditorTime, 0, platform::Easing::Linear, [this] { _scaleTween = 0; });
}

// Decides once, at the press, what the drag will do; update() then carries it out until letGo().
// The visible turning and resizing handles are tested before the other buttons, because the
// general button test would match them too. A second grab, or one on a print without a parent, is
// ignored.
void Photo::grab(float x, float y) {
    if (_grabbed || !_group->parent()) return;
    _grabbed = true;
    // Measured from the cursor's point, as the moves that follow are: the pointer's own point
    // differs from it by the cursor's offset, and the print would jump by that much.
    if (const auto cursor = _cursor()) {
        x = cursor->x;
        y = cursor->y;
    }
    const platform::Point p = _group->parent()->contentToLocal(x, y);
    const float dx = p.x - _group->x, dy = p.y - _group->y;
    PhotoButton* rotate = button("rotate");
    PhotoButton* scale = button("scale");
    if (rotate && rotate->isVisible() && rotate->isPositionInBounds(x, y)) {
        rotate->unhighlight();
        _mode = GrabMode::Turning;
        // Keeps the difference between the print's rotation and the pointer's direction. A print
        // at 10 degrees grabbed at 30 stores -20; when the pointer reaches 75, update() sets 55,
        // the same 45 degrees further.
        _turnStart = _group->rotation - degreesOf(dx, dy);
    } else if (scale && scale->isVisible() && scale->isPositionInBounds(x, y)) {
        scale->unhighlight();
        _mode = GrabMode::Resizing;
        _resizeDistance = std::hypot(dx, dy);
        _resizeScale = _group->xScale;
    } else if (isPositionInButtonBounds(x, y)) {
        _mode = GrabMode::None;  // the button's own input handles it
    } else {
        _mode = GrabMode::Moving;
    }
    // A print at x 100 grabbed at 130 stores -30, so a pointer at 150 puts it at 120 and the
    // grabbed point stays under the cursor.
    _grabOffsetX = _group->x - p.x;
    _grabOffsetY = _group->y - p.y;
}

// The see-through look of a grabbed print ends at the next update(), which sets the opacity back
// to 1.
void Photo::letGo() {
    _grabbed = false;
    _mode = GrabMode::None;
    _grabOffsetX = _grabOffsetY = 0;
    for (const char* id : {"scale", "rotate", "popout-close"})
        if (PhotoButton* b = button(id)) b->unhighlight();
}

void Photo::clearNotes(bool quiet) {
    auto& app = Vantor::instance();
    if (!_record) return;
    // A copy, because the calls below can lead to a refresh that replaces _record.
    const PhotoRecord record = *_record;
    if (app.PhotoAlbum) app.PhotoAlbum->clearNotes(record, quiet);
    if (_editing && !_destroyed) {
        // The page's refresh took the canvas; the editor goes on with a clean one.
        if (_poppedOut) refresh(record);
        _makeCanvas();
    }
}

// An unturned print is tested against its bounds on screen. A turned one needs the point turned
// back about the centre first, as an upright box around it would take in empty corners. At 90
// degrees the offset (0, 100) becomes (100, 0): with half sizes of 150 by 90 that is inside,
// though unturned it would be out.
bool Photo::isPositionInBounds(float x, float y) const {
    if (_destroyed || !_group->isVisible || !_group->parent()) return false;
    const float turn = std::fmod(_group->rotation, 360.0f);
    if (turn == 0) {
        const auto b = _group->contentBounds();
        return x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
    }
    const platform::Point p = _group->parent()->contentToLocal(x, y);
    const float dx = p.x - _group->x, dy = p.y - _group->y;
    const double a = -_group->rotation * 3.14159265358979323846 / 180.0;
    const float rx = static_cast<float>(dx * std::cos(a) - dy * std::sin(a));
    const float ry = static_cast<float>(dx * std::sin(a) + dy * std::cos(a));
    return std::abs(rx) <= _width * _group->xScale / 2 && std::abs(ry) <= _height * _group->yScale / 2;
}

// Hidden buttons do not count. Where visible ones overlap, the earlier entry in kButtons wins.
std::optional<std::string> Photo::isPositionInButtonBounds(float x, float y) const {
    for (const auto& b : _buttons)
        if (b->isVisible() && b->isPositionInBounds(x, y)) return b->getID();
    return std::nullopt;
}

// "rotate" and "scale" have no branch, since they work by dragging through grab() and update().
// The record is copied because the actions can change or empty the photo's own.
void Photo::_buttonReleased(const std::string& id) {
    if (!_record) return;
    auto& app = Vantor::instance();
    const PhotoRecord record = *_record;
    if (id == "delete") {
        // The notes go while the record still names a photo that exists; the photo itself is
        // deleted after them.
        clearNotes(true);
        if (app.Camera) app.Camera->deletePhoto(record);
    } else if (id == "edit") {
        openInEditor();
    } else if (id == "popout") {
        if (app.PhotoAlbum) app.PhotoAlbum->popoutPhoto(record);
    } else if (id == "clear" || id == "editor-clear") {
        clearNotes();
    } else if (id == "editor-close") {
        closeEditor();
    } else if (id == "popout-close") {
        if (app.PhotoAlbum) app.PhotoAlbum->popinPhoto(this);  // this photo goes: nothing after
    }
}

void Photo::toFront() {
    if (_group) _group->toFront();
}

// The flag is set first, so that callbacks and button input arriving during the teardown turn
// back. The tween must be cancelled because its end callback holds a pointer to this photo.
void Photo::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    // Pictures still being decoded for it are let go.
    _pictureWanted = nullptr;
    _notesWanted = nullptr;
    if (_scaleTween) platform::Tween::cancel(_scaleTween);
    _scaleTween = 0;
    for (auto& b : _buttons) b->destroy();
    if (_group) _group->removeSelf();
}

// The pointers are borrowed: the album owns the prints, and one it drops leaves its pointer
// dangling. Prints of another type are left out.
std::vector<Photo*> Photo::printsOf(const PhotoAlbum& album) {
    std::vector<Photo*> prints;
    for (const auto& print : album.prints())
        if (auto* photo = dynamic_cast<Photo*>(print.get())) prints.push_back(photo);
    return prints;
}

}  // namespace vantor
