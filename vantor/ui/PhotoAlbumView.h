#pragma once
// The album's page on screen: a sheet of paper holding the photos, newest first, two by two (one
// a page on a wide screen), sliding up from below the screen to open. Each slot is a Photo that
// shows whatever the page puts there; only the shown page's pictures are loaded.

#include <memory>
#include <vector>

#include "platform/core/Timer.h"
#include "platform/display/Node.h"
#include "platform/display/Shapes.h"
#include "vantor/core/EventBus.h"
#include "vantor/ui/Photo.h"
#include "vantor/ui/VisibleArea.h"

namespace vantor {

class PhotoAlbumView : public AlbumPage {
public:
    static constexpr double kSlideTime = 100;
    static constexpr float kClosedAlpha = 0.01f;

    explicit PhotoAlbumView(const std::shared_ptr<platform::Group>& parent);
    // The page the application made for the album, or null before there is one.
    [[nodiscard]] static PhotoAlbumView* of(const PhotoAlbum& album) {
        return dynamic_cast<PhotoAlbumView*>(album.getView());
    }
    ~PhotoAlbumView() override;
    PhotoAlbumView(const PhotoAlbumView&) = delete;
    PhotoAlbumView& operator=(const PhotoAlbumView&) = delete;

    void postInit() override { refresh(); }
    void refresh() override;
    void nextPage();
    void previousPage();
    void open() override;
    void close() override;
    void toggle() override;
    [[nodiscard]] bool isOpen() const override { return _open; }
    [[nodiscard]] int countPages() const override { return _pageCount; }
    [[nodiscard]] int getPage() const { return _page; }
    [[nodiscard]] int photosPerPage() const { return _columns * _rows; }
    void update(int dt) override;
    void hide() override;
    void show() override;
    // Centred coordinates.
    [[nodiscard]] bool positionInBounds(float x, float y) const override;
    void toFront();
    void destroy() override;

    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }
    [[nodiscard]] const std::vector<std::unique_ptr<Photo>>& slots() const { return _slots; }
    // The slot in the editor, or null.
    [[nodiscard]] Photo* editing() const;

private:
    // Makes the page and its slots for the window as it is now.
    void _build();
    void _fill();
    void _animate(float y, float alpha);

    std::shared_ptr<platform::Group> _group;
    std::shared_ptr<platform::RectNode> _background;
    std::vector<std::unique_ptr<Photo>> _slots;
    int _columns = 2, _rows = 2;
    int _page = 1, _pageCount = 1;
    float _openY = 0, _closedY = 0;
    bool _open = false;
    bool _stale = true;  // the slots show an older state of the album (it was closed)
    platform::TweenId _tween = 0;
    VisibleArea _area;
    bool _destroyed = false;
};

}  // namespace vantor
