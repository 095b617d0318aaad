#pragma once
// What the frame loop drives in core/: due timers, running tweens, and the guard every
// callback runs under.

#include <functional>

namespace platform::detail {

// Runs the timers due at `nowMs` that existed when the pass began, earliest first.
void runDueTimers(double nowMs);
// Advances every tween that existed when the pass began; completions run after the values are set.
void runTweens(double nowMs);
// Forgets all timers and tweens without calling anything (runtime shutdown).
void clearTimersAndTweens();
// Calls `callback`; an exception it throws goes to Runtime::reportUnhandled.
void runGuarded(const std::function<void()>& callback);

}  // namespace platform::detail
