// A stand-in for the speech-dispatcher client library: the same four entry points the game
// loads, recording what it is asked to say instead of talking to a service. Tests load it by
// path and read the record through the fake_* functions.

#include <mutex>
#include <string>
#include <vector>

namespace {

struct Connection {
    int unused = 0;
};

std::mutex mutex;
Connection connection;
bool serviceRunning = true;
std::vector<std::string> said;
int cancels = 0;
int opens = 0;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* spd_open(const char*, const char*, const char*, int) {
    std::lock_guard lock(mutex);
    ++opens;
    return serviceRunning ? &connection : nullptr;
}

__attribute__((visibility("default"))) int spd_say(void* c, int priority, const char* text) {
    std::lock_guard lock(mutex);
    if (c != &connection || !text) return -1;
    said.push_back(std::to_string(priority) + " " + text);
    return 0;
}

__attribute__((visibility("default"))) int spd_cancel(void* c) {
    std::lock_guard lock(mutex);
    if (c != &connection) return -1;
    ++cancels;
    return 0;
}

__attribute__((visibility("default"))) void spd_close(void*) {}

// For the tests.
__attribute__((visibility("default"))) void fake_speech_reset(int running) {
    std::lock_guard lock(mutex);
    serviceRunning = running != 0;
    said.clear();
    cancels = 0;
    opens = 0;
}

__attribute__((visibility("default"))) int fake_speech_count() {
    std::lock_guard lock(mutex);
    return static_cast<int>(said.size());
}

// "PRIORITY TEXT" of the n-th line said; empty past the end.
__attribute__((visibility("default"))) const char* fake_speech_line(int n) {
    std::lock_guard lock(mutex);
    static std::string copy;
    copy = n >= 0 && n < static_cast<int>(said.size()) ? said[static_cast<std::size_t>(n)] : std::string();
    return copy.c_str();
}

__attribute__((visibility("default"))) int fake_speech_cancels() {
    std::lock_guard lock(mutex);
    return cancels;
}

__attribute__((visibility("default"))) int fake_speech_opens() {
    std::lock_guard lock(mutex);
    return opens;
}
}
