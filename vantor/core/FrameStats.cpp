#include "vantor/core/FrameStats.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/core/Runtime.h"

namespace vantor {

namespace {

using Clock = std::chrono::steady_clock;

struct State {
    bool recording = false;
    Clock::time_point started;
    double firstFrameMs = -1;
    double firstFrameClockMs = -1;  // the monotonic clock's reading, comparable across processes
    std::string command;
    std::string events;
    std::vector<FrameStats::Frame> frames;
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
        st.frames.push_back(Frame{frame, ms, st.command, std::move(st.events)});
        st.events.clear();
    });
}

bool FrameStats::recording() {
    return state().recording;
}

void FrameStats::setCommand(const std::string& command) {
    state().command = command;
}

void FrameStats::note(const std::string& event) {
    auto& s = state();
    if (!s.recording) return;
    if (!s.events.empty()) s.events += "; ";
    s.events += event;
}

const std::vector<FrameStats::Frame>& FrameStats::frames() {
    return state().frames;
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
    std::vector<double> times;
    times.reserve(s.frames.size());
    for (const auto& f : s.frames) times.push_back(f.ms);
    std::sort(times.begin(), times.end());
    auto at = [&times](double q) {
        if (times.empty()) return 0.0;
        return times[std::min(times.size() - 1, static_cast<std::size_t>(q * static_cast<double>(times.size())))];
    };
    const auto worst = std::max_element(s.frames.begin(), s.frames.end(),
                                        [](const Frame& a, const Frame& b) { return a.ms < b.ms; });
    out << "# frames\t" << s.frames.size() << "\n";
    out << "# first frame done, ms after start-up began\t" << formatMs(s.firstFrameMs) << "\n";
    // With the launcher's own reading of the same clock, this gives the whole process's start.
    out << "# first frame done, monotonic clock ms\t" << formatMs(s.firstFrameClockMs) << "\n";
    out << "# median ms\t" << formatMs(at(0.5)) << "\n";
    out << "# 95th percentile ms\t" << formatMs(at(0.95)) << "\n";
    if (worst != s.frames.end()) {
        out << "# worst frame\t" << worst->number << "\t" << formatMs(worst->ms) << " ms\tcommand: "
            << field(worst->command.empty() ? "-" : worst->command)
            << "\tevents: " << field(worst->events.empty() ? "-" : worst->events) << "\n";
        // The worst frame that changed scene, since that is where building a scene costs.
        const Frame* change = nullptr;
        for (const auto& f : s.frames)
            if (f.events.find("scene ") != std::string::npos && (!change || f.ms > change->ms)) change = &f;
        if (change)
            out << "# worst scene change\t" << change->number << "\t" << formatMs(change->ms) << " ms\tcommand: "
                << field(change->command.empty() ? "-" : change->command) << "\tevents: " << field(change->events)
                << "\n";
    }
    out << "frame\tms\tcommand\tevents\n";
    for (const auto& f : s.frames)
        out << f.number << "\t" << formatMs(f.ms) << "\t" << field(f.command) << "\t" << field(f.events) << "\n";
    return static_cast<bool>(out);
}

}  // namespace vantor
