/*
 * Builds a grid of symbol tiles and completes the puzzle when every tile's recorded angle equals
 * the required one. A touch-down reaches _turn(), which animates a quarter turn; only when the
 * animation ends is the new angle recorded and _check() run. There is no failure here: a wrong
 * arrangement just stays open for more turns. Both config tables are indexed by column first, then
 * row.
 */
#include "vantor/lib/tumbler/puzzles/Pattern.h"

#include <cmath>

#include "platform/core/Timer.h"
#include "platform/display/Shapes.h"
#include "vantor/lib/tumbler/Core.h"

namespace tumbler {

using nlohmann::json;

namespace {

constexpr float kScale = 0.2f;
constexpr float kDrawn = 20;
constexpr float kSide = 100;          // a tile before scaling
constexpr float kBarThick = 0.1f * kSide;
constexpr float kBarLong = 0.75f * kSide;
constexpr double kTurnMs = 125;
// A symbol added here also needs a branch in the constructor, where whatever matches no earlier
// branch is drawn as an x.
const char* const kSymbols[] = {"+", "-", "=", "/", "\\", "|", "x"};

bool isSymbol(const json& v) {
    if (!v.is_string()) return false;
    for (const char* s : kSymbols)
        if (v == s) return true;
    return false;
}

// Compared as a double, so 90 and 90.0 both pass. 360 is refused because a full turn is recorded
// as 0 and could never match it.
bool isAngle(const json& v) {
    if (!v.is_number()) return false;
    const double a = v.get<double>();
    return a == 0 || a == 90 || a == 180 || a == 270;
}

// A column-by-column table of `rows` entries each that `valid` accepts.
bool table(const json& config, const char* key, int columns, int rows, bool (*valid)(const json&),
           std::string& problem) {
    // For 3 columns and 2 rows this wants three arrays of two entries. Once ok is false it stays
    // false, and no further cell reaches valid().
    auto it = config.find(key);
    bool ok = it != config.end() && it->is_array() && static_cast<int>(it->size()) == columns;
    if (ok) {
        for (const auto& column : *it) {
            ok = ok && column.is_array() && static_cast<int>(column.size()) == rows;
            if (ok)
                for (const auto& cell : column) ok = ok && valid(cell);
        }
    }
    if (!ok) problem = std::string("\"") + key + "\" is not " + std::to_string(columns) + " columns of " +
                       std::to_string(rows) + " valid entries";
    return ok;
}

}  // namespace

bool Pattern::check(const json& config, std::string& problem) {
    int rows = 0, columns = 0;
    // The sizes come first because both tables are measured against them. The chain stops at the
    // first failure, so its message is the one kept.
    return wholeNumber(config, "rows", 1, kMaxSide, rows, problem) &&
           wholeNumber(config, "columns", 1, kMaxSide, columns, problem) &&
           table(config, "grid", columns, rows, isSymbol, problem) &&
           table(config, "requiredSequence", columns, rows, isAngle, problem);
}

Pattern::Pattern(const Params& params, long long index, const json& config) : Puzzle(params, index, config) {
    _rows = config["rows"].get<int>();
    const int columns = config["columns"].get<int>();
    const float sx = _shadowX / kScale, sy = _shadowY / kScale;
    // Calls make twice, for the shadow and for the piece itself. The offset is added, not
    // assigned, because some pieces already have a position of their own, such as the bars of "=".
    auto shadowed = [&](const std::shared_ptr<platform::Group>& into, auto make) {
        auto shadow = make();
        shadow->x += sx;
        shadow->y += sy;
        shadow->alpha = 0.25f;
        into->insert(shadow);
        into->insert(make());
    };
    // Returns a maker for shadowed() to call, not a node. Rotation 0 is an upright bar and 90 a
    // flat one.
    auto bar = [](float rotation, float dy) {
        return [rotation, dy]() -> std::shared_ptr<platform::Node> {
            auto b = platform::RectNode::create(kBarThick, kBarLong);
            b->setFillColour({0, 0, 0, 1});
            b->rotation = rotation;
            b->y = dy;
            return b;
        };
    };
    for (int c = 1; c <= columns; ++c) {
        for (int r = 1; r <= _rows; ++r) {
            auto tile = platform::Group::create();
            shadowed(tile, [] {
                auto outline = platform::RectNode::create(kSide, kSide);
                outline->fill = platform::Paint::none();
                outline->strokeWidth = 10;
                outline->strokeColour = {0, 0, 0, 1};
                return outline;
            });
            auto hit = platform::RectNode::create(kSide, kSide);
            hit->setFillColour({0, 0, 0, 0.01f});
            tile->insert(hit);
            const std::string symbol = config["grid"][c - 1][r - 1].get<std::string>();
            // "2.5 above and below" in the drawn tile's units.
            const float pair = 2.5f / kScale;
            if (symbol == "+") {
                shadowed(tile, bar(0, 0));
                shadowed(tile, bar(90, 0));
            } else if (symbol == "-") {
                shadowed(tile, bar(90, 0));
            } else if (symbol == "=") {
                // The pair sits at -12.5 and 12.5. With bars 10 thick that leaves 15 between them,
                // or 3 once drawn.
                shadowed(tile, bar(90, -pair));
                shadowed(tile, bar(90, pair));
            } else if (symbol == "/") {
                shadowed(tile, bar(45, 0));
            } else if (symbol == "\\") {
                shadowed(tile, bar(-45, 0));
            } else if (symbol == "|") {
                shadowed(tile, bar(0, 0));
            } else {
                shadowed(tile, bar(-45, 0));
                shadowed(tile, bar(45, 0));
            }
            // The dot shows which way the tile is turned.
            shadowed(tile, [] {
                // Radius 5 before scaling, 1 once drawn. As a child of the tile it turns along,
                // which matters for "+" and "x", whose bars look the same after every quarter.
                auto dot = platform::CircleNode::create(20 * 0.05f / kScale);
                dot->setFillColour({0, 0, 0, 1});
                dot->y = -kSide / 4;
                return dot;
            });
            tile->xScale = tile->yScale = kScale;
            const auto p = gridPosition(c, r, kDrawn, kDrawn);
            tile->x = p.x;
            tile->y = p.y;
            _items->insert(tile);
            // Every tile starts at 0, matching the unrotated node.
            _tiles.push_back(Tile{tile, c, r, 0, config["requiredSequence"][c - 1][r - 1].get<int>(), false});
        }
    }
    _group->insert(_items);
    _centreGrid();
    _createBorder();
}

int Pattern::angle(int c, int r) const {
    // Gives -1 for a tile that does not exist, and the old angle while a tile is still turning.
    for (const auto& t : _tiles)
        if (t.column == c && t.row == r) return t.angle;
    return -1;
}

platform::Point Pattern::tileCentre(int c, int r) const {
    for (const auto& t : _tiles)
        if (t.column == c && t.row == r) return _items->localToContent(t.node->x, t.node->y);
    return {};
}

void Pattern::_began(float x, float y) {
    for (auto& tile : _tiles) {
        const auto c = _items->localToContent(tile.node->x, tile.node->y);
        if (std::hypot(x - c.x, y - c.y) <= kDrawn / 2) _turn(tile);
    }
}

void Pattern::_turn(Tile& tile) {
    // A second touch during the animation is dropped. Otherwise a tile caught at 45 would aim for
    // 135 and never rest on a quarter again.
    if (tile.turning || isFinished()) return;
    tile.turning = true;
    _playSelect();
    // The callback keeps this pointer, so _tiles must not grow or be reordered after the
    // constructor.
    Tile* t = &tile;
    platform::Tween::to(tile.node, platform::TweenTarget{.rotation = tile.node->rotation + 90}, kTurnMs, 0,
                        platform::Easing::Linear, [this, t] {
                            // From 270 the turn ends at 360, which is brought back to 0 to keep
                            // recorded angles within 0 to 270. Rounding removes any fraction left
                            // by the animation.
                            if (t->node->rotation >= 360) t->node->rotation -= 360;
                            t->angle = static_cast<int>(std::lround(t->node->rotation));
                            t->turning = false;
                            _check();
                            // Comes after _check(), so a turn that finishes the puzzle does not
                            // start the hide timer.
                            if (Tumbler && !isFinished()) Tumbler->startPuzzleHideTimer();
                        });
}

void Pattern::_check() {
    for (const auto& t : _tiles)
        if (t.angle != t.required) return;
    onComplete();
}

}  // namespace tumbler
