#include "platform/native/Speech.h"

#include <dlfcn.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/Runtime.h"

// The client library is loaded by hand, so its header is needed only to check that the values
// below are the library's own.
#if __has_include(<speech-dispatcher/libspeechd.h>)
#include <speech-dispatcher/libspeechd.h>
#define PLATFORM_HAVE_SPEECHD_HEADER 1
#endif

namespace platform {

namespace {

// The library's connection mode "single" and message priority "text" (ordinary text that a
// later cancel may cut off).
constexpr int kModeSingle = 0;
constexpr int kPriorityText = 3;
#ifdef PLATFORM_HAVE_SPEECHD_HEADER
static_assert(kModeSingle == SPD_MODE_SINGLE);
static_assert(kPriorityText == SPD_TEXT);
#endif

struct Connection;
using OpenFn = Connection* (*)(const char* client, const char* connection, const char* user, int mode);
using SayFn = int (*)(Connection*, int priority, const char* text);
using CancelFn = int (*)(Connection*);
using CloseFn = void (*)(Connection*);

const char* const kSystemLibraries[] = {"libspeechd.so.2", "libspeechd.so"};

struct Request {
    std::optional<std::string> text;  // none: cancel only
};

struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Request> queue;
    bool busy = false;  // the worker is handling a request
    bool stopping = false;
    bool missing = false;
    std::string library;  // empty: the system's
    std::thread worker;

    // Owned by the worker thread.
    void* handle = nullptr;
    Connection* connection = nullptr;
    SayFn speak = nullptr;
    CancelFn stop = nullptr;
    CloseFn close = nullptr;
};

// Never destroyed: a worker still running when the process exits must not take it down.
State& state() {
    static State* s = new State;
    return *s;
}

// On the worker: loads the library and connects, once. False when either is missing.
bool connect(State& s) {
    if (s.connection) return true;
    std::string library;
    {
        std::lock_guard lock(s.mutex);
        library = s.library;
    }
    if (!library.empty()) {
        s.handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    } else {
        for (const char* name : kSystemLibraries)
            if ((s.handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    }
    if (!s.handle) {
        log("Speech: the speech-dispatcher client library is not installed, so captions are not read aloud");
        return false;
    }
    auto open = reinterpret_cast<OpenFn>(::dlsym(s.handle, "spd_open"));
    s.speak = reinterpret_cast<SayFn>(::dlsym(s.handle, "spd_say"));
    s.stop = reinterpret_cast<CancelFn>(::dlsym(s.handle, "spd_cancel"));
    s.close = reinterpret_cast<CloseFn>(::dlsym(s.handle, "spd_close"));
    if (!open || !s.speak || !s.stop || !s.close) {
        log("Speech: the speech-dispatcher client library lacks the functions the game uses");
        ::dlclose(s.handle);
        s.handle = nullptr;
        return false;
    }
    s.connection = open("lidomere", "captions", nullptr, kModeSingle);
    if (!s.connection) {
        log("Speech: the speech-dispatcher service is not running, so captions are not read aloud");
        ::dlclose(s.handle);
        s.handle = nullptr;
        return false;
    }
    return true;
}

void disconnect(State& s) {
    if (s.connection && s.close) s.close(s.connection);
    s.connection = nullptr;
    if (s.handle) ::dlclose(s.handle);
    s.handle = nullptr;
}

void work() {
    auto& s = state();
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return s.stopping || !s.queue.empty(); });
        if (s.queue.empty()) break;  // stopping with nothing left
        Request request = std::move(s.queue.front());
        s.queue.pop_front();
        if (s.missing) continue;
        s.busy = true;
        lock.unlock();
        const bool connected = connect(s);
        if (connected) {
            s.stop(s.connection);
            if (request.text) s.speak(s.connection, kPriorityText, request.text->c_str());
        }
        lock.lock();
        if (!connected) {
            s.missing = true;
            s.queue.clear();
        }
        s.busy = false;
        if (s.queue.empty()) s.idle.notify_all();
    }
    lock.unlock();
    disconnect(s);
    lock.lock();
    s.idle.notify_all();
}

void post(Request request) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.missing || s.stopping) return;
    // Only the latest request matters: anything still waiting would be cut off by it at once.
    s.queue.clear();
    s.queue.push_back(std::move(request));
    if (!s.worker.joinable()) s.worker = std::thread(work);
    s.wake.notify_one();
}

}  // namespace

void Speech::say(const std::string& text) {
    post(Request{text});
}

void Speech::cancel() {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (!s.worker.joinable()) return;  // nothing was ever said
    }
    post(Request{});
}

bool Speech::available() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return !s.missing;
}

void Speech::finish() {
    auto& s = state();
    std::unique_lock lock(s.mutex);
    s.idle.wait(lock, [&] { return !s.worker.joinable() || (s.queue.empty() && !s.busy); });
}

void Speech::shutdown() {
    auto& s = state();
    std::thread worker;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        s.wake.notify_one();
        worker = std::move(s.worker);
    }
    if (worker.joinable()) worker.join();
    std::lock_guard lock(s.mutex);
    s.stopping = false;
    s.missing = false;
    s.queue.clear();
}

void Speech::setLibrary(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.library = path;
}

}  // namespace platform
