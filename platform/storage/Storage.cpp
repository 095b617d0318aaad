/*
 * Maps a relative path and a Directory to an absolute path below one of four base folders, then
 * reads, writes, lists or removes what is there. The file operations go through resolve first,
 * which needs a base stored by setDirectory; without one they log the reason and fail. Failure
 * reaches the caller as false, nullopt or an empty list. The table of base folders is shared by
 * the whole process and has no lock, so set the folders before other threads use them.
 */
#include "platform/storage/Storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Runtime.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// Built on first use, so it also works during static initialisation. It is indexed by the enum's
// integer value, so the size must keep up with the number of Directory values.
std::array<std::string, 4>& directories() {
    static std::array<std::string, 4> dirs;
    return dirs;
}

const char* directoryName(Directory dir) {
    switch (dir) {
        case Directory::Resource:
            return "resource";
        case Directory::Documents:
            return "documents";
        case Directory::Temporary:
            return "temporary";
        case Directory::Caches:
            return "caches";
    }
    return "unknown";
}

void fileError(const std::string& what) {
    log("File error: " + what);
}

// errno changes with later system calls, so call this straight after the one that failed. The text
// is copied because strerror may reuse its buffer.
std::string errnoText() {
    return std::strerror(errno);
}

// Lexical check only: the game's own folders hold no links that lead outside, and resolving
// links would make a path's meaning depend on what happens to exist on disk.
std::optional<std::string> resolve(const std::string& relative, Directory dir) {
    const std::string& base = Storage::directory(dir);
    if (base.empty()) {
        fileError(std::string("no ") + directoryName(dir) + " directory is set (\"" + relative + "\")");
        return std::nullopt;
    }
    // unlink, open and rename take C strings and would stop at the NUL, acting on a shorter path
    // than the one checked here.
    if (relative.find('\0') != std::string::npos) {
        fileError("path contains a NUL character");
        return std::nullopt;
    }
    if (!relative.empty() && relative.front() == '/') {
        fileError("absolute path \"" + relative + "\" refused");
        return std::nullopt;
    }
    // Used as a stack of the folders entered so far. "a/./b//../c" pushes a, pushes b, pops b and
    // pushes c, giving "a/c" under the base.
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= lets a start equal to the size run once more: an empty path or a trailing slash then
    // yields an empty part, which is skipped.
    while (start <= relative.size()) {
        std::size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        std::string part = relative.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Refused as soon as there is nothing left to pop, even if later parts would lead back
            // inside.
            if (parts.empty()) {
                fileError("path \"" + relative + "\" leaves the " + directoryName(dir) + " directory");
                return std::nullopt;
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    // With no parts left ("", "." or "a/..") the result is the base itself, and that is not an
    // error here. A base of "/" already ends in a slash, so none is added.
    std::string path = base;
    for (const auto& part : parts) {
        if (path.back() != '/') path += '/';
        path += part;
    }
    return path;
}

// Without append the old contents go when the file is opened, so a failure midway leaves a
// shortened file; writeAtomically avoids that. Parent folders are not created.
bool writeFile(const std::string& path, const std::string& contents, bool append) {
    std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!out) {
        fileError("cannot open \"" + path + "\" for writing: " + errnoText());
        return false;
    }
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Closing flushes the buffer, and a full disk may show only then, so the stream is tested
    // again afterwards.
    out.close();
    if (!out) {
        fileError("cannot write \"" + path + "\": " + errnoText());
        return false;
    }
    return true;
}

// write may take fewer bytes than asked: if 6 of 10 go out, p moves on by 6 and the loop sends the
// other 4. On false, errno still belongs to the failed write.
bool writeAll(int fd, const std::string& contents) {
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void Storage::setDirectory(Directory dir, const std::string& absolutePath) {
    // Trailing slashes go, so "/data/" is stored as "/data", while "/" stays. An empty path is
    // stored too and makes resolve refuse that directory.
    std::string path = absolutePath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    directories()[static_cast<std::size_t>(dir)] = path;
    // The writable directories must exist before the first save or photo goes into them.
    if (dir != Directory::Resource && !path.empty()) {
        std::error_code ec;
        fs::create_directories(path, ec);
        if (ec) fileError("cannot create \"" + path + "\": " + ec.message());
    }
}

const std::string& Storage::directory(Directory dir) {
    return directories()[static_cast<std::size_t>(dir)];
}

std::optional<std::string> Storage::pathFor(const std::string& relative, Directory dir) {
    return resolve(relative, dir);
}

std::optional<std::string> Storage::read(const std::string& relative, Directory dir) {
    auto path = resolve(relative, dir);
    if (!path) return std::nullopt;
    std::error_code ec;
    // Opening a directory as a stream can succeed on some systems, so it is ruled out beforehand.
    if (fs::is_directory(*path, ec)) {
        fileError("\"" + *path + "\" is a directory");
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        fileError("cannot open \"" + *path + "\": " + errnoText());
        return std::nullopt;
    }
    std::ostringstream buffer;
    // An empty file inserts nothing, which sets the fail flag on buffer only; the result is an
    // empty string, not nullopt.
    buffer << in.rdbuf();
    if (in.bad()) {
        fileError("cannot read \"" + *path + "\"");
        return std::nullopt;
    }
    return std::move(buffer).str();
}

bool Storage::write(const std::string& relative, Directory dir, const std::string& contents) {
    auto path = resolve(relative, dir);
    return path && writeFile(*path, contents, false);
}

bool Storage::append(const std::string& relative, Directory dir, const std::string& contents) {
    auto path = resolve(relative, dir);
    return path && writeFile(*path, contents, true);
}

bool Storage::remove(const std::string& relative, Directory dir) {
    auto path = resolve(relative, dir);
    if (!path) return false;
    std::error_code ec;
    // The link itself is examined, not its target, so a link to a folder can be deleted as a file.
    if (fs::is_directory(fs::symlink_status(*path, ec))) {
        fileError("\"" + *path + "\" is a directory, not a file");
        return false;
    }
    if (::unlink(path->c_str()) != 0) {
        fileError("cannot delete \"" + *path + "\": " + errnoText());
        return false;
    }
    return true;
}

bool Storage::writeAtomically(const std::string& relative, Directory dir, const std::string& contents) {
    auto path = resolve(relative, dir);
    if (!path) return false;
    if (relative.empty()) {
        fileError("no file name given");
        return false;
    }
    static std::atomic<unsigned> counter{0};
    // The process ID separates processes and the counter separates calls within one. The file sits
    // beside the target because rename cannot cross file systems.
    std::string temp = *path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fileError("cannot open \"" + temp + "\" for writing: " + errnoText());
        return false;
    }
    // fsync before the rename, so that after a crash the target holds either the old or the
    // new contents, never an empty file.
    bool ok = writeAll(fd, contents) && ::fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    std::string reason = ok ? "" : errnoText();
    // The descriptor is closed even after a failed write; a close error counts only if no earlier
    // step failed, so the first reason is the one logged.
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = errnoText();
    }
    if (ok && ::rename(temp.c_str(), path->c_str()) != 0) {
        ok = false;
        reason = errnoText();
    }
    if (!ok) {
        ::unlink(temp.c_str());
        fileError("cannot write \"" + *path + "\": " + reason);
    }
    return ok;
}

