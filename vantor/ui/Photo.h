#pragma once
// One photo as a taped print on paper with its row of buttons, and the notes editor in which the
// player draws red pen marks on it. A photo is built at the full size of the visible screen and
// scaled down to its place, so the editor scales it back to 1 and everything inside (buttons,
// tapes, notes) scales with it. The album page has one per slot; every print popped out of the
// album is one of its own, lying over the scene, to be moved, turned and resized.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Timer.h"
#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "platform/display/Shapes.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/game/PhotoRecord.h"
#include "vantor/ui/PhotoButton.h"

namespace vantor {

class Photo : public AlbumPrint {
public:
    static constexpr double kEditorTime = 100;
    static constexpr float kMinPrintScale = 0.25f, kMaxPrintScale = 0.85f;
    static constexpr float kResizeDistance = 200;
    static constexpr float kGrabbedAlpha = 0.5f;
    static constexpr float kPenRadius = 1, kPenWidth = 2;

    enum class GrabMode { None, Moving, Turning, Resizing };

    // A photo of `width` by `height` at (x, y) in `parent`; `slot` numbers album slots from 1.
    // `acceptsInput` (for slots) tells whether the page lets this photo take presses now.
    Photo(const std::shared_ptr<platform::Group>& parent, float width, float height, float x, float y,
          std::optional<int> slot = std::nullopt, std::function<bool()> acceptsInput = {});
    ~Photo() override;
    // The prints popped out of the album, in its order.
    [[nodiscard]] static std::vector<Photo*> printsOf(const PhotoAlbum& album);
    Photo(const Photo&) = delete;
    Photo& operator=(const Photo&) = delete;

    // Shows the camera's photo at that index (from 1), the record itself, or nothing.
    void refresh(std::optional<long long> index);
    void refresh(const std::optional<PhotoRecord>& record) override;
    // Shows the album's notes of the record shown as they stand now; the photo stays as it is.
    void refreshNotes() override;
    void update(int dt) override;

    void highlight() override;
    void unhighlight() override;
    [[nodiscard]] bool isHighlighted() const { return _highlighted; }
    void openInEditor();
    void closeEditor();
    [[nodiscard]] bool beingEdited() const { return _editing; }
    void popout() override { _poppedOut = true; }
    [[nodiscard]] bool poppedOut() const { return _poppedOut; }
    // Content coordinates.
    void grab(float x, float y) override;
    void letGo() override;
    [[nodiscard]] bool isGrabbed() const override { return _grabbed; }
    [[nodiscard]] GrabMode grabMode() const { return _mode; }
    // The album's clearNotes for the record shown, then a new empty canvas when in the editor.
    void clearNotes(bool quiet = false);
    // Content coordinates.
    [[nodiscard]] bool isPositionInBounds(float x, float y) const override;
    // The first visible button holding the point (content coordinates).
    [[nodiscard]] std::optional<std::string> isPositionInButtonBounds(float x, float y) const;
    void toFront();
    void destroy() override;

    [[nodiscard]] const std::optional<PhotoRecord>& record() const override { return _record; }
    // The photo's outline at a screen of `width` by `height` content units: the album's mask
    // picture stretched over that screen as a photo covers it, kept in the documents directory.
    [[nodiscard]] static std::string maskFilename(float width, float height);
    [[nodiscard]] const std::shared_ptr<platform::Mask>& mask() const { return _mask; }
    [[nodiscard]] std::optional<int> slot() const { return _slot; }
    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }
    [[nodiscard]] PhotoButton* button(const std::string& id) const;
    [[nodiscard]] const std::vector<std::unique_ptr<PhotoButton>>& buttons() const { return _buttons; }
    [[nodiscard]] const std::shared_ptr<platform::Group>& canvas() const { return _canvas; }
    [[nodiscard]] const std::shared_ptr<platform::Group>& notesGroup() const { return _notes; }
    // The picture, once decoded (a placeholder print stands in until then).
    [[nodiscard]] const std::shared_ptr<platform::ImageNode>& image() const { return _image; }
    [[nodiscard]] bool pictureLoading() const { return _pictureWanted != nullptr; }
    [[nodiscard]] const std::shared_ptr<platform::RectNode>& placeholder() const { return _placeholder; }
    // Points of the stroke being drawn, in canvas coordinates.
    [[nodiscard]] std::size_t strokePoints() const { return _stroke ? _stroke->points().size() : 0; }

private:
    void _buttonReleased(const std::string& id);
    void _showButtons(bool shown);
    void _setButton(const std::string& id, bool shown);
    void _greyTapes(bool grey);
    void _makeCanvas();
    void _removeCanvas();
    void _draw(const platform::Point& contentPoint);
    void _startStroke();
    void _finishStroke();
    [[nodiscard]] bool _onVisibleButton(const platform::Point& contentPoint) const;
    [[nodiscard]] std::optional<platform::Point> _cursor() const;  // content coordinates
    [[nodiscard]] platform::Point _centre() const;                 // content coordinates
    [[nodiscard]] bool _hasNotes() const;
    [[nodiscard]] bool _underOpenAlbum() const;
    void _applyMask(platform::Node& node);
    void _animateTo(float x, float y, float scale, std::function<void()> onComplete = {});
    void _showPicture(const std::shared_ptr<platform::ImageNode>& image);

    std::shared_ptr<platform::Group> _group;
    std::shared_ptr<platform::ImageNode> _paper;
    std::shared_ptr<platform::Group> _imageHolder;
    // Null until its picture is decoded; the placeholder stands in meanwhile.
    std::shared_ptr<platform::ImageNode> _image;
    std::shared_ptr<platform::RectNode> _placeholder;
    // Decodes the photo waits for: a new refresh or the photo's end lets them go unseen.
    std::shared_ptr<char> _pictureWanted, _notesWanted;
    std::string _pictureStamp;
    std::vector<std::shared_ptr<platform::ImageNode>> _tapes;
    std::shared_ptr<platform::Group> _buttonGroup;
    std::vector<std::unique_ptr<PhotoButton>> _buttons;
    std::shared_ptr<platform::Group> _notes;
    std::shared_ptr<platform::Group> _canvas;
    std::shared_ptr<platform::LineNode> _stroke;
    std::shared_ptr<platform::Mask> _mask;  // loaded when the photo first shows a record
    bool _maskCoversScreen = false;          // the screen-sized outline, not the stretched picture
    float _maskMirrorX = 1, _maskMirrorY = 1;
    float _width = 0, _height = 0;  // the visible screen: the photo at scale 1
    float _homeX = 0, _homeY = 0, _homeScaleX = 1, _homeScaleY = 1;
    std::optional<int> _slot;
    std::optional<PhotoRecord> _record;
    std::function<bool()> _acceptsInput;
    bool _highlighted = false, _editing = false, _poppedOut = false, _grabbed = false;
    GrabMode _mode = GrabMode::None;
    float _grabOffsetX = 0, _grabOffsetY = 0;
    float _turnStart = 0, _resizeDistance = 0, _resizeScale = 1;
    bool _tapesGone = false;
    platform::TweenId _scaleTween = 0;
    bool _destroyed = false;
};

}  // namespace vantor
