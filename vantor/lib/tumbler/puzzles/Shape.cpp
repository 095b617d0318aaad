/*
 * Builds a grid of tiles with one bar each and compares their angles with a required list, tile by
 * tile in row order. Touching and dragging only mark tiles and play the sound; the flip happens in
 * _ended(), at the point of release. Each release is followed by _check(), which either completes
 * the puzzle or starts a countdown to failure. A new touch stops that countdown, so failure needs
 * three seconds without one.
 */
#include "vantor/lib/tumbler/puzzles/Shape.h"

#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/Timer.h"
#include "platform/display/Shapes.h"

namespace tumbler {

using nlohmann::json;

namespace {
constexpr float kScale = 0.2f;
constexpr float kDrawn = 20;
constexpr float kSide = 100;
constexpr double kFailMs = 3000;
}  // namespace

bool Shape::check(const json& config, std::string& problem) {
    int rows = 0, columns = 0;
    if (!wholeNumber(config, "rows", 1, kMaxSide, rows, problem) ||
        !wholeNumber(config, "columns", 1, kMaxSide, columns, problem))
        return false;
    auto it = config.find("requiredSequence");
    bool ok = it != config.end() && it->is_array() && !it->empty() &&
              it->size() <= static_cast<std::size_t>(kMaxSequence);
    // is_number() has to come before get(), which throws on other types. Any angle but 0 or 90 is
    // refused, since _ended() switches between just these two.
    if (ok)
        for (const auto& a : *it) ok = ok && a.is_number() && (a.get<double>() == 0 || a.get<double>() == 90);
    if (!ok) problem = "\"requiredSequence\" is not a list of angles 0 or 90";
    return ok;
}

Shape::Shape(const Params& params, long long index, const json& config) : Puzzle(params, index, config) {
    const int rows = config["rows"].get<int>(), columns = config["columns"].get<int>();
    for (const auto& a : config["requiredSequence"]) _required.push_back(static_cast<int>(a.get<double>()));
    // The tile is scaled down afterwards, so the offset is enlarged here to come out at its
    // intended length.
    const float sx = _shadowX / kScale, sy = _shadowY / kScale;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            auto tile = platform::Group::create();
            for (bool shadow : {true, false}) {
                auto outline = platform::RectNode::create(kSide, kSide);
                outline->fill = platform::Paint::none();
                outline->strokeWidth = 10;
                outline->strokeColour = {0, 0, 0, 1};
                if (shadow) {
                    outline->x = sx;
                    outline->y = sy;
                    outline->alpha = 0.25f;
                }
                tile->insert(outline);
            }
            // Bar and shadow share a group of their own, so one rotation turns both while the
            // outline stays put. At 0 the bar of 70 by 20 lies flat, at 90 it stands upright.
            auto bar = platform::Group::create();
            for (bool shadow : {true, false}) {
                auto b = platform::RectNode::create(70, 20);
                b->setFillColour({0, 0, 0, 1});
                if (shadow) {
                    b->x = sx;
                    b->y = sy;
                    b->alpha = 0.25f;
                }
                bar->insert(b);
            }
            // A draw of 50 or more starts the bar upright. The same value goes to the node and to
            // the tile record, which must agree because later flips are worked out from the record
            // alone.
            const int start = platform::Random::uniformInt(1, 100) >= 50 ? 90 : 0;
            bar->rotation = static_cast<float>(start);
            tile->insert(bar);
            auto hit = platform::RectNode::create(kSide, kSide);
            hit->setFillColour({0, 0, 0, 0.01f});
            tile->insert(hit);
            tile->xScale = tile->yScale = kScale;
            const auto p = gridPosition(c, r, kDrawn, kDrawn);
            tile->x = p.x;
            tile->y = p.y;
            _items->insert(tile);
            _tiles.push_back(Tile{tile, bar, start, false});
        }
    }
    _group->insert(_items);
    _centreGrid();
    _createBorder();
}

// The timer's callback holds this object, so a pending one must not outlive it.
Shape::~Shape() { _cancelFailure(); }

int Shape::angle(int n) const {
    // Valid angles are 0 and 90, so -1 clearly marks a number outside the grid.
    return n >= 1 && n <= tileCount() ? _tiles[static_cast<std::size_t>(n - 1)].angle : -1;
}

platform::Point Shape::tileCentre(int n) const {
    if (n < 1 || n > tileCount()) return {};
    const auto& t = _tiles[static_cast<std::size_t>(n - 1)];
    return _items->localToContent(t.node->x, t.node->y);
}

void Shape::_cancelFailure() {
    if (_failTimer) platform::Timer::cancel(_failTimer);
    // Zero stands for no timer, which is what failurePending() tests.
    _failTimer = 0;
}

void Shape::_began(float x, float y) { _select(x, y); }
void Shape::_moved(float x, float y) { _select(x, y); }

void Shape::_select(float x, float y) {
    // Runs on every touch and move, even one that hits no tile, so the countdown never expires
    // under a moving finger.
    _cancelFailure();
    for (int n = 1; n <= tileCount(); ++n) {
        auto& t = _tiles[static_cast<std::size_t>(n - 1)];
        const auto c = tileCentre(n);
        // The touched flag keeps a drag within one tile from repeating the sound at every move.
        if (std::hypot(x - c.x, y - c.y) > kDrawn / 2 || t.touched) continue;
        t.touched = true;
        _playSelect();
    }
}

void Shape::_ended(float x, float y) {
    for (int n = 1; n <= tileCount(); ++n) {
        auto& t = _tiles[static_cast<std::size_t>(n - 1)];
        const auto c = tileCentre(n);
        // Only a tile within 10 of the release point flips, whichever tiles the finger crossed
        // before.
        if (std::hypot(x - c.x, y - c.y) > kDrawn / 2) continue;
        t.touched = false;
        t.angle = t.angle == 0 ? 90 : 0;
        t.bar->rotation = static_cast<float>(t.angle);
    }
    // Also runs when the release hit no tile, so a touch beside the grid restarts the full
    // countdown.
    _check();
}

void Shape::_check() {
    // Comparing the sizes first keeps the loop below from reading past the end of _required.
    bool solved = tileCount() == static_cast<int>(_required.size());
    for (int n = 1; solved && n <= tileCount(); ++n) solved = _tiles[static_cast<std::size_t>(n - 1)].angle == _required[static_cast<std::size_t>(n - 1)];
    if (solved) {
        onComplete();
        return;
    }
    // At most one countdown exists: the old one is cancelled before its id is overwritten, as it
    // could not be cancelled afterwards.
    _cancelFailure();
    _failTimer = platform::Timer::after(kFailMs, [this] {
        // Cleared before onFail(), so that nothing called from there sees a failure still pending
        // or cancels a timer that has already fired.
        _failTimer = 0;
        onFail();
    });
}

}  // namespace tumbler
