#pragma once
// One-shot timers and property animation, both on the platform clock. Callbacks run on the main
// thread inside the frame, before frame listeners. Cancelling never calls the callback.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class Node;

using TimerId = std::uint64_t;

class Timer {
public:
    static TimerId after(double milliseconds, std::function<void()> callback);
    static void cancel(TimerId id);
    static void cancelAll();
};

enum class Easing { Linear, InQuad, InOutQuad };

struct TweenTarget {
    std::optional<float> x, y, xScale, yScale, rotation, alpha;
};

using TweenId = std::uint64_t;

class Tween {
public:
    // Animates from the node's current values (read when the delay ends) to the targets.
    // The node is held weakly: a node that goes away ends its tweens without completion.
    static TweenId to(const std::shared_ptr<Node>& node, const TweenTarget& target, double timeMs,
                      double delayMs = 0, Easing easing = Easing::Linear,
                      std::function<void()> onComplete = {});
    static void cancel(TweenId id);
    static void cancelAll(const Node* node);
    [[nodiscard]] static bool isRunning(TweenId id);
};

}  // namespace platform
