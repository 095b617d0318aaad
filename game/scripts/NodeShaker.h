#pragma once
// Shakes display nodes on every rendered frame of the platform (not the scene tick): each frame
// a shaking node is put at its resting place plus a random whole-number offset per axis, from
// -strength to +strength, and once the time is up it goes back to rest. One shake per node at
// a time; asking again while it shakes is ignored.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/display/Node.h"

namespace lidomere {

class NodeShaker {
public:
    NodeShaker() = default;
    // Puts every node still shaking back at rest.
    ~NodeShaker();
    NodeShaker(const NodeShaker&) = delete;
    NodeShaker& operator=(const NodeShaker&) = delete;

    // False when the node is missing or already shaking (the request is then ignored).
    bool shake(const std::shared_ptr<platform::Node>& node, double durationMs, double strength);
    [[nodiscard]] bool isShaking(const platform::Node* node) const;
    // Ends every shake at once, nodes back at rest.
    void stopAll();

    // A whole number drawn uniformly from those between -strength and +strength.
    [[nodiscard]] static int offset(double strength);

private:
    struct Shake {
        std::weak_ptr<platform::Node> node;
        const platform::Node* key = nullptr;
        double start = 0, duration = 0, strength = 0;
        float restX = 0, restY = 0;
    };
    void _frame();
    void _listen();

    std::vector<Shake> _shakes;
    platform::FrameListenerId _listener = 0;
};

}  // namespace lidomere
