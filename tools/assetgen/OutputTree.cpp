/*
 * Writes files from several threads at once and counts them. write() notes the path, compares the
 * bytes with those on disk and replaces the file only if they differ; removeStale() then deletes
 * earlier paths that were not noted, so it must run after the last write.
 */
#include "OutputTree.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace assetgen {

OutputTree::OutputTree(std::string root) : _root(std::move(root)) {}

void OutputTree::write(const std::string& relative, const std::string& bytes) {
    if (relative.empty() || relative[0] == '/' || relative.find("..") != std::string::npos)
        throw std::runtime_error("refusing to write outside the resource tree: " + relative);
    {
        std::lock_guard<std::mutex> g(_lock);
        // Noted before any disk work, so a file whose write fails still counts as produced and its
        // earlier copy is not removed as stale.
        _produced.insert(relative);
    }
    fs::path target = fs::path(_root) / relative;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw std::runtime_error("cannot create " + target.parent_path().string() + ": " + ec.message());
    {
        std::ifstream in(target, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            if (old.str() == bytes) {
                ++_unchanged;
                return;
            }
        }
    }
    std::ostringstream tmpName;
    // The thread id keeps two threads off one temporary name, and using the target's folder keeps
    // the rename within one directory.
    tmpName << target.filename().string() << ".tmp" << std::hash<std::thread::id>{}(std::this_thread::get_id());
    fs::path tmp = target.parent_path() / tmpName.str();
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp);
        throw std::runtime_error("cannot replace " + target.string() + ": " + ec.message());
    }
    ++_written;
}

std::set<std::string> OutputTree::produced() const {
    std::lock_guard<std::mutex> g(_lock);
    return _produced;
}

int OutputTree::removeStale(const std::set<std::string>& earlier) const {
    auto now = produced();
    int removed = 0;
    for (const auto& rel : earlier) {
        // The old list must pass the path rule of write() too, so an absolute path or one with
        // ".." is skipped.
        if (now.count(rel) || rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos) continue;
        std::error_code ec;
        if (fs::remove(fs::path(_root) / rel, ec)) ++removed;
    }
    return removed;
}

}  // namespace assetgen
