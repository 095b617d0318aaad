/*
 * Lays the album's photos out in pages and moves the page on and off the screen. _build makes the
 * slots, refresh works out the page count and keeps the page number in range, and _fill hands the
 * slots their photo indices, which happens only while the album is open. Sliding, hiding and
 * showing share one tween handle, and each cancels a slide still running. The update pass matches
 * the slots against the cursor and, while one is in the editor, updates only that one.
 */
#include "vantor/ui/PhotoAlbumView.h"

#include "platform/core/Window.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Camera.h"
#include "vantor/lib/Device.h"
#include "vantor/ui/Cursor.h"

namespace vantor {

PhotoAlbumView::PhotoAlbumView(const std::shared_ptr<platform::Group>& parent) {
    _group = platform::Group::create();
    _group->name = "photoAlbum";
    _build();
    _openY = 0;
    _closedY = platform::Window::contentHeight();
    _group->y = _closedY;
    _group->alpha = kClosedAlpha;
    if (parent) parent->insert(_group);
    // Runs whether the page is open or not: while it is closed, a page button moves the page
    // number without loading pictures, and the next open fills that page.
    EventBus::addListener("hud", this, [this](Event& e) {
        if (e.phase != "buttonPressed") return false;
        if (e.text("button") == "nextPage") nextPage();
        if (e.text("button") == "previousPage") previousPage();
        return false;
    });
}

// Can run again on a live page, so the old slots and background leave the group first. The new
// slots have no photos until _fill runs, which is why open refreshes afterwards.
void PhotoAlbumView::_build() {
    for (auto& slot : _slots) slot->destroy();
    _slots.clear();
    if (_background) _background->removeSelf();
    _area.take();

    const float width = platform::Window::visibleContentWidth() * 0.7f;
    const float height = platform::Window::visibleContentHeight() * 0.7f;
    _background = platform::RectNode::create(width, height, 10);
    _background->fill = platform::Paint::image("vantor/images/photoAlbum/paper_back_2.png");
    _background->strokeWidth = 1;
    _background->strokeColour = {0.25f, 0.25f, 0.25f, 1};
    _group->insert(0, _background);

    _columns = _rows = 2;
    // Content of 1920 by 1080 is wider than 1.5 * 1080 = 1620, so a page holds one photo; 1024 by
    // 768 stays under 1152 and holds four.
    if (platform::Window::contentWidth() > 1.5f * platform::Window::contentHeight()) _columns = _rows = 1;
    const float cellWidth = width / static_cast<float>(_columns), cellHeight = height / static_cast<float>(_rows);
    int slot = 1;
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column, ++slot) {
            // Offsets run from the group's origin to the cell's centre: on a sheet 800 wide with
            // two columns, cells are 400 wide, the centres lie at -200 and 200, and photos 380
            // wide leave a gap of 20.
            const float x = _columns == 1 ? 0 : (column == 0 ? -cellWidth / 2 : cellWidth / 2);
            const float y = _rows == 1 ? 0 : (row == 0 ? -cellHeight / 2 : cellHeight / 2);
            // Under a photo in the editor, the other slots take no presses.
            _slots.push_back(std::make_unique<Photo>(_group, 0.95f * cellWidth, 0.95f * cellHeight, x, y, slot,
                                                     [this, slot] {
                                                         Photo* editor = editing();
                                                         return !editor || editor->slot() == slot;
                                                     }));
        }
    _stale = true;
}

PhotoAlbumView::~PhotoAlbumView() {
    destroy();
}

Photo* PhotoAlbumView::editing() const {
    for (const auto& slot : _slots)
        if (slot->beingEdited()) return slot.get();
    return nullptr;
}

void PhotoAlbumView::refresh() {
    auto& app = Vantor::instance();
    const int photos = app.Camera ? app.Camera->countPhotos() : 0;
    const int perPage = photosPerPage();
    // Rounds up: 9 photos at 4 a page give (9 + 3) / 4 = 3 pages. An empty album still counts one
    // page, which keeps the range of the clamp below valid.
    _pageCount = std::max(1, (photos + perPage - 1) / perPage);
    _page = std::clamp(_page, 1, _pageCount);
    // A closed album loads no pictures: every photo taken would decode a page of them.
    if (_open)
        _fill();
    else
        _stale = true;
}

