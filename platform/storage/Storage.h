#pragma once
// Storage directories and files. Paths given to these functions are relative to a directory;
// a relative path that would leave its directory ("..", an absolute path) is refused.

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Directory { Resource, Documents, Temporary, Caches };

class Storage {
public:
    // Set by Runtime::init from its options; usable on their own in tools and tests.
    static void setDirectory(Directory dir, const std::string& absolutePath);
    [[nodiscard]] static const std::string& directory(Directory dir);

    // The absolute path of `relative` inside `dir`, or nothing when it would escape it.
    [[nodiscard]] static std::optional<std::string> pathFor(const std::string& relative, Directory dir);

    [[nodiscard]] static std::optional<std::string> read(const std::string& relative, Directory dir);
    static bool write(const std::string& relative, Directory dir, const std::string& contents);
    static bool append(const std::string& relative, Directory dir, const std::string& contents);
    static bool remove(const std::string& relative, Directory dir);
    // Writes to a temporary file beside the target and renames it over the target.
    static bool writeAtomically(const std::string& relative, Directory dir, const std::string& contents);
    static bool rename(const std::string& from, const std::string& to, Directory dir);
    [[nodiscard]] static bool isFile(const std::string& relative, Directory dir);
    [[nodiscard]] static bool isDirectory(const std::string& relative, Directory dir);

    // Creates the directory and its parents.
    static bool makeDirectory(const std::string& relative, Directory dir);
    // Names of the entries (not "." or ".."), sorted.
    [[nodiscard]] static std::vector<std::string> list(const std::string& relative, Directory dir);
    // Removes the directory and everything in it.
    static bool removeDirectory(const std::string& relative, Directory dir);
};

}  // namespace platform
