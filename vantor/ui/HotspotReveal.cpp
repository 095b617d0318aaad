/*
 * Outlines the current scene's hotspots that a tap can reach, while a key is held or for a time
 * after reveal is called. Both routes feed one deadline, _until, in milliseconds of the runtime
 * clock. Each update compares it with the clock to get the group's alpha, then either rebuilds the
 * rectangles or clears them.
 */
#include "vantor/ui/HotspotReveal.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Shapes.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Access.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/game/content/Scene.h"
#include "vantor/lib/input/Keyboard.h"

namespace vantor {

namespace {

// A light line over a dark one, so the outline reads on pale tiles and in dark rooms alike.
constexpr platform::Colour kLine{1.0f, 0.86f, 0.35f, 1};
constexpr platform::Colour kUnderLine{0, 0, 0, 0.6f};
constexpr platform::Colour kClear{0, 0, 0, 0};
constexpr float kCorner = 3;
constexpr float kEdgeInset = 2;

// Touching edges count as inside, so of two hotspots with equal boxes only the later one is
// outlined.
bool inside(const platform::Bounds& inner, const platform::Bounds& outer) {
    return inner.xMin >= outer.xMin && inner.xMax <= outer.xMax && inner.yMin >= outer.yMin &&
           inner.yMax <= outer.yMax;
}

}  // namespace

HotspotReveal::HotspotReveal(const std::shared_ptr<platform::Group>& parent) {
    _group = platform::Group::create();
    _group->name = "hotspotReveal";
    _group->alpha = 0;
    if (parent) parent->insert(_group);
}

HotspotReveal::~HotspotReveal() {
    destroy();
}

std::vector<Hotspot*> HotspotReveal::reachable(const Scene& scene) {
    struct Entry {
        Hotspot* hotspot;
        platform::Bounds box;
    };
    std::vector<Entry> visible;
    for (const auto& h : scene.hotspots()) {
        // A hotspot that gives no answer about its visibility counts as hidden.
        if (!h || h->isDestroyed() || !h->isVisible().value_or(false)) continue;
        auto box = h->hitBox();
        if (!box || box->width() <= 0 || box->height() <= 0) continue;
        visible.push_back({h.get(), *box});
    }
    // Later hotspots are hit first (they lie on top).
    std::vector<Hotspot*> out;
    // Only a single later box containing the whole hotspot covers it; two that cover it between
    // them do not. The last entry has nothing after it, so it is always kept.
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const bool covered = std::any_of(visible.begin() + static_cast<std::ptrdiff_t>(i) + 1, visible.end(),
                                         [&](const Entry& above) { return inside(visible[i].box, above.box); });
        if (!covered) out.push_back(visible[i].hotspot);
    }
    return out;
}

// Only sets the deadline; the next update draws. Calling it again restarts the full time.
void HotspotReveal::reveal() {
    if (_destroyed || !Access::reveal()) return;
    _until = platform::Runtime::nowMs() + kShowTime;
}

void HotspotReveal::update() {
    if (_destroyed) return;
    auto& app = Vantor::instance();
    const double now = platform::Runtime::nowMs();
    const bool on = Access::reveal();
    const bool blocked = SceneManager::inputBlocked();
    const bool held = on && !blocked && app.Keyboard && app.Keyboard->isKeyDown(kKey);
    // Dragging the deadline along makes the outlines fade on release instead of vanishing. The
    // larger value wins: a deadline of 5000 set by reveal survives a key held at 3000.
    if (held) _until = std::max(_until, now);
    // Drops the old deadline, so switching the aid back on does not resume an earlier reveal.
    if (!on) _until = -1;
    float alpha = 0;
    if (held || now <= _until)
        alpha = 1;
    else if (now < _until + kFadeTime)
        alpha = static_cast<float>(1 - (now - _until) / kFadeTime);
    // Under the menu layer and the title card nothing is revealed: no tap would reach it.
    Scene* scene = app.SceneManager ? app.SceneManager->getCurrentScene() : nullptr;
    // The deadline is left alone here, so outlines return if the block ends before it passes.
    if (alpha <= 0 || blocked || !scene) {
        _group->alpha = 0;
        _clear();
        return;
    }
    // Drawn afresh each frame: scripts show and hide hotspots while the player looks.
    _draw(reachable(*scene));
    _group->alpha = alpha;
}

void HotspotReveal::_draw(const std::vector<Hotspot*>& hotspots) {
    _clear();
    // Outlines stop just inside the visible area, so a hotspot reaching past an edge (the
    // ground, the sky) still shows its border there.
    const float left = platform::Window::visibleOriginX() - platform::Window::contentCentreX() + kEdgeInset;
    const float top = platform::Window::visibleOriginY() - platform::Window::contentCentreY() + kEdgeInset;
    // The left edge already includes one inset, so two come off the width: 400 wide gives right =
    // left + 396, an inset of 2 on each side.
    const float right = left + platform::Window::visibleContentWidth() - 2 * kEdgeInset;
    const float bottom = top + platform::Window::visibleContentHeight() - 2 * kEdgeInset;
    for (Hotspot* h : hotspots) {
        auto box = h->hitBox();
        if (!box) continue;
        box->xMin = std::max(box->xMin, left);
        box->yMin = std::max(box->yMin, top);
        box->xMax = std::min(box->xMax, right);
        box->yMax = std::min(box->yMax, bottom);
        // A box wholly outside the area turns inside out when clipped: 410 to 450 against a right
        // edge of 398 gives a width of -12.
        if (box->width() <= 0 || box->height() <= 0) continue;
        // The dark line goes in first so the light one lies over it, and its extra 1.5 of width
        // shows as a rim.
        for (const auto& [colour, width] : {std::pair{kUnderLine, kStrokeWidth + 1.5f}, std::pair{kLine, kStrokeWidth}}) {
            auto rect = platform::RectNode::create(box->width(), box->height(), kCorner);
            rect->setFillColour(kClear);
            rect->strokeColour = colour;
            rect->strokeWidth = width;
            rect->x = (box->xMin + box->xMax) / 2;
            rect->y = (box->yMin + box->yMax) / 2;
            _group->insert(rect);
        }
    }
    // Includes hotspots skipped above for lying off screen, so this list can be filled while the
    // group has no children.
    _outlined = hotspots;
}

void HotspotReveal::_clear() {
    // Runs on every idle frame, so it returns early when both the list and the group are empty.
    if (_outlined.empty() && (!_group || _group->numChildren() == 0)) return;
    _outlined.clear();
    if (_group) _group->removeAll();
}

void HotspotReveal::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    _clear();
    if (_group) _group->removeSelf();
}

}  // namespace vantor