void PhotoAlbumView::_fill() {
    _stale = false;
    auto& app = Vantor::instance();
    const long long photos = app.Camera ? app.Camera->countPhotos() : 0;
    const int perPage = photosPerPage();
    for (int k = 1; k <= static_cast<int>(_slots.size()); ++k) {
        // Counts down from the highest index: with 10 photos, 4 a page and page 3, the slots get
        // 2, 1, 0 and -1, and the last two are emptied because indices start at 1.
        const long long index = photos - static_cast<long long>(_page - 1) * perPage - (k - 1);
        _slots[static_cast<std::size_t>(k - 1)]->refresh(index >= 1 ? std::optional<long long>(index) : std::nullopt);
    }
}

void PhotoAlbumView::nextPage() {
    _page = _page >= _pageCount ? 1 : _page + 1;
    refresh();
}

void PhotoAlbumView::previousPage() {
    _page = _page <= 1 ? _pageCount : _page - 1;
    refresh();
}

void PhotoAlbumView::_animate(float y, float alpha) {
    // A slide still running would keep pulling the group towards its old target; the new one
    // starts from wherever the group stands.
    if (_tween) platform::Tween::cancel(_tween);
    _tween = platform::Tween::to(_group, {.y = y, .alpha = alpha}, kSlideTime, 0, platform::Easing::Linear,
                                 [this] { _tween = 0; });
}

void PhotoAlbumView::open() {
    auto& app = Vantor::instance();
    if (_open || !app.Camera || app.Camera->countPhotos() == 0) return;
    // Built for the window as it was: a resized or full-screen window gets a page and photos
    // of its own size (photos are made at the size of the screen they cover in the editor).
    if (_area.changed()) _build();
    // Must be set before refresh, which otherwise leaves the slots unfilled.
    _open = true;
    refresh();
    _animate(_openY, 1);
    toFront();
}

void PhotoAlbumView::close() {
    if (!_open) return;
    for (const auto& slot : _slots) slot->closeEditor();
    _open = false;
    _animate(_closedY, kClosedAlpha);
}

void PhotoAlbumView::toggle() {
    _open ? close() : open();
}

void PhotoAlbumView::update(int dt) {
    auto& app = Vantor::instance();
    Cursor* cursor = app.SceneManager ? Cursor::of(*app.SceneManager) : nullptr;
    const auto at = cursor ? cursor->getPosition() : std::nullopt;
    const bool isMobile = app.Device && app.Device->isMobile();
    Photo* editor = editing();
    for (const auto& slot : _slots) {
        const bool over = at && slot->isPositionInBounds(at->x + platform::Window::contentCentreX(),
                                                         at->y + platform::Window::contentCentreY());
        // A grabbed photo stays active even when a fast drag leaves the cursor outside it.
        if (isMobile || over || slot->isGrabbed()) {
            slot->highlight();
            if (!editor || editor == slot.get()) slot->update(dt);
        } else {
            slot->unhighlight();
        }
    }
}

// Leaves _open as it is, so that show can tell which position to restore.
void PhotoAlbumView::hide() {
    if (_tween) platform::Tween::cancel(_tween);
    _tween = 0;
    _group->alpha = kClosedAlpha;
    _group->y = _openY;
}

void PhotoAlbumView::show() {
    if (_tween) platform::Tween::cancel(_tween);
    _tween = 0;
    _group->alpha = 1;
    _group->y = _open ? _openY : _closedY;
}

bool PhotoAlbumView::positionInBounds(float x, float y) const {
    if (editing()) return true;  // the editor covers the screen
    const auto b = _group->contentBounds();
    const float cx = x + platform::Window::contentCentreX(), cy = y + platform::Window::contentCentreY();
    return cx >= b.xMin && cx <= b.xMax && cy >= b.yMin && cy <= b.yMax;
}

void PhotoAlbumView::toFront() {
    if (_group) _group->toFront();
}

void PhotoAlbumView::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    // The listener holds a pointer to this page, so it must go before the page does.
    EventBus::removeAll(this);
    if (_tween) platform::Tween::cancel(_tween);
    _tween = 0;
    for (auto& slot : _slots) slot->destroy();
    if (_group) _group->removeSelf();
}

}  // namespace vantor
