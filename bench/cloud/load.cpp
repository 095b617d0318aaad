// A bounded load run against a real lidomere-cloud process on loopback: mixed uploads and
// downloads at a fixed rate (open loop: each request has its time slot, and its latency counts
// from that slot, so a stalled service cannot hide its queue), then a check that every
// acknowledged upload downloads exactly as sent. With --kill-after the service is killed with
// SIGKILL in the middle of the run and started again on the same database before the check.
//
//   cloud_load [--rate 500] [--seconds 20] [--clients 32] [--kill-after S] [--server PATH]
//              [--sqlite-sync full|normal]
//
// Exits 1 when an acknowledged save is lost or changed (or the service cannot be started), 0
// otherwise; latency figures are printed, not judged.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

namespace {

// A port of 0 means the service did not come up; callers test the port, not the pid.
struct Service {
    pid_t pid = -1;
    int port = 0;
};

// Starts the service and reads its port from the line it prints once listening.
Service start(const std::string& program, const std::string& database, int threads, const std::string& sync) {
    int out[2];
    if (::pipe(out) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        // Kept in a named string because execl needs the characters to stay alive until the new
        // program replaces this one. Both calls of this function come while no worker thread runs,
        // so the fork copies a single-threaded process.
        const std::string threadCount = std::to_string(threads);
        ::execl(program.c_str(), program.c_str(), "--listen", "127.0.0.1:0", "--database", database.c_str(),
                "--lookups-per-minute", "0", "--uploads-per-minute", "0", "--threads", threadCount.c_str(), "--sqlite-sync", sync.c_str(),
                static_cast<char*>(nullptr));
        // Reached only when execl fails. Only stdout was redirected, so this message still goes to
        // the parent's stderr, and _exit then leaves without flushing stdio buffers copied from
        // the parent.
        std::perror("exec lidomere-cloud");
        ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    // Reads byte by byte up to the first newline. The parent's copy of the write end is already
    // closed, so a child that exits before printing gives end of file here instead of an endless
    // wait.
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    Service service;
    service.pid = pid;
    const std::string marker = "127.0.0.1:";
    const auto at = line.find(marker);
    if (at != std::string::npos) service.port = std::atoi(line.c_str() + at + marker.size());
    return service;
}

// Sorts its own copy, so the caller's list keeps its order. The rank is rounded to the nearest
// index: for 5 values and p = 90, 0.9 * 4 + 0.5 = 4.1 gives index 4, the largest.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// An empty list prints zeros; the maximum needs its own test because max_element would return the
// end iterator.
void report(const char* what, const std::vector<double>& ms) {
    std::printf("  %-9s %7zu requests   p50 %6.2f ms   p90 %6.2f ms   p99 %6.2f ms   max %7.2f ms\n", what, ms.size(),
                percentile(ms, 50), percentile(ms, 90), percentile(ms, 99),
                ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
}

// A save of a few kilobytes, different for every upload.
std::string saveDocument(std::uint64_t n) {
    // The document depends on n alone, so the final check can rebuild it from the number instead
    // of keeping every body. For n = 1, flag0 is 31 % 7 = 3 and flag1 is 4.
    Json flags = Json::object();
    for (int i = 0; i < 60; ++i) flags["flag" + std::to_string(i)] = (n * 31 + static_cast<std::uint64_t>(i)) % 7;
    Json data = {{"frames", n}, {"flags", flags}, {"scene", {{"current", "chapter3/main"}, {"sceneHistory", {"intro"}}}},
                 {"puzzles", {{"lamp", 1}, {"n" + std::to_string(n), 1}}}};
    return Json{{"time", 1766620000 + n}, {"game", "lidomere"}, {"data", data}, {"version", "0.1.0"}, {"build", 1}}
        .dump();
}

}  // namespace

int main(int argc, char** argv) {
    // A negative killAfter means no kill; 0 kills the service at the first slot.
    double rate = 500, seconds = 20, killAfter = -1;
    std::string sync = "full";
    int clients = 32;
    // Two levels above this program: build/bench/cloud_load looks for build/lidomere-cloud.
    std::string program = (fs::path(argv[0]).parent_path().parent_path() / "lidomere-cloud").string();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--rate") rate = std::atof(argv[i + 1]);
        else if (arg == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (arg == "--clients") clients = std::atoi(argv[i + 1]);
        else if (arg == "--kill-after") killAfter = std::atof(argv[i + 1]);
        else if (arg == "--server") program = argv[i + 1];
        else if (arg == "--sqlite-sync") sync = argv[i + 1];
        else {
            std::cerr << "cloud_load: unknown option " << arg << "\n";
            return 2;
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
    // Changed before the service starts, which inherits this environment, and before any worker
    // thread could be reading it.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) ::unsetenv(name);
    // The process ID in the name keeps runs at the same time from sharing a database.
    const fs::path dir = fs::temp_directory_path() / ("lidomere-load-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string database = "sqlite:" + (dir / "cloud.db").string();

    Service service = start(program, database, clients, sync);
    if (service.port <= 0) {
        std::cerr << "cloud_load: cannot start " << program << "\n";
        return 1;
    }
    std::atomic<int> port{service.port};
    const auto total = static_cast<std::uint64_t>(rate * seconds);
    // The first slot lies 100 ms ahead, leaving time to create the workers before requests are
    // due.
    const auto begin = Clock::now() + std::chrono::milliseconds(100);
    // The due time of request n: at 500 per second, request 1000 is due 2 s after begin.
    auto slot = [&](std::uint64_t n) {
        return begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / rate));
    };

    // Guards the two containers of acknowledged uploads and both latency lists while workers run.
    // After the joins the main thread reads them without it.
    std::mutex mutex;
    std::vector<std::string> ids;              // acknowledged uploads, in order
    std::map<std::string, std::uint64_t> sent;  // ID -> which document
    std::vector<double> uploadMs, downloadMs;
    std::atomic<std::uint64_t> next{0}, failed{0}, wrong{0};
    std::atomic<bool> killed{false};

    std::vector<std::thread> workers;
    for (int w = 0; w < clients; ++w) {
        workers.emplace_back([&, w] {
            std::mt19937_64 random(static_cast<std::uint64_t>(w) * 7919u + 1);
            std::unique_ptr<httplib::Client> client;
            int clientPort = 0;
            // The shared counter gives each number to one worker. A worker still busy when its
            // next slot passes does not sleep: a request due at 2.000 s, sent at 2.050 s and
            // answered at 2.060 s counts as 60 ms.
            for (std::uint64_t n; (n = next++) < total;) {
                std::this_thread::sleep_until(slot(n));
                // Once the service is killed, the remaining numbers are still taken at their slots
                // but counted as failed without being sent.
                if (killed) {
                    ++failed;
                    continue;
                }
                // Each worker keeps one connection across requests; a failure drops the client, so
                // the next request starts with a new one.
                if (!client || clientPort != port) {
                    clientPort = port;
                    client = std::make_unique<httplib::Client>("127.0.0.1", clientPort);
                    client->set_keep_alive(true);
                    // As the game's HTTP client does: a body sent after its headers must not wait
                    // for the acknowledgement of the headers.
                    client->set_tcp_nodelay(true);
                    client->set_connection_timeout(2, 0);
                    client->set_read_timeout(5, 0);
                }
                std::string id;
                {
                    // Odd numbers download a random acknowledged save, even ones upload. An odd
                    // number that finds no acknowledged save yet uploads too. The ID is copied so
                    // that the request itself runs without the lock.
                    std::lock_guard lock(mutex);
                    if (n % 2 == 1 && !ids.empty()) id = ids[random() % ids.size()];
                }
                if (id.empty()) {
                    auto result = client->Post("/cloud/save/upload.php", saveDocument(n), "application/json");
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - slot(n)).count();
                    // A body of "0" is a refusal even with status 200. A failed upload enters
                    // neither the latencies nor the final check, as its save was never
                    // acknowledged.
                    if (!result || result->status != 200 || result->body == "0") {
                        ++failed;
                        client.reset();
                        continue;
                    }
                    // Recorded only after the acknowledgement, so downloads never ask for a save
                    // still on its way.
                    std::lock_guard lock(mutex);
                    uploadMs.push_back(ms);
                    ids.push_back(result->body);
                    sent[result->body] = n;
                } else {
                    auto result = client->Get(("/cloud/save/download.php?id=" + id).c_str());
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - slot(n)).count();
                    // Only the status matters here; contents are compared after the run.
                    if (!result || result->status != 200) {
                        ++failed;
                        client.reset();
                        continue;
                    }
                    std::lock_guard lock(mutex);
                    downloadMs.push_back(ms);
                }
            }
        });
    }
    std::thread killer;
    if (killAfter >= 0) {
        killer = std::thread([&] {
            // The flag is set before the signal, so workers stop sending first; requests already
            // under way may still fail.
            std::this_thread::sleep_until(begin + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(killAfter)));
            killed = true;
            ::kill(service.pid, SIGKILL);
        });
    }
    for (auto& worker : workers) worker.join();
    // Joined before the service is replaced below, because the killer reads its pid.
    if (killer.joinable()) killer.join();
    // Taken before the restart and the check, so neither counts as run time.
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();

