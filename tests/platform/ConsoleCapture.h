#pragma once
// Collects what the code under test prints (platform::log goes to the console), so tests can
// check that a failure says so exactly once.

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

class ConsoleCapture {
public:
    ConsoleCapture() {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    ~ConsoleCapture() { finish(); }

    // Stops capturing and gives everything printed since construction.
    const std::string& finish() {
        if (_active) {
            _text = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
            _active = false;
        }
        return _text;
    }

    // Lines of the captured output that contain `needle`.
    int linesWith(const std::string& needle) {
        const std::string& text = finish();
        int count = 0;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (text.substr(start, end - start).find(needle) != std::string::npos) ++count;
            start = end + 1;
        }
        return count;
    }

private:
    bool _active = true;
    std::string _text;
};

}  // namespace testsupport
