#pragma once
// Work done ahead of need (reading the files of scenes the player may go to next): it runs on a
// worker thread of its own at low priority, and its completion runs on the main thread in a
// later frame. Nothing ever waits for it, not even the virtual clock, because what it makes is
// only a shortcut to something the main thread could make itself when it is needed first.

#include <cstddef>
#include <functional>

namespace platform {

class Prefetch {
public:
    // `work` must not touch display nodes, GL or anything else of the main thread; what it
    // throws is dropped (the main thread meets the same fault when it does the work itself).
    static void run(std::function<void()> work, std::function<void()> onDone = {});
    // Work not yet started is dropped, and no completion of work handed over so far runs.
    static void dropAll();
    // Called by the frame loop: the completions of finished work, in order; never waits.
    static void poll();
    // Waits until the worker has nothing left and runs the completions (tests, benchmarks);
    // lifts a hold.
    static void finishAll();
    // For the next `ms` of the platform clock the worker starts no new job (the one it is on
    // finishes) and no picture read ahead is uploaded: the frames of a cross-fade keep the
    // cores and the main thread. Work handed over meanwhile waits, and starts once the time is
    // up; a later hold that ends sooner does not shorten one already running.
    static void holdFor(double ms);
    // Whether a hold is running now.
    [[nodiscard]] static bool holding();
    // Jobs handed over whose completion has not run (or been dropped) yet.
    [[nodiscard]] static std::size_t pending();
    // Drops what is left and stops the worker (runtime shutdown).
    static void shutdown();
};

}  // namespace platform