    int status = 0;
    // The killed process is waited for first, so it is gone before its successor opens the same
    // database.
    if (killAfter >= 0) {
        ::waitpid(service.pid, &status, 0);
        std::printf("service killed with SIGKILL %.1f s into the run; started again on the same database\n", killAfter);
        // The new process picks its own port, which is why the check below uses service.port.
        service = start(program, database, 4, sync);
        if (service.port <= 0) {
            std::cerr << "cloud_load: the service does not start again\n";
            return 1;
        }
    }

    // Every acknowledged upload, exactly as sent.
    httplib::Client checker("127.0.0.1", service.port);
    std::uint64_t lost = 0;
    for (const auto& [id, n] : sent) {
        auto result = checker.Get(("/cloud/save/download.php?id=" + id).c_str());
        if (!result || result->status != 200) {
            ++lost;
            continue;
        }
        // Only the "data" part is expected back. Comparing parsed values ignores spacing and key
        // order.
        if (Json::parse(result->body, nullptr, false) != Json::parse(saveDocument(n))["data"]) ++wrong;
    }
    ::kill(service.pid, SIGTERM);
    ::waitpid(service.pid, &status, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);

    // Percentiles of the whole need the merged values; they cannot be derived from the two
    // separate results.
    std::vector<double> all = uploadMs;
    all.insert(all.end(), downloadMs.begin(), downloadMs.end());
    std::printf("%llu requests scheduled at %.0f/s over %.1f s (%.1f s elapsed), %d clients\n",
                static_cast<unsigned long long>(total), rate, seconds, elapsed, clients);
    report("uploads", uploadMs);
    report("downloads", downloadMs);
    report("all", all);
    std::printf("  failed or unanswered: %llu\n", static_cast<unsigned long long>(failed.load()));
    // Changed saves count as downloadable: of 5000 with 2 lost and 1 changed, 4998 are reported.
    std::printf("acknowledged uploads: %zu, downloadable afterwards: %zu, lost: %llu, changed: %llu\n", sent.size(),
                sent.size() - lost, static_cast<unsigned long long>(lost), static_cast<unsigned long long>(wrong.load()));
    // Failed requests do not affect the exit code.
    return lost == 0 && wrong == 0 ? 0 : 1;
}
