/*
 * Marks a run's temporary folder with its process id and, given a parent directory, deletes the
 * folders of runs that have ended. Name, file type and owner are checked before the process or age
 * test, so only this user's real directories reach the recursive delete.
 */
#include "platform/core/TemporaryFolders.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace platform::detail {

namespace {

constexpr std::string_view kPrefix = "lidomere-";
constexpr std::size_t kRandomPart = 6;  // mkdtemp's XXXXXX
constexpr auto kOrphanAge = std::chrono::hours(24);

bool processExists(long pid) {
    // For kill, 0 and negative ids address groups of processes, so they cannot stand for one
    // owner.
    if (pid <= 0) return false;
    // EPERM: it exists but belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool isOver(const fs::path& folder) {
    std::ifstream owner(folder / kTemporaryOwnerFile);
    long pid = 0;
    // A readable id decides alone. Age serves folders without one; a folder just made and not yet
    // claimed is kept because it is recent.
    if (owner >> pid) return pid != ::getpid() && !processExists(pid);
    std::error_code ec;
    const auto changed = fs::last_write_time(folder, ec);
    return !ec && fs::file_time_type::clock::now() - changed > kOrphanAge;
}

}  // namespace

void removeLeftoverTemporaryFolders(const std::string& parent) {
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != kPrefix.size() + kRandomPart || name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
        struct stat info {};
        // lstat: a link named like one of ours is not followed into somewhere else.
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
            continue;
        if (!isOver(it->path())) continue;
        // Kept apart from ec, which the loop tests: a folder that cannot be deleted must not end
        // the scan.
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
    }
}

void claimTemporaryFolder(const std::string& folder) {
    std::ofstream(fs::path(folder) / kTemporaryOwnerFile) << ::getpid() << "\n";
}

}  // namespace platform::detail
