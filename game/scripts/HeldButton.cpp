/*
 * Converts the hold time to frames: 180 at 60 fps, the rate assumed before the runtime is
 * initialised.
 */
#include "game/scripts/HeldButton.h"

#include "platform/core/Runtime.h"

namespace lidomere {

int HeldButton::threshold() {
    const int fps = platform::Runtime::isInitialised() ? platform::Runtime::fps() : 60;
    return fps * kHoldSeconds;
}

}  // namespace lidomere
