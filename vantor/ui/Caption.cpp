#include "vantor/ui/Caption.h"

#include <algorithm>

#include "platform/core/Window.h"
#include "vantor/game/Access.h"
#include "vantor/lib/Utils.h"

namespace vantor {

Caption::Caption(const std::shared_ptr<platform::Group>& parent, std::string text,
                 std::function<void()> onComplete, bool instant)
    : _text(std::move(text)), _onComplete(std::move(onComplete)) {
    const float visibleWidth = platform::Window::visibleContentWidth();
    _group = platform::Group::create();
    _group->name = "caption";

    platform::TextNode::Params params;
    params.text = _text;
    params.font = kFont;
    // The player's caption size and backing (the game's own 18 and 0.75 unless chosen).
    params.fontSize = kFontSize * Access::captionScale();
    params.width = 0.95f * visibleWidth;
    params.align = platform::TextAlign::Center;
    _textNode = platform::TextNode::create(params);
    // A missing font still gives the strip and the timing, so scripts waiting on the line go on.
    const float textHeight = _textNode ? _textNode->height() : params.fontSize;

    _backing = platform::RectNode::create(visibleWidth, 1.5f * textHeight);
    _backing->setFillColour({0, 0, 0, Access::captionBackground()});
    _group->insert(_backing);
    if (_textNode) _group->insert(_textNode);

    // Top edge on the top of the safe area, centred on the visible area; the parent group is
    // centred on the screen.
    const platform::Rect safe = platform::Window::safeArea();
    _group->x = safe.x + safe.width / 2 - platform::Window::contentCentreX();
    _group->y = safe.y - platform::Window::contentCentreY() + _backing->h / 2;
    if (parent) parent->insert(_group);

    if (instant) {
        _hold();
        return;
    }
    _group->alpha = kFadedAlpha;
    _tween = platform::Tween::to(_group, {.alpha = 1.0f}, kFadeInTime, 0, platform::Easing::Linear, [this] {
        _tween = 0;
        _hold();
    });
}

Caption::~Caption() {
    destroy();
}

double Caption::holdTime(const std::string& text) {
    const auto words = static_cast<double>(std::max<std::size_t>(Utils::countWords(text), kMinimumWords));
    return words * kHoldPerWord;
}

void Caption::_hold() {
    _group->alpha = 1;
    // The hold is the fade-out's delay, so one animation runs on the line at any time.
    _tween = platform::Tween::to(_group, {.alpha = kFadedAlpha}, kFadeOutTime, holdTime(_text),
                                 platform::Easing::Linear, [this] {
                                     _tween = 0;
                                     _fadeOut();
                                 });
}

void Caption::_fadeOut() {
    if (_destroyed) return;
    // Moved out first: the function usually deletes this caption.
    auto done = std::move(_onComplete);
    _onComplete = nullptr;
    if (done) done();
}

void Caption::toFront() {
    if (_group) _group->toFront();
}

void Caption::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    _onComplete = nullptr;
    if (_tween) platform::Tween::cancel(_tween);
    _tween = 0;
    if (_group) _group->removeSelf();
}

}  // namespace vantor
