#pragma once
// The cloud service: the game's save transfer and error reports over HTTP(S), and the splash's
// puzzle list. Every other path answers 404.
//
//   POST /cloud/save/upload.php      a cloud document (a JSON object whose "data" is the save)
//                                    -> its new save ID, or "0" when not taken
//   GET  /cloud/save/download.php?id=ID -> the save ("data") as JSON, or "0" with 404
//   POST /cloud/error/log.php        an error record (a JSON object) -> "1", or "0"
//   GET  /cloud/error/download.php?id=ID -> the record with "save" as JSON text, or "0"
//   GET  /tumbler/puzzles.json       the puzzle list file

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/RateLimiter.h"
#include "server/ServerOptions.h"
#include "server/Store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

namespace lidomere::cloud {

class CloudServer {
public:
    using Log = std::function<void(const std::string& line)>;

    // Throws std::runtime_error when HTTPS was asked for and the certificate or key is unusable.
    CloudServer(ServerOptions options, std::unique_ptr<Store> store, Log log);
    ~CloudServer();
    CloudServer(const CloudServer&) = delete;
    CloudServer& operator=(const CloudServer&) = delete;

    // Binds the listening socket; the bound port (the chosen one for port 0), or -1.
    int bind();
    // Serves until stop(); call after bind().
    void run();
    // Safe from any thread, also before run() has started serving.
    void stop();
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] int port() const { return _port; }

    // Drops what is older than the retention period; how many went. The service runs this
    // itself at start and every hour.
    std::int64_t expireNow();

    // Seconds since the epoch; replaceable to test retention.
    std::function<std::int64_t()> clock;

private:
    void _routes();
    void _upload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                 Kind kind);
    void _downloadSave(const httplib::Request& req, httplib::Response& res);
    void _downloadReport(const httplib::Request& req, httplib::Response& res);
    // The body of an upload, or nothing (with the refusal written to `res`) when it is too
    // large; the size is checked before anything is read.
    std::optional<std::string> _readBody(const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& reader);
    [[nodiscard]] std::string _clientAddress(const httplib::Request& req) const;
    // True when the client may go on; otherwise the refusal is written to `res`.
    bool _admit(RateLimiter& limiter, const httplib::Request& req, httplib::Response& res);
    [[nodiscard]] std::int64_t _oldestKept() const;
    void _sweepLoop();

    ServerOptions _options;
    std::unique_ptr<Store> _store;
    Log _log;
    std::unique_ptr<httplib::Server> _http;
    RateLimiter _lookups, _uploads;
    std::optional<std::string> _puzzles;
    int _port = -1;

    std::mutex _sweepMutex;
    std::condition_variable _sweepWake;
    bool _stopping = false;
    std::thread _sweeper;
};

}  // namespace lidomere::cloud
