/*
 * Keeps the state in _checked, apart from the tick on screen. The setters change the state and
 * report it, and update() later brings the tick into line, so several changes between two updates
 * cost at most one visible change.
 */
#include "vantor/frontend/widgets/CheckBox.h"

namespace vantor {

namespace {

std::shared_ptr<platform::RectNode> outline(float w, float h, platform::Colour colour) {
    auto rect = platform::RectNode::create(w, h);
    rect->fill = platform::Paint::none();
    rect->strokeWidth = 0.5f;
    rect->strokeColour = colour;
    return rect;
}

}  // namespace

CheckBox::CheckBox(WidgetParams params) : Widget(std::move(params)) {
    const float w = number("width", 20), h = number("height", 20);
    auto group = platform::Group::create();
    group->name = "checkBox-" + getID();
    // Nearly transparent, it only widens the area a click can hit.
    auto hitArea = platform::RectNode::create(0.75f * w, 0.75f * h);
    hitArea->setFillColour({1, 1, 1, 1});
    hitArea->alpha = 0.01f;
    group->insert(hitArea);
    // The parts are fractions of the given size: for 20 by 20 the hit area is 15, the outline 10
    // and the tick 8 units wide.
    auto shadow = outline(0.5f * w, 0.5f * h, {0, 0, 0, 1});
    shadow->x = shadow->y = 0.5f;
    group->insert(shadow);
    group->insert(outline(0.5f * w, 0.5f * h, {1, 1, 1, 1}));
    _tick = platform::RectNode::create(0.4f * w, 0.4f * h);
    _tick->setFillColour({1, 1, 1, 1});
    _tick->isVisible = false;
    group->insert(_tick);
    _visual = group;
    if (flag("checked")) check();
}

void CheckBox::setChecked(bool checked, bool onLoad) {
    // Stored before the callback runs, so a callback that asks isChecked() already gets the new
    // state.
    _checked = checked;
    if (onLoad) return;
    if (_params.onStateChange) _params.onStateChange(getID(), _checked);
    playPressSound();
}

void CheckBox::onRelease(WidgetAt at) {
    toggle();
    Widget::onRelease(at);
}

void CheckBox::update(int) {
    // Compared first, so _changed() is called only in an update where the tick really switches.
    if (_tick && _tick->isVisible != _checked) {
        _tick->isVisible = _checked;
        _changed();
    }
}

}  // namespace vantor
