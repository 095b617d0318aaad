#include "platform/core/Prefetch.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/FrameHooks.h"
#include "platform/core/Runtime.h"

namespace platform {

namespace {

struct Job {
    std::function<void()> work;
    std::function<void()> onDone;
    std::uint64_t era = 0;  // dropAll() moves on to a new era; older jobs are dropped
};

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;  // the worker: a job is queued or it must stop
    std::condition_variable idle;  // finishAll: the worker has nothing left
    std::deque<Job> queued;
    std::deque<Job> finished;
    std::uint64_t era = 0;
    bool running = false;
    bool stopping = false;
    // Until the platform clock reaches `heldUntil` no job starts (main thread's clock; the
    // worker only reads `held`).
    bool held = false;
    double heldUntil = 0;
    std::thread thread;

    // Leaving by exit() without a shutdown must not abort on a running thread.
    ~Worker() { stop(); }

    // Lets the thread finish the job it is on and joins it; run starts it again.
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
        // Below the frame loop and the GL driver's threads: on a machine with few cores a
        // frame must not wait for a picture it may never show.
        (void)setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || (!queued.empty() && !held); });
            if (stopping) return;
            Job job = std::move(queued.front());
            queued.pop_front();
            running = true;
            lock.unlock();
            try {
                if (job.work) job.work();
            } catch (...) {
                job.onDone = {};
            }
            lock.lock();
            running = false;
            if (job.era == era) finished.push_back(std::move(job));
            if (queued.empty()) idle.notify_all();
        }
    }
};

Worker& worker() {
    static Worker w;
    return w;
}

}  // namespace

void Prefetch::run(std::function<void()> work, std::function<void()> onDone) {
    auto& w = worker();
    std::lock_guard lock(w.mutex);
    if (!w.thread.joinable()) {
        w.stopping = false;
        w.thread = std::thread([&w] { w.loop(); });
    }
    w.queued.push_back(Job{std::move(work), std::move(onDone), w.era});
    w.wake.notify_one();
}

void Prefetch::dropAll() {
    auto& w = worker();
    std::lock_guard lock(w.mutex);
    ++w.era;
    w.queued.clear();
    w.finished.clear();
    w.idle.notify_all();
}

void Prefetch::holdFor(double ms) {
    auto& w = worker();
    std::lock_guard lock(w.mutex);
    const double until = Runtime::nowMs() + ms;
    if (w.held && until <= w.heldUntil) return;
    w.held = true;
    w.heldUntil = until;
}

bool Prefetch::holding() {
    auto& w = worker();
    std::lock_guard lock(w.mutex);
    return w.held;
}

void Prefetch::poll() {
    auto& w = worker();
    std::deque<Job> ready;
    {
        std::lock_guard lock(w.mutex);
        if (w.held && Runtime::nowMs() >= w.heldUntil) {
            w.held = false;
            w.wake.notify_one();
        }
        ready.swap(w.finished);
    }
    for (auto& job : ready) {
        {
            // A completion may have dropped the ones after it.
            std::lock_guard lock(w.mutex);
            if (job.era != w.era) continue;
        }
        if (job.onDone) detail::runGuarded(job.onDone);
    }
}

void Prefetch::finishAll() {
    auto& w = worker();
    {
        std::lock_guard lock(w.mutex);
        w.held = false;
        w.wake.notify_one();
    }
    for (;;) {
        {
            std::unique_lock lock(w.mutex);
            w.idle.wait(lock, [&w] { return w.queued.empty() && !w.running; });
            if (w.finished.empty()) return;
        }
        // A completion may hand over more work.
        poll();
    }
}

std::size_t Prefetch::pending() {
    auto& w = worker();
    std::lock_guard lock(w.mutex);
    return w.queued.size() + (w.running ? 1 : 0) + w.finished.size();
}

void Prefetch::shutdown() {
    auto& w = worker();
    {
        std::lock_guard lock(w.mutex);
        ++w.era;
        w.queued.clear();
        w.finished.clear();
        w.held = false;
    }
    w.stop();
}

}  // namespace platform
