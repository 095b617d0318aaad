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
    // Waits for every job handed over so far and runs their completions now.
    static void finishAll();
    // Jobs handed over whose completion has not run yet.
    [[nodiscard]] static std::size_t pending();
    // Called by the frame loop: the completions of finished jobs, in order.
    static void poll(bool waitForAll);
    // Finishes everything and stops the worker (runtime shutdown).
    static void shutdown();
};

}  // namespace platform
