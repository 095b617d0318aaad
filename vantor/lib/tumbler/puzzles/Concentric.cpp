/*
 * Builds nested outlines from a JSON config and judges the order in which they are touched.
 * check() has to accept the config first, because the constructor reads its keys without testing
 * them. Touch-down and drag both go to _select(), which finds a ring through ringAt(), takes it
 * once, hides it and calls _check(). The verdict falls with the touch that fills the entry, so
 * lifting the finger does nothing.
 */
#include "vantor/lib/tumbler/puzzles/Concentric.h"

#include <cmath>

#include "platform/core/Window.h"
#include "platform/display/Shapes.h"

namespace tumbler {

using nlohmann::json;

namespace {
constexpr int kMaxRings = 12;
constexpr float kOutline = 10;
}  // namespace

bool Concentric::check(const json& config, std::string& problem) {
    auto shape = config.find("shape");
    if (shape == config.end() || !shape->is_string() || (*shape != Circle && *shape != Rectangle)) {
        problem = "\"shape\" is neither \"circle\" nor \"rectangle\"";
        return false;
    }
    int rings = 0;
    std::vector<int> sequence;
    // The ring count must be read first, because it is passed on as the upper limit for the
    // numbers in the sequence. A missing sequence goes on as a JSON null.
    if (!wholeNumber(config, "rings", 1, kMaxRings, rings, problem) ||
        !numberList(config.value("requiredSequence", json()), "\"requiredSequence\"", 1, rings, sequence, problem))
        return false;
    // Each ring counts once: a longer sequence is never judged and the splash would wait for ever.
    if (sequence.size() > static_cast<std::size_t>(rings)) {
        problem = "\"requiredSequence\" is longer than the " + std::to_string(rings) + " rings";
        return false;
    }
    return true;
}

Concentric::Concentric(const Params& params, long long index, const json& config) : Puzzle(params, index, config) {
    _circles = config["shape"] == Circle;
    const int rings = config["rings"].get<int>();
    for (const auto& n : config["requiredSequence"]) _required.push_back(n.get<int>());
    const float cx = platform::Window::contentCentreX(), cy = platform::Window::contentCentreY();
    for (int n = 1; n <= rings; ++n) {
        // Called twice per ring, since shadow and ring are separate nodes of one size. Ring 3 gets
        // radius 55 or side 85. Radii grow by 20 and half sides by 15, which leaves a gap beside
        // the stroke of 10.
        auto make = [&]() -> std::shared_ptr<platform::Node> {
            if (_circles) return platform::CircleNode::create(20.0f * n - 5);
            const float side = 30.0f * n - 5;
            return platform::RectNode::create(side, side);
        };
        auto shadow = make();
        auto ring = make();
        for (auto& node : {shadow, ring}) {
            node->fill = platform::Paint::none();
            node->strokeWidth = kOutline;
            node->strokeColour = {0, 0, 0, 1};
        }
        shadow->x = cx + _shadowX + 0.5f;
        shadow->y = cy + _shadowY + 0.5f;
        shadow->alpha = 0.25f;
        ring->x = cx;
        ring->y = cy;
        _items->insert(shadow);
        _items->insert(ring);
        // The three lists stay in step: ring n is at index n - 1 in each.
        _shadows.push_back(shadow);
        _rings.push_back(ring);
        _selected.push_back(false);
    }
    _group->insert(_items);
    const auto b = _items->contentBounds();
    _createBorder(b.width() + 20, b.height() + 20);
}

int Concentric::ringAt(float x, float y) const {
    const float cx = platform::Window::contentCentreX(), cy = platform::Window::contentCentreY();
    // The scan runs outwards and stops at the first hit. A point 30 from the centre misses circle
    // 1 and gives 2, although the larger circles hold it too.
    for (std::size_t i = 0; i < _rings.size(); ++i) {
        const float half = _rings[i]->width() / 2;
        const bool inside = _circles ? std::hypot(x - cx, y - cy) <= half
                                     : std::abs(x - cx) <= half && std::abs(y - cy) <= half;
        if (inside) return static_cast<int>(i) + 1;
    }
    return 0;
}

void Concentric::_began(float x, float y) { _select(x, y); }
void Concentric::_moved(float x, float y) { _select(x, y); }

void Concentric::_select(float x, float y) {
    // A ring already taken still holds the points inside it, shielding the rings within.
    const int ring = ringAt(x, y);
    if (ring == 0 || _selected[ring - 1]) return;
    _selected[ring - 1] = true;
    _playSelect();
    _entry.push_back(ring);
    _rings[ring - 1]->isVisible = false;
    _shadows[ring - 1]->isVisible = false;
    _check();
}

void Concentric::_check() {
    // A wrong ring is not reported at once: with {2, 1} required, touching 3 only fails when a
    // second ring is taken.
    if (_entry.size() < _required.size()) return;
    if (_entry == _required) onComplete();
    else onFail();
}

}  // namespace tumbler
