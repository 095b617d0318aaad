#pragma once
// Per-frame times of a run, for --frame-stats: how long each frame took with its drawing
// finished by the driver, what the automation driver was doing and which scene change fell on
// it, written to a file when the run ends with the worst frame picked out.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

class FrameStats {
public:
    // Starts recording every frame from now on; the clock of start-up runs from this call.
    static void start();
    [[nodiscard]] static bool recording();
    // What the automation driver is playing now; every frame until the next call carries it.
    static void setCommand(const std::string& command);
    // Something that happened in the frame being run (a scene change).
    static void note(const std::string& event);
    // Writes the table and its summary; false (with a console line) when it cannot.
    static bool write(const std::string& path);

    struct Frame {
        std::uint64_t number = 0;
        double ms = 0;
        std::string command;
        std::string events;
    };
    [[nodiscard]] static std::vector<Frame> frames();
    // Milliseconds from start() to the end of the first frame; negative before it.
    [[nodiscard]] static double firstFrameMs();
};

}  // namespace vantor
