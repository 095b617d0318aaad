#pragma once
// Reading text aloud through the desktop's speech service (speech-dispatcher). Its client
// library is loaded at run time, on first use, so the game builds and runs where it is not
// installed; without the library or the service every call does nothing. Talking to the
// service happens on a worker thread, so a slow or starting service never holds up a frame.

#include <string>

namespace platform {

class Speech {
public:
    // Says the text, first cutting off whatever is still being said.
    static void say(const std::string& text);
    // Stops what is being said.
    static void cancel();
    // False once the library or the service has been found missing (true before the first try).
    [[nodiscard]] static bool available();
    // Waits until everything handed over has reached the service (tests, shutdown).
    static void finish();
    // Closes the connection and stops the worker; the next say starts afresh.
    static void shutdown();
    // The library to load instead of the system's (a stand-in for tests); empty: the system's.
    // Takes effect at the next start, so call it before say or after shutdown.
    static void setLibrary(const std::string& path);
};

}  // namespace platform
