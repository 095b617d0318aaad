#pragma once
// A close-up that closes when tapped must not close when an item was used on that same tap: the
// release reaches the script before the item use does. So an item use marks the scene for a
// while, and a close waits a moment and gives up when it finds the mark. Close-ups mark on every
// item use; a tap that only an item meant for it should hold back (a cube on a pad) marks on
// that item alone.

#include <functional>
#include <optional>
#include <string>

namespace vantor {
class Scene;
}

namespace lidomere {

class DeferredClose {
public:
    DeferredClose(double waitSeconds, double markSeconds) : _wait(waitSeconds), _mark(markSeconds) {}

    // Call from the item uses that hold back the same tap's close.
    void markItemUse(vantor::Scene& scene);
    // Runs `close` after the wait unless an item use marked the scene meanwhile.
    void close(vantor::Scene& scene, std::function<void()> close);
    [[nodiscard]] bool marked() const { return _marked; }

private:
    double _wait;
    double _mark;
    bool _marked = false;
    std::optional<std::string> _markTimer;
};

}  // namespace lidomere
