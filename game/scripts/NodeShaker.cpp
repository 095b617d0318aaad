/*
 * Shakes nodes from a single frame listener that serves the whole list of running shakes. shake
 * records the resting place and registers the listener if needed; _frame moves the nodes and drops
 * the listener when the list runs empty. Nodes are held weakly, so a shake never keeps one alive.
 */
#include "game/scripts/NodeShaker.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"

namespace lidomere {

NodeShaker::~NodeShaker() { stopAll(); }

int NodeShaker::offset(double strength) {
    // Written as a negation so that NaN gives 0 as well.
    if (!(strength > 0)) return 0;
    // A strength of 2.7 gives whole numbers from -2 to 2; anything below 1 gives 0.
    const auto limit = static_cast<std::int64_t>(std::floor(strength));
    return static_cast<int>(platform::Random::uniformInt(-limit, limit));
}

bool NodeShaker::shake(const std::shared_ptr<platform::Node>& node, double durationMs, double strength) {
    // A second shake would take the displaced position as the resting place and leave the node
    // there.
    if (!node || isShaking(node.get())) return false;
    Shake s;
    s.node = node;
    s.key = node.get();
    s.start = platform::Runtime::nowMs();
    s.duration = durationMs;
    s.strength = strength;
    s.restX = node->x;
    s.restY = node->y;
    _shakes.push_back(s);
    _listen();
    return true;
}

bool NodeShaker::isShaking(const platform::Node* node) const {
    return std::any_of(_shakes.begin(), _shakes.end(), [node](const Shake& s) { return s.key == node; });
}

void NodeShaker::_listen() {
    if (_listener) return;
    _listener = platform::Runtime::addFrameListener([this] { _frame(); });
}

void NodeShaker::_frame() {
    const double now = platform::Runtime::nowMs();
    for (auto it = _shakes.begin(); it != _shakes.end();) {
        auto node = it->node.lock();
        if (!node) {
            it = _shakes.erase(it);
            continue;
        }
        if (now - it->start > it->duration) {
            node->x = it->restX;
            node->y = it->restY;
            it = _shakes.erase(it);
            continue;
        }
        // Offsets start from rest each time, so they never add up into a drift.
        node->x = it->restX + static_cast<float>(offset(it->strength));
        node->y = it->restY + static_cast<float>(offset(it->strength));
        ++it;
    }
    if (_shakes.empty() && _listener) {
        platform::Runtime::removeFrameListener(_listener);
        _listener = 0;
    }
}

void NodeShaker::stopAll() {
    for (const Shake& s : _shakes)
        if (auto node = s.node.lock()) node->x = s.restX, node->y = s.restY;
    _shakes.clear();
    if (_listener) platform::Runtime::removeFrameListener(_listener);
    _listener = 0;
}

}  // namespace lidomere
