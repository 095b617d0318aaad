/*
 * Gives a fuzz run one headless runtime on two fresh temporary folders, whose paths live in
 * globals that the accessors hand out by reference. start comes first, since until then both paths
 * are empty and writeFile has no folder of this run to write below. A target can then write its
 * input under one of them for the game to read.
 */
#include "fuzz/FuzzWorld.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"

namespace fs = std::filesystem;

namespace fuzzworld {

namespace {

std::string g_documents, g_resources;

std::string makeFolder(const std::string& what) {
    // mkdtemp replaces the six X in place, so templ holds the folder's real name afterwards.
    std::string templ = (fs::temp_directory_path() / ("lidomere-fuzz-" + what + "-XXXXXX")).string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a folder for " + what);
    return templ;
}

}  // namespace

void start() {
    if (platform::Runtime::isInitialised()) return;
    g_documents = makeFolder("documents");
    g_resources = makeFolder("resources");
    // The game's own data files, so readers that need them (puzzles, settings) find them.
    std::error_code ec;
    fs::copy(fs::path(LIDOMERE_FUZZ_RESOURCES) / "game" / "data", fs::path(g_resources) / "game" / "data",
             fs::copy_options::recursive, ec);
    platform::setLogSink([](const std::string&) {});
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::Options options;
    options.headless = true;
    options.audio = false;
    options.seed = 1;
    options.resourceDir = g_resources;
    options.documentsDir = g_documents;
    std::string error;
    if (!platform::Runtime::init(options, &error)) throw std::runtime_error("headless runtime: " + error);
    // Removed when the run ends, however it ends.
    std::atexit([] {
        // Registered after both strings were constructed, so it runs before they are destroyed.
        std::error_code ignored;
        fs::remove_all(g_documents, ignored);
        fs::remove_all(g_resources, ignored);
    });
}

const std::string& documents() {
    return g_documents;
}
const std::string& resources() {
    return g_resources;
}

void writeFile(const std::string& folder, const std::string& relative, const std::uint8_t* data, std::size_t size) {
    const fs::path path = fs::path(folder) / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Truncating matters because targets reuse file names: a shorter input must not keep the tail
    // of the last one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzworld
