/*
 * Runs a CloudServer on a background thread for as long as the object lives. The constructor opens
 * the store, binds, starts the thread and waits for the server to report that it is running, so a
 * test can send requests straight away; the destructor stops and joins it. Log lines arrive
 * through a callback and are kept under a mutex for log() to copy.
 */
#pragma once
// The real cloud service, in this process, on 127.0.0.1 at a port the system picks, with a
// fresh SQLite file (or another database). Tests talk to it over real HTTP.

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "server/CloudServer.h"
#include "support/Headless.h"

namespace testsupport {

class LocalCloud {
public:
    explicit LocalCloud(lidomere::cloud::ServerOptions options = defaults(), std::string database = {}) {
        options.host = "127.0.0.1";
        options.port = 0;
        if (database.empty()) database = "sqlite:" + makeTempDir("cloud") + "/cloud.db";
        options.database = database;
        _server = std::make_unique<lidomere::cloud::CloudServer>(
            options, lidomere::cloud::openStore(database, options.threads), [this](const std::string& line) {
                std::lock_guard lock(_mutex);
                _log.push_back(line);
            });
        // Binding before the thread starts fixes the port and lets a failure throw here, with no
        // thread yet to join.
        if (_server->bind() <= 0) throw std::runtime_error("the test cloud cannot bind");
        _thread = std::thread([this] { _server->run(); });
        // Waits for at least a second if the server never reports running, then carries on without
        // an error.
        for (int i = 0; i < 1000 && !_server->isRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() has to come first: join() returns once run() does.
    ~LocalCloud() {
        _server->stop();
        _thread.join();
    }
    // The thread and the log callback both hold `this`, so the object must stay where it is.
    LocalCloud(const LocalCloud&) = delete;
    LocalCloud& operator=(const LocalCloud&) = delete;

    // Generous limits: most tests are not about them.
    static lidomere::cloud::ServerOptions defaults() {
        lidomere::cloud::ServerOptions options;
        options.lookupsPerMinute = 0;
        options.uploadsPerMinute = 0;
        options.threads = 4;
        return options;
    }

    [[nodiscard]] int port() const { return _server->port(); }
    [[nodiscard]] std::string base() const { return "http://127.0.0.1:" + std::to_string(port()); }
    lidomere::cloud::CloudServer& server() { return *_server; }
    [[nodiscard]] std::vector<std::string> log() const {
        std::lock_guard lock(_mutex);
        return _log;
    }

private:
    std::unique_ptr<lidomere::cloud::CloudServer> _server;
    std::thread _thread;
    mutable std::mutex _mutex;
    std::vector<std::string> _log;
};

}  // namespace testsupport
