#pragma once
// The resource tree the generator writes into. Files are written whole (temporary file, then
// rename) and only when their bytes change, so an interrupted run never leaves half a file and
// an unchanged asset keeps its time stamp.

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace assetgen {

class OutputTree {
public:
    explicit OutputTree(std::string root);
    // `relative` uses "/" separators; parent folders are created. Throws on failure.
    void write(const std::string& relative, const std::string& bytes);
    [[nodiscard]] const std::string& root() const { return _root; }
    [[nodiscard]] int written() const { return _written.load(); }
    [[nodiscard]] int unchanged() const { return _unchanged.load(); }
    // Every path written or found unchanged in this run.
    [[nodiscard]] std::set<std::string> produced() const;
    // Deletes the files of an earlier run's list that this run no longer produces (art that
    // was removed from a source), so the resource tree holds nothing stale.
    int removeStale(const std::set<std::string>& earlier) const;

private:
    std::string _root;
    std::atomic<int> _written{0};
    std::atomic<int> _unchanged{0};
    mutable std::mutex _lock;
    std::set<std::string> _produced;
};

}  // namespace assetgen
