#pragma once
// The platform runtime: window, GL context, audio device, clock and the frame loop.
// One runtime exists per process; everything else in platform/ assumes it is initialised
// (storage and random also work without it).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct Options {
    bool headless = false;            // offscreen video, dummy audio, virtual clock
    int fps = 60;                     // 30 or 60
    std::optional<std::uint64_t> seed;  // for the shared random generator
    std::string resourceDir;          // empty: "<executable dir>/res"
    std::string documentsDir;         // empty: $XDG_DATA_HOME/lidomere or ~/.local/share/lidomere
    std::string device = "desktop";   // system profile: desktop|phone|tablet|web|switch
    int windowWidth = 1280;           // initial window size in pixels
    int windowHeight = 720;
    std::string title = "Lidomere";
    bool audio = true;                // false: no audio device at all (audio calls do nothing)
    // Keep, in the caches folder, the list of pictures this start decoded before its first
    // frame, and decode the last start's list from the outset (the game; not tests).
    bool rememberStartPictures = false;
    // The list's file in the caches folder.
    std::string startPictureList = "start-pictures.txt";
};

using FrameListenerId = std::uint64_t;

class Runtime {
public:
    // Opens the window (or offscreen surface), GL 3.3 core context and audio. On failure returns
    // false and fills `error` with a message a player can read.
    static bool init(const Options& options, std::string* error = nullptr);
    static void shutdown();
    [[nodiscard]] static bool isInitialised();
    [[nodiscard]] static const Options& options();

    // Runs frames until quit() is called or the window is closed.
    static void run();
    // Runs exactly one frame: pump input, run timers and animations, frame listeners, render,
    // present, then wait for the next frame (no wait when headless).
    static void step();
    static void quit();
    // Headless runs draw every frame unless told not to, for automated play that looks at the
    // picture only through captures (which draw what they save). Windowed runs always draw.
    static void setHeadlessFrameDrawing(bool draw);
    [[nodiscard]] static bool headlessFrameDrawing();
    // Headless frames wait for the background work handed over before them, so the virtual
    // clock sees every completion on the next frame; benchmarks turn that off to see what a
    // windowed frame pays.
    static void setHeadlessBackgroundWaits(bool wait);
    [[nodiscard]] static bool quitRequested();

    // Times every frame from its start until the driver has finished its drawing, and hands
    // each time (milliseconds) with the frame's number to `timer`; headless runs then draw
    // every frame. An empty function stops the timing.
    using FrameTimer = std::function<void(std::uint64_t frame, double ms)>;
    static void setFrameTimer(FrameTimer timer);

    // Frame listeners run once per frame in registration order, after timers and animations.
    static FrameListenerId addFrameListener(std::function<void()> listener);
    static void removeFrameListener(FrameListenerId id);

    // Milliseconds since init. Headless: exactly frames * 1000 / fps.
    [[nodiscard]] static double nowMs();
    [[nodiscard]] static std::uint64_t frameCount();
    [[nodiscard]] static int fps();
    static void setFps(int fps);  // 30 or 60; other values are ignored

    // Exceptions thrown by timers, animation completions and frame listeners are caught by the
    // loop and handed here (message, stack trace); without a handler they are printed.
    using ErrorHandler = std::function<void(const std::string& message, const std::string& stackTrace)>;
    static void setUnhandledErrorHandler(ErrorHandler handler);
    // Used by the loop itself and by code that runs callbacks on the platform's behalf.
    static void reportUnhandled(const std::string& message, const std::string& stackTrace);
    // A short stack trace of the calling point, one frame a line.
    [[nodiscard]] static std::string stackTrace();
};

// Console output for the whole program: one line, flushed (to stderr).
void log(const std::string& line);
// Sends console lines to `sink` instead of stderr (tests, the error log); an empty function
// restores plain console output. Returns the previous sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

}  // namespace platform
