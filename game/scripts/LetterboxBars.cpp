/*
 * Places and slides the black bars of a cut-scene by writing to the visuals of scene objects
 * looked up by id. moveIn and moveOut work out target positions and hand them to _move, which
 * either jumps there or starts one tween per bar. The four tween ids are the shared state: cancel
 * clears them before each new move and in the destructor. Moving in does not make a bar visible,
 * so showing the bars stays a separate step for the caller.
 */
#include "game/scripts/LetterboxBars.h"

#include <utility>

#include "platform/core/Window.h"
#include "platform/display/Node.h"
#include "vantor/game/content/Scene.h"

namespace lidomere {

namespace {

constexpr const char* kTop = "blackBarTop";
constexpr const char* kBottom = "blackBarBottom";
constexpr const char* kLeft = "blackBarLeft";
constexpr const char* kRight = "blackBarRight";

// A scene may lack some of the bars, so a missing object gives null here and the callers skip that
// bar.
std::shared_ptr<platform::Node> visualOf(vantor::Scene& scene, const char* id) {
    auto* object = scene.getObject(id);
    return object ? object->getVisual() : nullptr;
}

}  // namespace

LetterboxBars::LetterboxBars(vantor::Scene& scene, float bottomFactor) : _scene(scene), _bottomFactor(bottomFactor) {}

LetterboxBars::~LetterboxBars() {
    // Stops the tweens first, then marks the object as gone, so a completion that still arrives
    // finds the flag false or expired.
    cancel();
    *_alive = false;
}

// The height as drawn, with the node's vertical scale applied; a missing bar counts as 0.
float LetterboxBars::_height(const char* id) const {
    auto node = visualOf(_scene, id);
    return node ? node->height() * node->yScale : 0;
}

LetterboxBars::Positions LetterboxBars::shownPositions() const {
    const float fullHeight = platform::Window::visibleContentHeight();
    const float fullWidth = platform::Window::visibleContentWidth();
    Positions p;
    // Y grows downwards from the middle of the screen. With a visible height of 800 and a top bar
    // 200 high, the centre lands at -400 + 100 = -300, its edge flush with the screen's. A bottom
    // bar of the same height and a factor of 0.4 lands at 400 - 80 = 320.
    p.topY = -fullHeight / 2 + _height(kTop) / 2;
    p.bottomY = fullHeight / 2 - _bottomFactor * _height(kBottom);
    p.leftX = -fullWidth / 2;
    p.rightX = fullWidth / 2;
    return p;
}

LetterboxBars::Positions LetterboxBars::outPositions() const {
    const float designHeight = platform::Window::contentHeight();
    Positions p;
    // A whole bar height past the design edge, not half: with a design height of 800 and a bar of
    // 200 the centre goes to -600.
    p.topY = -designHeight / 2 - _height(kTop);
    p.bottomY = designHeight / 2 + _height(kBottom);
    p.leftX = -platform::Window::visibleContentWidth() / 2;
    p.rightX = platform::Window::visibleContentWidth() / 2;
    return p;
}

void LetterboxBars::moveIn(bool animate, std::function<void()> onComplete) {
    _move(shownPositions(), true, animate, std::move(onComplete));
}

void LetterboxBars::moveOut(bool animate, std::function<void()> onComplete) {
    // Out, the side bars are simply hidden.
    hideSides();
    _move(outPositions(), false, animate, std::move(onComplete));
}

void LetterboxBars::_move(const Positions& to, bool sides, bool animate, std::function<void()> onComplete) {
    // An earlier move must end first, or two tweens would pull the same bar to different places.
    cancel();
    auto top = visualOf(_scene, kTop);
    auto bottom = visualOf(_scene, kBottom);
    auto left = sides ? visualOf(_scene, kLeft) : nullptr;
    auto right = sides ? visualOf(_scene, kRight) : nullptr;
    if (!animate) {
        if (top) top->y = to.topY;
        if (bottom) bottom->y = to.bottomY;
        if (left) left->x = to.leftX;
        if (right) right->x = to.rightX;
        if (onComplete) onComplete();
        return;
    }
    if (bottom) _bottom = platform::Tween::to(bottom, {.y = to.bottomY}, kMoveTime);
    if (left) _left = platform::Tween::to(left, {.x = to.leftX}, kMoveTime);
    if (right) _right = platform::Tween::to(right, {.x = to.rightX}, kMoveTime);
    if (top) {
        // The callback holds only a weak reference, so it does not keep the flag alive once this
        // object is destroyed.
        std::weak_ptr<bool> alive = _alive;
        _top = platform::Tween::to(top, {.y = to.topY}, kMoveTime, 0, platform::Easing::Linear,
                                   [alive, onComplete = std::move(onComplete)] {
                                       if (auto a = alive.lock(); a && *a && onComplete) onComplete();
                                   });
    } else if (onComplete) {
        // A scene without a top bar still finishes its move.
        onComplete();
    }
}

void LetterboxBars::showTopAndBottom() {
    _scene.showObjects(kTop);
    _scene.showObjects(kBottom);
}

void LetterboxBars::hideTopAndBottom() {
    _scene.hideObjects(kTop);
    _scene.hideObjects(kBottom);
}

void LetterboxBars::showSides() {
    _scene.showObjects(kLeft);
    _scene.showObjects(kRight);
}

void LetterboxBars::hideSides() {
    _scene.hideObjects(kLeft);
    _scene.hideObjects(kRight);
}

void LetterboxBars::cancel() {
    // An id of 0 means no tween, which makes a second cancel harmless.
    for (platform::TweenId* id : {&_top, &_bottom, &_left, &_right}) {
        if (*id) platform::Tween::cancel(*id);
        *id = 0;
    }
}

}  // namespace lidomere
