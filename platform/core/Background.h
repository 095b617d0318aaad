#pragma once
// Work that must not hold up a frame (encoding a picture file): it runs on one worker thread,
// in the order it was handed over, and its completion runs on the main thread inside the frame
// loop, before timers. Offscreen runs with the virtual clock wait at the next frame for the
// work handed over before it, so automated play sees every completion on the same frame.

#include <cstddef>
#include <functional>

namespace platform {

class Background {
public:
    // `work` must not touch display nodes, GL or anything else of the main thread.
    static void run(std::function<void()> work, std::function<void()> onDone = {});
    // A main-thread step whose input arrives later (pixels the GPU is still copying): `step` is
    // called from the frame loop, before the completions, until it returns true, which it does
    // once it has handed its work over (or given up). Called with `finish` set, it must be done
    // now, waiting where it has to. Counts as pending until then.
    static void whenReady(std::function<bool(bool finish)> step);
    // Waits for every step and job handed over so far and runs their completions now.
    static void finishAll();
    // Steps and jobs handed over whose completion has not run yet.
    [[nodiscard]] static std::size_t pending();
    // Called by the frame loop: the steps that are ready, then the completions of finished
    // jobs, in order; `waitForAll` finishes every step and job handed over before.
    static void poll(bool waitForAll);
    // Finishes everything and stops the worker (runtime shutdown).
    static void shutdown();
};

}  // namespace platform
