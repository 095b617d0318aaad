#pragma once
// One of a photo's small buttons: an image of "vantor/images/photoAlbum/ui/", drawn at 0.75 of
// its natural size in its own group, placed from the photo's edges. Yellow while pressed or
// highlighted. It hears "mousePrimary" itself: while it is visible and the photo takes input, a
// press or release on it (or while it is highlighted) calls its functions with its id.

#include <functional>
#include <memory>
#include <string>

#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "vantor/core/EventBus.h"

namespace vantor {

class PhotoButton {
public:
    static constexpr float kScale = 0.75f;
    static constexpr float kEdgeX = 50, kEdgeY = 35;
    using Callback = std::function<void(const std::string& id)>;

    // `place` holds "top" or "bottom" and "left" or "right"; the inset is in natural widths and
    // heights. `acceptsInput` tells whether the owning photo takes presses now.
    PhotoButton(const std::shared_ptr<platform::Group>& parent, std::string id, const std::string& image,
                std::string place, float insetX, float insetY, Callback onPress, Callback onRelease,
                std::function<bool()> acceptsInput);
    ~PhotoButton();
    PhotoButton(const PhotoButton&) = delete;
    PhotoButton& operator=(const PhotoButton&) = delete;

    [[nodiscard]] const std::string& getID() const { return _id; }
    void hide();
    void show();
    [[nodiscard]] bool isVisible() const;
    // Places the button inside a photo of width by height (its own unscaled coordinates).
    void moveToPosition(float photoWidth, float photoHeight);
    void press();
    void release();
    [[nodiscard]] bool isPressed() const { return _pressed; }
    void highlight();
    void unhighlight();
    [[nodiscard]] bool isHighlighted() const { return _highlighted; }
    // Content coordinates.
    [[nodiscard]] bool isPositionInBounds(float x, float y) const;
    void toFront();
    void destroy();

    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }

private:
    bool _input(const Event& event);
    void _tint();

    std::string _id;
    std::string _place;
    std::shared_ptr<platform::Group> _group;
    std::shared_ptr<platform::ImageNode> _image;
    float _width = 0, _height = 0;  // as drawn
    float _offsetX = 0, _offsetY = 0;
    Callback _onPress, _onRelease;
    std::function<bool()> _acceptsInput;
    bool _pressed = false;
    bool _highlighted = false;
    bool _destroyed = false;
};

}  // namespace vantor
