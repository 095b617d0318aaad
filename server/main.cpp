// lidomere-cloud: the game's cloud service (save transfer, error reports, the splash's puzzle
// list). Runs until SIGINT or SIGTERM.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include "server/CloudServer.h"

namespace {

void logLine(const std::string& line) {
    static std::mutex mutex;
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard lock(mutex);
    std::cerr << stamp << " " << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace lidomere::cloud;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ServerOptions::parse(args, error);
    if (!options) {
        std::cerr << error << "\n";
        return 2;
    }
    if (options->help) {
        std::cout << ServerOptions::usage();
        return 0;
    }

    // The list built beside the executable, unless another is named.
    if (options->puzzlesFile.empty()) {
        std::error_code ec;
        auto beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "cloud" / "puzzles.json";
        if (!ec && std::filesystem::is_regular_file(beside, ec)) options->puzzlesFile = beside.string();
    }

    // Signals go to one waiting thread, not into the middle of a request.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<CloudServer> server;
    try {
        auto store = openStore(options->database, options->threads, options->sqliteSyncEveryCommit);
        const std::string described = store->describe();
        server = std::make_unique<CloudServer>(*options, std::move(store), logLine);
        if (server->bind() < 0) {
            std::cerr << "lidomere-cloud: cannot listen on " << options->host << ":" << options->port << "\n";
            return 1;
        }
        const bool secure = !options->certFile.empty();
        // Tests and scripts read the port from this line.
        std::cout << "lidomere-cloud listening on " << (secure ? "https" : "http") << "://" << options->host
                  << ":" << server->port() << " with " << described << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "lidomere-cloud: " << e.what() << "\n";
        return 1;
    }

    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        logLine(std::string("stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
        server->stop();
    });
    server->run();
    // Stopped some other way than by a signal: wake the waiter so it can end.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}
