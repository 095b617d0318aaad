/*
 * Delays a close and drops it if an item use has left its mark by then.
 */
#include "game/scripts/DeferredClose.h"

#include <utility>

#include "vantor/game/content/Scene.h"

namespace lidomere {

void DeferredClose::markItemUse(vantor::Scene& scene) {
    // Restarts the mark; the older timer would otherwise end it early.
    if (_markTimer) scene.cancelTimer(_markTimer);
    _marked = true;
    _markTimer = scene.performAfterDelay(_mark, [this] {
        _marked = false;
        _markTimer.reset();
    });
}

void DeferredClose::close(vantor::Scene& scene, std::function<void()> close) {
    scene.performAfterDelay(_wait, [this, close = std::move(close)] {
        // The mark is read only now, so it has to last at least until the wait ends.
        if (!_marked) close();
    });
}

}  // namespace lidomere
