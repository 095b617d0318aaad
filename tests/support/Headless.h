#pragma once
// Shared set-up for tests: storage directories in a fresh temporary folder, and a headless
// runtime (offscreen GL, dummy audio, virtual clock) started on first use.

#include <string>

namespace testsupport {

// Resource directory from $LIDOMERE_RESOURCES; documents, temporary and caches in a fresh
// folder under the system's temporary directory.
void configureStorage();
// Starts the headless runtime once per process; later calls do nothing.
void ensureRuntime(int fps = 60);
void shutdownRuntime();
// Runs n frames of the real loop.
void runFrames(int n);
// A fresh empty folder for one test.
std::string makeTempDir(const std::string& tag);
// Removes every folder makeTempDir made in this process (run once the tests are over).
void removeTempDirs();

}  // namespace testsupport
