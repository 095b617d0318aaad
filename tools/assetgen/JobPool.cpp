/*
 * Runs queued jobs on several threads, the caller's among them, and returns the exceptions as
 * text. Workers draw indexes from one atomic counter over a list that must not change meanwhile,
 * so a running job must not call add.
 */
#include "JobPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

namespace assetgen {

JobPool::JobPool(int threads) : _threads(std::max(1, threads)) {}

void JobPool::add(std::string name, std::function<void()> run, double weight) {
    _jobs.push_back({std::move(name), std::move(run), weight});
}

std::vector<std::string> JobPool::runAll() {
    // Heavy jobs start first, so that a long one is not left running alone at the end.
    std::stable_sort(_jobs.begin(), _jobs.end(), [](const Job& a, const Job& b) { return a.weight > b.weight; });
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::vector<std::string> failures;
    // One slot for each job, sized beforehand, lets workers store times without a lock.
    _times.assign(_jobs.size(), {});
    auto worker = [&]() {
        for (size_t i = next++; i < _jobs.size(); i = next++) {
            auto start = std::chrono::steady_clock::now();
            try {
                _jobs[i].run();
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> g(lock);
                failures.push_back(_jobs[i].name + ": " + e.what());
            }
            _times[i] = {_jobs[i].name, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
        }
    };
    int n = std::min<int>(_threads, static_cast<int>(_jobs.size()));
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread is a worker too.
    for (int i = 1; i < n; ++i) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
    // Jobs finish in varying order; sorting makes the report repeatable.
    std::sort(failures.begin(), failures.end());
    _jobs.clear();
    return failures;
}

std::vector<std::pair<std::string, double>> JobPool::slowest(size_t count) const {
    auto t = _times;
    std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (t.size() > count) t.resize(count);
    return t;
}

}  // namespace assetgen
