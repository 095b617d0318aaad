/*
 * Gives tests their temporary folders and drives the headless runtime. configureStorage() makes
 * one root folder and registers the storage directories under it; ensureRuntime() later reads
 * those directories back, so it has to come second. Folders from makeTempDir() go on a shared,
 * locked list that removeTempDirs() works through at the end.
 */
#include "support/Headless.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {
// Empty until configureStorage() has run, which shutdownRuntime() checks before deleting.
std::string g_root;

struct MadeDirs {
    std::mutex mutex;
    std::vector<fs::path> paths;
};
// Built on first use, so it is ready even for a call made while other globals are being
// initialised.
MadeDirs& madeDirs() {
    static MadeDirs dirs;
    return dirs;
}
}  // namespace

// The process ID and the counter keep names apart between processes and calls: tag "store" might
// give lidomere-test-1234-store-0.
std::string makeTempDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    fs::path p = fs::temp_directory_path() /
                 ("lidomere-test-" + std::to_string(::getpid()) + "-" + tag + "-" +
                  std::to_string(counter++));
    // Process IDs are reused, so an earlier run may have left a folder of this name.
    fs::remove_all(p);
    fs::create_directories(p);
    {
        std::lock_guard lock(madeDirs().mutex);
        madeDirs().paths.push_back(p);
    }
    return p.string();
}

void removeTempDirs() {
    std::lock_guard lock(madeDirs().mutex);
    // The closing dash matters: without it process 123 would also match the folders of 1234.
    const std::string mine = "lidomere-test-" + std::to_string(::getpid()) + "-";
    for (const auto& path : madeDirs().paths) {
        // A forked child that got here must not take its parent's folders.
        if (path.filename().string().rfind(mine, 0) != 0) continue;
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    madeDirs().paths.clear();
}

void configureStorage() {
    const char* res = std::getenv("LIDOMERE_RESOURCES");
    g_root = makeTempDir("storage");
    platform::Storage::setDirectory(platform::Directory::Resource, res ? res : g_root + "/res");
    for (auto [dir, name] : {std::pair{platform::Directory::Documents, "documents"},
                             std::pair{platform::Directory::Temporary, "tmp"},
                             std::pair{platform::Directory::Caches, "caches"}}) {
        fs::create_directories(g_root + "/" + name);
        platform::Storage::setDirectory(dir, g_root + "/" + name);
    }
}

// `fps` counts on the call that starts the runtime; the fixed seed gives each run the same
// starting point.
void ensureRuntime(int fps) {
    if (platform::Runtime::isInitialised()) return;
    platform::Options options;
    options.headless = true;
    options.fps = fps;
    options.seed = 1;
    options.resourceDir = platform::Storage::directory(platform::Directory::Resource);
    options.documentsDir = platform::Storage::directory(platform::Directory::Documents);
    std::string error;
    if (!platform::Runtime::init(options, &error)) throw std::runtime_error("headless runtime: " + error);
}

void shutdownRuntime() {
    if (platform::Runtime::isInitialised()) platform::Runtime::shutdown();
    if (!g_root.empty()) {
        std::error_code ec;
        fs::remove_all(g_root, ec);
    }
}

void runFrames(int n) {
    for (int i = 0; i < n; ++i) platform::Runtime::step();
}

}  // namespace testsupport
