#pragma once
// The test side of the speech library stand-in (FakeSpeechd.cpp): loads it as the game would
// and reads what it was asked to say.

#include <dlfcn.h>

#include <string>
#include <vector>

namespace testsupport {

class FakeSpeech {
public:
    FakeSpeech() : _handle(::dlopen(LIDOMERE_FAKE_SPEECHD, RTLD_NOW | RTLD_LOCAL)) {}
    ~FakeSpeech() {
        if (_handle) ::dlclose(_handle);
    }
    FakeSpeech(const FakeSpeech&) = delete;
    FakeSpeech& operator=(const FakeSpeech&) = delete;

    [[nodiscard]] bool loaded() const { return _handle != nullptr; }
    [[nodiscard]] static const char* path() { return LIDOMERE_FAKE_SPEECHD; }

    // Forgets everything; `running` false makes connecting fail as without the service.
    void reset(bool running = true) { call<void (*)(int)>("fake_speech_reset")(running ? 1 : 0); }
    // Each line as "PRIORITY TEXT".
    [[nodiscard]] std::vector<std::string> said() {
        std::vector<std::string> lines;
        const int n = call<int (*)()>("fake_speech_count")();
        for (int i = 0; i < n; ++i) lines.emplace_back(call<const char* (*)(int)>("fake_speech_line")(i));
        return lines;
    }
    [[nodiscard]] int cancels() { return call<int (*)()>("fake_speech_cancels")(); }
    [[nodiscard]] int opens() { return call<int (*)()>("fake_speech_opens")(); }

private:
    template <class F>
    F call(const char* name) {
        return reinterpret_cast<F>(::dlsym(_handle, name));
    }
    void* _handle;
};

}  // namespace testsupport
