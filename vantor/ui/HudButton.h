#pragma once
// One button of the HUD: a default and an "over" image in a group of its own, placed along an
// edge of the safe screen area. The "over" image shows while the button is pressed.

#include <memory>
#include <string>

#include "platform/display/Image.h"
#include "platform/display/Node.h"

namespace vantor {

class HudButton {
public:
    enum class Place { top_left, top_right, bottom_left, bottom_right, centre_left, centre_right };

    static constexpr const char* kImageFolder = "vantor/images/hud/button-";
    static constexpr const char* kPressSound = "hud-pressButton";
    static constexpr double kPressVolume = 0.5;

    // `imageName` empty means the id. The images are taken at their natural size, then the
    // whole button is scaled by `scale`; `offset` moves it inward from the edges of its place.
    HudButton(std::string id, std::string imageName, Place place,
              const std::shared_ptr<platform::Group>& parent, float scale, platform::Point offset = {},
              bool startHidden = false);
    ~HudButton();
    HudButton(const HudButton&) = delete;
    HudButton& operator=(const HudButton&) = delete;

    [[nodiscard]] const std::string& getID() const { return _id; }
    [[nodiscard]] const std::string& getImageName() const { return _imageName; }
    [[nodiscard]] Place getPlace() const { return _place; }

    void hide();
    void show();
    [[nodiscard]] bool isVisible() const;

    // Puts the button at its place from the current safe area.
    void moveToPosition();

    // Shows the "over" image.
    void press();
    // When pressed: the default image again and the click sound (not for "camera", whose
    // press is heard as the shutter). Nothing when not pressed.
    void release();
    // Back to the default image without a sound: a press that ended elsewhere.
    void cancelPress();
    [[nodiscard]] bool isPressed() const { return _pressed; }

    // Content coordinates; true inside the button's scaled image, shown or not.
    [[nodiscard]] bool isPositionInBounds(float x, float y) const;

    void toFront();
    void destroy();

    // Size after scaling.
    [[nodiscard]] float width() const { return _width * _scale; }
    [[nodiscard]] float height() const { return _height * _scale; }
    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }
    [[nodiscard]] const std::shared_ptr<platform::ImageNode>& defaultImage() const { return _default; }
    [[nodiscard]] const std::shared_ptr<platform::ImageNode>& overImage() const { return _over; }

    [[nodiscard]] static bool isTopPlace(Place place);
    [[nodiscard]] static bool isBottomPlace(Place place);
    [[nodiscard]] static bool isLeftPlace(Place place);
    [[nodiscard]] static bool isRightPlace(Place place);

private:
    void _showOver(bool over);

    std::string _id;
    std::string _imageName;
    Place _place;
    float _scale;
    platform::Point _offset;
    float _width = 0, _height = 0;  // natural size of the default image
    std::shared_ptr<platform::Group> _group;
    std::shared_ptr<platform::ImageNode> _default;
    std::shared_ptr<platform::ImageNode> _over;
    bool _pressed = false;
    bool _destroyed = false;
};

}  // namespace vantor
