/*
 * Collects one small record per frame through the platform's frame timer and turns the records
 * into a summary and a tab-separated table. Commands and notes arrive between frames; the timer
 * callback ties them to the frame that has just ended. Everything lives in one static state that
 * start() replaces, so start() must come before the commands and notes that are to be kept.
 * Reading and writing leave the records as they are.
 */
#include "vantor/core/FrameStats.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "platform/core/Runtime.h"

namespace vantor {

namespace {

using Clock = std::chrono::steady_clock;

// A long run records tens of thousands of frames while its memory is being measured: each
// frame keeps numbers only, the texts once each.
struct Record {
    std::uint64_t number = 0;
    double ms = 0;
    // An index rather than a string; 0 is the empty text that State::commands starts with.
    std::uint32_t command = 0;                 // in State::commands
    std::uint32_t events = kNoEvents;          // in State::events
    static constexpr std::uint32_t kNoEvents = 0xffffffffu;
};

struct State {
    bool recording = false;
    Clock::time_point started;
    // Negative means that no frame has ended yet, which is also how the callback recognises the
    // first one.
    double firstFrameMs = -1;
    double firstFrameClockMs = -1;  // the monotonic clock's reading, comparable across processes
    // The list is never empty, so back() in setCommand and size() - 1 in the callback are valid
    // before any command is set.
    std::vector<std::string> commands{std::string()};  // the first: none yet
    // Notes of the frame still running, joined with "; " until the timer callback closes that
    // frame.
    std::string pendingEvents;
    std::vector<std::string> events;
    std::vector<Record> frames;
};

State& state() {
    static State s;
    return s;
}

std::string formatMs(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ms);
    return text;
}

// A field of the table: tabs and line breaks would split it.
std::string field(std::string text) {
    std::replace(text.begin(), text.end(), '\t', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

void FrameStats::start() {
    auto& s = state();
    // Drops everything from an earlier recording, including a command set before this call.
    s = State{};
    s.recording = true;
    s.started = Clock::now();
    platform::Runtime::setFrameTimer([](std::uint64_t frame, double ms) {
        auto& st = state();
        if (st.firstFrameMs < 0) {
            const auto now = Clock::now();
            st.firstFrameMs = std::chrono::duration<double, std::milli>(now - st.started).count();
            st.firstFrameClockMs = std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
        }
        // The newest command is the one charged, so a command set during a frame covers that whole
        // frame.
        Record record{frame, ms, static_cast<std::uint32_t>(st.commands.size() - 1)};
        if (!st.pendingEvents.empty()) {
            record.events = static_cast<std::uint32_t>(st.events.size());
            st.events.push_back(std::move(st.pendingEvents));
            // A moved-from string may hold anything, so it is emptied explicitly; leftovers would
            // be charged to the next frame.
            st.pendingEvents.clear();
        }
        st.frames.push_back(record);
    });
}

bool FrameStats::recording() {
    return state().recording;
}

void FrameStats::setCommand(const std::string& command) {
    auto& s = state();
    // Only a repeat of the latest command is dropped. A, B, A takes indices 1, 2 and 3, and
    // records already made keep pointing at the right text.
    if (s.commands.back() != command) s.commands.push_back(command);
}

void FrameStats::note(const std::string& event) {
    auto& s = state();
    // Without this check notes would pile up with no timer callback to consume them.
    if (!s.recording) return;
    if (!s.pendingEvents.empty()) s.pendingEvents += "; ";
    s.pendingEvents += event;
}

namespace {

FrameStats::Frame frameOf(const State& s, const Record& r) {
    return FrameStats::Frame{r.number, r.ms, s.commands[r.command],
                             r.events == Record::kNoEvents ? std::string() : s.events[r.events]};
}

}  // namespace

std::vector<FrameStats::Frame> FrameStats::frames() {
    const auto& s = state();
    std::vector<Frame> frames;
    frames.reserve(s.frames.size());
    for (const auto& r : s.frames) frames.push_back(frameOf(s, r));
    return frames;
}

double FrameStats::firstFrameMs() {
    return state().firstFrameMs;
}

bool FrameStats::write(const std::string& path) {
    const auto& s = state();
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        platform::log("File error: cannot write the frame statistics \"" + path + "\"");
        return false;
    }
    // Sorted apart from the records, which must stay in frame order for the table below.
    std::vector<double> times;
    times.reserve(s.frames.size());
    for (const auto& f : s.frames) times.push_back(f.ms);
    std::sort(times.begin(), times.end());
    auto at = [&times](double q) {
        if (times.empty()) return 0.0;
        // The position is rounded down and held to the last element. With 10 frames, 0.5 gives
        // index 5, the sixth shortest time, and 0.95 gives 9.5, hence index 9, the longest.
        return times[std::min(times.size() - 1, static_cast<std::size_t>(q * static_cast<double>(times.size())))];
    };
    // Yields end() when nothing was recorded, which the check below relies on; of equally slow
    // frames the first is taken.
    const auto worst = std::max_element(s.frames.begin(), s.frames.end(),
                                        [](const Record& a, const Record& b) { return a.ms < b.ms; });
    out << "# frames\t" << s.frames.size() << "\n";
    out << "# first frame done, ms after start-up began\t" << formatMs(s.firstFrameMs) << "\n";
    // With the launcher's own reading of the same clock, this gives the whole process's start.
    out << "# first frame done, monotonic clock ms\t" << formatMs(s.firstFrameClockMs) << "\n";
    out << "# median ms\t" << formatMs(at(0.5)) << "\n";
    out << "# 95th percentile ms\t" << formatMs(at(0.95)) << "\n";
    if (worst != s.frames.end()) {
        const Frame w = frameOf(s, *worst);
        out << "# worst frame\t" << w.number << "\t" << formatMs(w.ms) << " ms\tcommand: "
            << field(w.command.empty() ? "-" : w.command) << "\tevents: " << field(w.events.empty() ? "-" : w.events)
            << "\n";
        // The worst frame that changed scene, since that is where building a scene costs.
        const Record* change = nullptr;
        // Matches "scene " anywhere in the joined notes, so a change noted after something else
        // still counts. The strict comparison keeps the earliest of equal times.
        for (const auto& r : s.frames)
            if (r.events != Record::kNoEvents && s.events[r.events].find("scene ") != std::string::npos &&
                (!change || r.ms > change->ms))
                change = &r;
        if (change) {
            const Frame c = frameOf(s, *change);
            out << "# worst scene change\t" << c.number << "\t" << formatMs(c.ms) << " ms\tcommand: "
                << field(c.command.empty() ? "-" : c.command) << "\tevents: " << field(c.events) << "\n";
        }
    }
    out << "frame\tms\tcommand\tevents\n";
    for (const auto& r : s.frames)
        out << r.number << "\t" << formatMs(r.ms) << "\t" << field(s.commands[r.command]) << "\t"
            << field(r.events == Record::kNoEvents ? std::string() : s.events[r.events]) << "\n";
    return static_cast<bool>(out);
}

}  // namespace vantor
