/*
 * Converts the pointer's position into a value and shows it by switching prebuilt bars between
 * full and almost no opacity. Both hold handlers go through valueAt() to setValue(), which
 * repaints the bars, stores the value and reports it. The constructor builds all the bars before
 * its first setValue(), which indexes them without a check.
 */
#include "vantor/frontend/widgets/Slider.h"

#include <algorithm>

#include "platform/display/Node.h"

namespace vantor {

Slider::Slider(WidgetParams params) : Widget(std::move(params)) {
    _width = number("width", 100);
    const float h = number("height", 15);
    // Leaves a gap of 1 after each bar: a width of 100 gives 100 / 40 - 1 = 1.5 per bar, a step of
    // 2.5.
    _barWidth = _width / kBars - 1;
    auto group = platform::Group::create();
    group->name = "slider-" + getID();
    for (int layer = 0; layer < 2; ++layer) {
        auto rect = platform::RectNode::create(_width + 1, h);
        rect->fill = platform::Paint::none();
        rect->strokeWidth = 0.5f;
        rect->strokeColour = layer == 0 ? platform::Colour{0, 0, 0, 1} : platform::Colour{1, 1, 1, 1};
        rect->x = rect->y = layer == 0 ? 0.5f : 0;
        group->insert(rect);
    }
    for (int i = 1; i <= kBars; ++i) {
        // Centres the row on the group's origin: at width 100 the first bar is at 2.5 - 50 - 0.75
        // - 0.5 = -48.75 and the last at 48.75.
        const float x = static_cast<float>(i) * (_barWidth + 1) - _width / 2 - _barWidth / 2 - 0.5f;
        auto bar = platform::Group::create();
        auto shadow = platform::RectNode::create(_barWidth, h - 1);
        shadow->setFillColour({0, 0, 0, 1});
        shadow->x = shadow->y = 0.5f;
        auto block = platform::RectNode::create(_barWidth, h - 1);
        block->setFillColour({1, 1, 1, 1});
        bar->insert(shadow);
        bar->insert(block);
        bar->x = x;
        group->insert(bar);
        _bars.push_back(block);
        // The shadow follows the block's opacity through the bar's group.
        _barGroups.push_back(bar);
    }
    _visual = group;
    setValue(number("value", 0.5f), true);
}

int Slider::litBars() const {
    int lit = 0;
    for (const auto& bar : _barGroups)
        if (bar->alpha > 0.5f) ++lit;
    return lit;
}

void Slider::setValue(double value, bool onLoad) {
    // A value of 0.5 lights bars 1 to 20. Values above 1 light them all and values below 0 none,
    // but the value is stored and reported as given, without clamping.
    for (int i = 1; i <= kBars; ++i)
        _barGroups[static_cast<std::size_t>(i - 1)]->alpha = i <= value * kBars ? 1.0f : kOffAlpha;
    _value = value;
    _changed();
    if (!onLoad && _params.onValueChange) _params.onValueChange(getID(), _value);
}

double Slider::valueAt(float x) const {
    const float scale = _visual ? _visual->xScale : 1;
    const float onScreen = _width * scale;
    const float left = getPosition().x - onScreen / 2;
    // Avoids dividing by zero for a slider with no width.
    if (onScreen == 0) return 0;
    // The added bar width lets a bar light up while the pointer is on it and not after it. At
    // width 100, scale 1 and position 0, x = -49 gives (-49 + 1.5 + 50) / 100 = 0.025, just enough
    // for the first bar, which begins at -49.5.
    return (x + _barWidth * scale - left) / onScreen;
}

void Slider::onHold(WidgetAt at) {
    if (at) setValue(valueAt(at->x));
    Widget::onHold(at);
}

void Slider::onHoldOutside(WidgetAt at) {
    if (!at) return;
    // Past the right end the value is the one the slider's right edge gives; past the left, 0.
    const float scale = _visual ? _visual->xScale : 1;
    // Slightly above 1 because of the bar width added in valueAt(): 1.015 at width 100.
    const double highest = valueAt(getPosition().x + _width * scale / 2);
    setValue(std::clamp(valueAt(at->x), 0.0, highest));
    Widget::onHold(at);
}

}  // namespace vantor
