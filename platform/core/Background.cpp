#include "platform/core/Background.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/FrameHooks.h"
#include "platform/core/Runtime.h"

namespace platform {

namespace {

struct Job {
    std::function<void()> work;
    std::function<void()> onDone;
    std::string failure;  // what the work threw, reported on the main thread
};

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;  // the worker: a job is queued or it must stop
    std::condition_variable done;  // the main thread: a job has finished
    std::deque<Job> queued;
    std::deque<Job> finished;
    std::size_t handedOver = 0;  // queued + running + finished, not yet completed
    bool running = false;
    bool stopping = false;
    std::thread thread;
    // Main thread only: steps waiting for their input.
    std::deque<std::function<bool(bool)>> steps;

    // A process leaving by exit() without a shutdown (the display's connection lost, say)
    // still lets queued work, a save among it, finish instead of aborting on a running thread.
    ~Worker() { stop(); }

    // Lets the thread finish all that is queued and joins it; run starts it again.
    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
        std::lock_guard lock(mutex);
        stopping = false;
    }

    void loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queued.empty(); });
            if (queued.empty()) return;
            Job job = std::move(queued.front());
            queued.pop_front();
            running = true;
            lock.unlock();
            try {
                if (job.work) job.work();
            } catch (const std::exception& e) {
                job.failure = e.what();
            } catch (...) {
                job.failure = "unknown exception";
            }
            lock.lock();
            running = false;
            finished.push_back(std::move(job));
            done.notify_all();
        }
    }
};

Worker& worker() {
    static Worker w;
    return w;
}

// Runs the waiting steps once. A step may hand over work or add steps; new steps wait for the
// next pass. Finishing, every step is done when it returns.
void runSteps(Worker& w, bool finish) {
    if (w.steps.empty()) return;
    std::deque<std::function<bool(bool)>> waiting;
    waiting.swap(w.steps);
    std::deque<std::function<bool(bool)>> kept;
    for (auto& step : waiting) {
        bool done = true;
        detail::runGuarded([&] { done = step(finish); });
        if (!done && !finish) kept.push_back(std::move(step));
    }
    kept.insert(kept.end(), std::make_move_iterator(w.steps.begin()), std::make_move_iterator(w.steps.end()));
    w.steps.swap(kept);
}

}  // namespace

void Background::run(std::function<void()> work, std::function<void()> onDone) {
    auto& w = worker();
    std::lock_guard lock(w.mutex);
    if (!w.thread.joinable()) {
        w.stopping = false;
        w.thread = std::thread([&w] { w.loop(); });
    }
    w.queued.push_back(Job{std::move(work), std::move(onDone), {}});
    ++w.handedOver;
    w.wake.notify_one();
}

void Background::whenReady(std::function<bool(bool finish)> step) {
    if (step) worker().steps.push_back(std::move(step));
}

void Background::poll(bool waitForAll) {
    auto& w = worker();
    runSteps(w, waitForAll);
    std::deque<Job> ready;
    {
        std::unique_lock lock(w.mutex);
        if (waitForAll)
            w.done.wait(lock, [&w] { return w.queued.empty() && !w.running; });
        ready.swap(w.finished);
    }
    for (auto& job : ready) {
        {
            std::lock_guard lock(w.mutex);
            --w.handedOver;
        }
        if (!job.failure.empty())
            Runtime::reportUnhandled("Background work failed: " + job.failure, {});
        if (job.onDone) detail::runGuarded(job.onDone);
    }
    // Finishing, the steps those completions started are finished too.
    if (waitForAll) runSteps(w, true);
}

void Background::finishAll() {
    // A completion may hand over more work; keep going until nothing is left.
    while (pending() > 0) poll(true);
}

std::size_t Background::pending() {
    auto& w = worker();
    std::lock_guard lock(w.mutex);
    return w.handedOver + w.steps.size();
}

void Background::shutdown() {
    finishAll();
    worker().stop();
}

}  // namespace platform
