#pragma once
// Forty bars in an outline; the value (0 to about 1) shows as the bars up to value x 40 lit.
// Holding the button over it sets the value from the pointer every frame; a drag that began on
// it goes on setting it after the pointer leaves it.

#include <memory>
#include <vector>

#include "platform/display/Shapes.h"
#include "vantor/frontend/Widget.h"

namespace vantor {

class Slider : public Widget {
public:
    static constexpr int kBars = 40;
    static constexpr float kOffAlpha = 0.01f;

    explicit Slider(WidgetParams params);

    void setValue(double value, bool onLoad = false);
    [[nodiscard]] double getValue() const { return _value; }
    // How many bars are lit now.
    [[nodiscard]] int litBars() const;
    // The value a hold at x (centred coordinates) gives.
    [[nodiscard]] double valueAt(float x) const;

    void onHold(WidgetAt at) override;
    // Dragged past an end (or off it up or down), the value stays at the nearest end's value.
    [[nodiscard]] bool keepsThePointer() const override { return true; }
    void onHoldOutside(WidgetAt at) override;

private:
    double _value = 0.5;
    float _width = 100, _barWidth = 1.5f;
    std::vector<std::shared_ptr<platform::RectNode>> _bars;
    std::vector<std::shared_ptr<platform::Group>> _barGroups;
};

}  // namespace vantor
