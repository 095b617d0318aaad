#pragma once
// Runs independent jobs on a few threads. Every job must be self-contained (its own random
// stream, its own output file), so the order they run in never changes a byte of output.

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

class JobPool {
public:
    struct Job {
        std::string name;
        std::function<void()> run;
        double weight = 1;  // rough cost, so long jobs start first
    };

    explicit JobPool(int threads);
    void add(std::string name, std::function<void()> run, double weight = 1);
    // Runs everything; returns the failures as "name: message" (empty when all succeeded).
    std::vector<std::string> runAll();
    // After runAll: the slowest jobs and their seconds, slowest first.
    [[nodiscard]] std::vector<std::pair<std::string, double>> slowest(size_t count) const;

private:
    int _threads;
    std::vector<Job> _jobs;
    std::vector<std::pair<std::string, double>> _times;
};

}  // namespace assetgen