bool Storage::rename(const std::string& from, const std::string& to, Directory dir) {
    auto source = resolve(from, dir);
    if (!source) return false;
    auto target = resolve(to, dir);
    if (!target) return false;
    // An existing file at the target is replaced without a warning.
    if (::rename(source->c_str(), target->c_str()) != 0) {
        fileError("cannot rename \"" + *source + "\" to \"" + *target + "\": " + errnoText());
        return false;
    }
    return true;
}

bool Storage::isFile(const std::string& relative, Directory dir) {
    auto path = resolve(relative, dir);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

bool Storage::isDirectory(const std::string& relative, Directory dir) {
    auto path = resolve(relative, dir);
    std::error_code ec;
    return path && fs::is_directory(*path, ec);
}

bool Storage::makeDirectory(const std::string& relative, Directory dir) {
    auto path = resolve(relative, dir);
    if (!path) return false;
    std::error_code ec;
    fs::create_directories(*path, ec);
    // A directory that already exists counts as success: create_directories sets no error for it,
    // and this check confirms what is there.
    if (ec || !fs::is_directory(*path, ec)) {
        fileError("cannot create directory \"" + *path +
                  "\": " + (ec ? ec.message() : "a file is in the way"));
        return false;
    }
    return true;
}

std::vector<std::string> Storage::list(const std::string& relative, Directory dir) {
    std::vector<std::string> names;
    auto path = resolve(relative, dir);
    if (!path) return names;
    std::error_code ec;
    fs::directory_iterator it(*path, ec);
    if (ec) {
        fileError("cannot list \"" + *path + "\": " + ec.message());
        return names;
    }
    for (const auto& entry : it) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool Storage::removeDirectory(const std::string& relative, Directory dir) {
    auto path = resolve(relative, dir);
    if (!path) return false;
    // An empty or "." path would be the storage directory itself: wiping all of documents by
    // a missing folder name loses the player's game.
    if (*path == directory(dir)) {
        fileError("refusing to remove the " + std::string(directoryName(dir)) + " directory itself");
        return false;
    }
    std::error_code ec;
    // A link to a directory is refused here, not followed.
    auto status = fs::symlink_status(*path, ec);
    if (!fs::is_directory(status)) {
        fileError("\"" + *path + "\" is not a directory");
        return false;
    }
    // Removal can fail partway, so false may mean that some entries are already gone.
    fs::remove_all(*path, ec);
    if (ec) {
        fileError("cannot remove \"" + *path + "\": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace platform
