#include "support/Headless.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {
std::string g_root;
}

std::string makeTempDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    fs::path p = fs::temp_directory_path() /
                 ("lidomere-test-" + std::to_string(::getpid()) + "-" + tag + "-" +
                  std::to_string(counter++));
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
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
