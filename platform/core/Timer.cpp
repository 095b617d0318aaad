/*
 * Keeps pending one-shot callbacks and running node animations in one process-wide store and
 * advances them when the frame passes in the current time. Starting one only records an entry
 * stamped from the clock; runDueTimers and runTweens act on it later. Callbacks may add or cancel
 * entries in the middle of a pass, so both passes work from a snapshot and look each entry up
 * again by id before touching it. The store has no lock, so its users must share one thread.
 */
#include "platform/core/Timer.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/core/FrameHooks.h"
#include "platform/core/Runtime.h"
#include "platform/display/Node.h"

namespace platform {

namespace {

struct TimerEntry {
    TimerId id = 0;
    double dueMs = 0;
    std::function<void()> callback;
};

struct TweenEntry {
    TweenId id = 0;
    std::weak_ptr<Node> node;
    const Node* key = nullptr;  // identity for cancelAll, never dereferenced
    TweenTarget target;
    TweenTarget from;
    double startMs = 0, timeMs = 0, delayMs = 0;
    Easing easing = Easing::Linear;
    std::function<void()> onComplete;
    bool started = false;
};

struct Clocks {
    std::vector<TimerEntry> timers;  // kept in the order they were added
    std::vector<TweenEntry> tweens;
    // Ids count up from 1, so a default-initialised 0 matches no stored entry.
    TimerId nextTimer = 1;
    TweenId nextTween = 1;
};

Clocks& clocks() {
    static Clocks c;
    return c;
}

float ease(Easing easing, float p) {
    switch (easing) {
        case Easing::InQuad:
            return p * p;
        case Easing::InOutQuad:
            // The two halves meet at 0.5: p = 0.25 gives 0.125 and p = 0.75 gives 0.875.
            return p < 0.5f ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p);
        case Easing::Linear:
            break;
    }
    return p;
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// The virtual clock is a sum of frame lengths; a due time computed another way may differ from
// it in the last bits, which must not push an event to the next frame.
constexpr double kClockSlackMs = 1e-6;

// Fills a start value for exactly the properties that have a target; apply relies on this when it
// dereferences both.
void readStart(TweenEntry& t, const Node& n) {
    if (t.target.x) t.from.x = n.x;
    if (t.target.y) t.from.y = n.y;
    if (t.target.xScale) t.from.xScale = n.xScale;
    if (t.target.yScale) t.from.yScale = n.yScale;
    if (t.target.rotation) t.from.rotation = n.rotation;
    if (t.target.alpha) t.from.alpha = n.alpha;
}

void apply(const TweenEntry& t, Node& n, float e) {
    if (t.target.x) n.x = lerp(*t.from.x, *t.target.x, e);
    if (t.target.y) n.y = lerp(*t.from.y, *t.target.y, e);
    if (t.target.xScale) n.xScale = lerp(*t.from.xScale, *t.target.xScale, e);
    if (t.target.yScale) n.yScale = lerp(*t.from.yScale, *t.target.yScale, e);
    if (t.target.rotation) n.rotation = lerp(*t.from.rotation, *t.target.rotation, e);
    if (t.target.alpha) n.alpha = lerp(*t.from.alpha, *t.target.alpha, e);
}

}  // namespace

TimerId Timer::after(double milliseconds, std::function<void()> callback) {
    auto& c = clocks();
    TimerId id = c.nextTimer++;
    // A negative delay counts as zero, and even then the callback waits for a runDueTimers pass.
    c.timers.push_back(TimerEntry{id, Runtime::nowMs() + std::max(0.0, milliseconds), std::move(callback)});
    return id;
}

void Timer::cancel(TimerId id) {
    auto& timers = clocks().timers;
    std::erase_if(timers, [id](const TimerEntry& t) { return t.id == id; });
}

void Timer::cancelAll() {
    clocks().timers.clear();
}

TweenId Tween::to(const std::shared_ptr<Node>& node, const TweenTarget& target, double timeMs, double delayMs,
                  Easing easing, std::function<void()> onComplete) {
    auto& c = clocks();
    TweenEntry t;
    t.id = c.nextTween++;
    t.node = node;
    t.key = node.get();
    t.target = target;
    t.startMs = Runtime::nowMs();
    t.timeMs = std::max(0.0, timeMs);
    t.delayMs = std::max(0.0, delayMs);
    t.easing = easing;
    t.onComplete = std::move(onComplete);
    c.tweens.push_back(std::move(t));
    return c.tweens.back().id;
}

void Tween::cancel(TweenId id) {
    std::erase_if(clocks().tweens, [id](const TweenEntry& t) { return t.id == id; });
}

void Tween::cancelAll(const Node* node) {
    std::erase_if(clocks().tweens, [node](const TweenEntry& t) { return t.key == node; });
}

bool Tween::isRunning(TweenId id) {
    const auto& tweens = clocks().tweens;
    return std::any_of(tweens.begin(), tweens.end(), [id](const TweenEntry& t) { return t.id == id; });
}

namespace detail {

// An exception is reported instead of passed on, so one failing callback does not stop the rest of
// the pass.
void runGuarded(const std::function<void()>& callback) {
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        Runtime::reportUnhandled(e.what(), Runtime::stackTrace());
    } catch (...) {
        Runtime::reportUnhandled("unknown exception", Runtime::stackTrace());
    }
}

void runDueTimers(double nowMs) {
    auto& c = clocks();
    // Collect first: timers added by a callback wait for the next pass even when already due.
    std::vector<TimerEntry> due;
    for (const auto& t : c.timers)
        if (t.dueMs <= nowMs + kClockSlackMs) due.push_back(t);
    if (due.empty()) return;
    // Stable, so timers with equal due times run in the order they were added.
    std::stable_sort(due.begin(), due.end(),
                     [](const TimerEntry& a, const TimerEntry& b) { return a.dueMs < b.dueMs; });
    for (auto& t : due) {
        // A callback earlier in this pass may have cancelled it.
        auto it =
            std::find_if(c.timers.begin(), c.timers.end(), [&](const TimerEntry& e) { return e.id == t.id; });
        if (it == c.timers.end()) continue;
        // Erased before the call, because the callback may add timers and so invalidate the
        // iterator; it runs from the copy in due.
        c.timers.erase(it);
        runGuarded(t.callback);
    }
}

void runTweens(double nowMs) {
    auto& c = clocks();
    // Ids instead of iterators, since a completion can add or erase tweens. Those it adds are
    // first advanced in the next pass.
    std::vector<TweenId> ids;
    ids.reserve(c.tweens.size());
    for (const auto& t : c.tweens) ids.push_back(t.id);
    for (TweenId id : ids) {
        auto it =
            std::find_if(c.tweens.begin(), c.tweens.end(), [id](const TweenEntry& t) { return t.id == id; });
        if (it == c.tweens.end()) continue;
        auto node = it->node.lock();
        if (!node) {
            c.tweens.erase(it);
            continue;
        }
        // With start 1000, delay 100 and length 200, a pass at 1150 has 50 elapsed and progress
        // 0.25, which InQuad turns into 0.0625.
        double elapsed = nowMs - it->startMs - it->delayMs;
        if (elapsed < -kClockSlackMs) continue;
        // Done once per tween: reading again on later passes would start from half-animated
        // values.
        if (!it->started) {
            readStart(*it, *node);
            it->started = true;
        }
        // A length of zero passes this test at once, so the division below never has a zero
        // divisor.
        float progress = elapsed >= it->timeMs - kClockSlackMs
                             ? 1.0f
                             : static_cast<float>(std::max(0.0, elapsed) / it->timeMs);
        apply(*it, *node, progress >= 1 ? 1.0f : ease(it->easing, progress));
        if (progress >= 1) {
            // Moved out first because erasing destroys the entry, and erased before the call so
            // that isRunning is already false inside the callback, which may start a new tween.
            auto onComplete = std::move(it->onComplete);
            c.tweens.erase(it);
            runGuarded(onComplete);
        }
    }
}

void clearTimersAndTweens() {
    clocks().timers.clear();
    clocks().tweens.clear();
}

}  // namespace detail

}  // namespace platform
