/*
 * Serves an HTTP or HTTPS interface that stores uploaded JSON documents under generated IDs and
 * returns them by ID. An upload or lookup passes a rate limit per client address, then checks of
 * its body or ID, and then reaches the store. The order of use is construct, bind, run; run blocks
 * until another thread calls stop. Handlers run on pool threads beside a sweeper thread, so the
 * store, the limiters and the log function must stand concurrent calls. The sweeper removes
 * documents past their retention, and lookups pass the same age limit to the store.
 */
#include "server/CloudServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "server/SaveId.h"

namespace lidomere::cloud {

namespace {

using Json = nlohmann::json;

constexpr int kIdAttempts = 8;
constexpr auto kSweepEvery = std::chrono::hours(1);

void answer(httplib::Response& res, int status, const std::string& text,
            const char* type = "text/plain; charset=utf-8") {
    res.status = status;
    res.set_content(text, type);
}

// A refusal the client reads as "not taken" or "not found".
void refuse(httplib::Response& res, int status) {
    answer(res, status, "0");
}

// Deeper than any save the game writes: such a body is refused before it is stored, since
// writing it out again (a download) recurses once per level.
constexpr int kMaxDepth = 100;

std::optional<Json> parseObject(const std::string& text) {
    bool tooDeep = false;
    // Once the limit is passed, the guard drops every further value, so no more of the tree is
    // built. The flag is tested separately afterwards because a dropped value is not a parse
    // error.
    Json::parser_callback_t guard = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    // The last argument turns off exceptions: malformed text comes back as a discarded value and
    // ends as nullopt.
    Json value = Json::parse(text, guard, false);
    if (tooDeep || value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

// Used for rate limiting, where a change of the system clock must not grant or withhold requests.
double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

const char* nameOf(Kind kind) {
    return kind == Kind::Save ? "save" : "error report";
}

}  // namespace

// The limiters read _options, not the moved-from parameter, so _options must be declared before
// them in the class. A rate of 600 a minute raises the burst to at least 10. A null log is
// replaced by an empty function, so _log can be called without a check.
CloudServer::CloudServer(ServerOptions options, std::unique_ptr<Store> store, Log log)
    : _options(std::move(options)),
      _store(std::move(store)),
      _log(log ? std::move(log) : [](const std::string&) {}),
      // A high rate also needs room for the bursts it implies.
      _lookups(_options.lookupsPerMinute, std::max(_options.lookupBurst, _options.lookupsPerMinute / 60.0)),
      _uploads(_options.uploadsPerMinute, std::max(_options.uploadBurst, _options.uploadsPerMinute / 60.0)) {
    // Wall-clock seconds since the Unix epoch: stored times are compared with it after a restart,
    // which a steady clock could not support.
    clock = [] {
        using namespace std::chrono;
        return static_cast<std::int64_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
    };
    if (!_options.certFile.empty()) {
        // The constructor does not throw for an unusable certificate or key, so validity is asked
        // for. Startup then fails, with no fallback to plain HTTP.
        auto secure = std::make_unique<httplib::SSLServer>(_options.certFile.c_str(), _options.keyFile.c_str());
        if (!secure->is_valid())
            throw std::runtime_error("cannot use the certificate \"" + _options.certFile + "\" with the key \"" +
                                     _options.keyFile + "\"");
        _http = std::move(secure);
    } else {
        _http = std::make_unique<httplib::Server>();
    }
    if (!_options.puzzlesFile.empty()) {
        std::ifstream in(_options.puzzlesFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Read once and served from memory, so a changed file takes effect only after a restart. A
        // bad list costs just this one route; the server still starts.
        Json list = Json::parse(text.str(), nullptr, false);
        if (!in || list.is_discarded() || !list.is_array())
            _log("puzzle list \"" + _options.puzzlesFile + "\" is missing or not a JSON array; not serving one");
        else
            _puzzles = list.dump();
    }
    _routes();
}

// The sweeper uses the members, so it must have ended before they are destroyed, and destroying a
// joinable thread would end the program. If run never started it, there is nothing to join.
CloudServer::~CloudServer() {
    stop();
    if (_sweeper.joinable()) _sweeper.join();
}

void CloudServer::_routes() {
    const int threads = _options.threads;
    // The library takes ownership of the raw pointer.
    _http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    _http->set_payload_max_length(_options.maxBody);
    // A connection occupies a pool thread, so these limits of ten seconds keep an idle client from
    // holding one for long.
    _http->set_read_timeout(10, 0);
    _http->set_write_timeout(10, 0);
    _http->set_keep_alive_timeout(10);
    _http->set_tcp_nodelay(true);

    // Taking a ContentReader means the body has not been read when the handler starts, so the rate
    // limit and the length check come first.
    _http->Post("/cloud/save/upload.php",
                [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                    _upload(req, res, reader, Kind::Save);
                });
    _http->Post("/cloud/error/log.php",
                [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                    _upload(req, res, reader, Kind::Report);
                });
    _http->Get("/cloud/save/download.php",
               [this](const httplib::Request& req, httplib::Response& res) { _downloadSave(req, res); });
    _http->Get("/cloud/error/download.php",
               [this](const httplib::Request& req, httplib::Response& res) { _downloadReport(req, res); });
    _http->Get("/tumbler/puzzles.json", [this](const httplib::Request&, httplib::Response& res) {
        if (_puzzles)
            answer(res, 200, *_puzzles, "application/json");
        else
            answer(res, 404, "Not found");
    });

    // Also called for refusals that handlers have already written, so a response with a body is
    // left alone. That keeps the "0" of a missing document apart from the "Not found" of an
    // unknown path.
    _http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 404)
            answer(res, 404, "Not found");
        else
            refuse(res, res.status);
    });
    // Catches what a handler lets through, such as a store error during a download. The details go
    // to the log; the client sees only 500 and "0".
    _http->set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr e) {
        std::string what = "unknown exception";
        try {
            if (e) std::rethrow_exception(e);
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) {
        }
        _log("error: " + req.method + " " + req.path + ": " + what);
        refuse(res, 500);
    });
    if (_options.verbose) {
        _http->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            // The path only: a query holds an ID, a body a player's save.
            _log(_clientAddress(req) + " " + req.method + " " + req.path + " " + std::to_string(res.status));
        });
    }
}

// Port 0 lets the system choose a free port. Returns the port in use, or -1 on failure, and must
// have succeeded before run.
int CloudServer::bind() {
    if (_options.port == 0)
        _port = _http->bind_to_any_port(_options.host);
    else
        _port = _http->bind_to_port(_options.host, _options.port) ? _options.port : -1;
    return _port;
}

void CloudServer::run() {
    {
        // Makes the test of _stopping and the start of the thread one step as seen by stop. The
        // lock is released before listening, otherwise stop could never take it.
        std::lock_guard lock(_sweepMutex);
        if (_stopping) return;
        // Assigning over a thread that is still joinable would end the program, so a second call
        // keeps the first sweeper.
        if (!_sweeper.joinable()) _sweeper = std::thread([this] { _sweepLoop(); });
    }
    _http->listen_after_bind();
}

void CloudServer::stop() {
    {
        // Set under the mutex so that the sweeper cannot miss it between testing the flag and
        // going to sleep. It is never reset, so a stopped server cannot be run again.
        std::lock_guard lock(_sweepMutex);
        _stopping = true;
    }
    _sweepWake.notify_all();
    _http->stop();
}

bool CloudServer::isRunning() const {
    return _http->is_running();
}

// Without a retention period the limit is 0, the epoch itself. Otherwise, 30 days at a clock of
// 1,000,000,000 gives 997,408,000. Widening before the multiplication keeps long periods from
// overflowing an int.
std::int64_t CloudServer::_oldestKept() const {
    if (_options.retentionDays <= 0) return 0;
    return clock() - static_cast<std::int64_t>(_options.retentionDays) * 86400;
}

std::int64_t CloudServer::expireNow() {
    if (_options.retentionDays <= 0) return 0;
    return _store->expire(_oldestKept());
}

void CloudServer::_sweepLoop() {
    std::unique_lock lock(_sweepMutex);
    while (!_stopping) {
        // Released during the sweep so that a slow store does not hold up stop. The first sweep
        // runs at once, not after an hour.
        lock.unlock();
        try {
            if (std::int64_t removed = expireNow(); removed > 0)
                _log("retention: removed " + std::to_string(removed) + " expired saves and reports");
        } catch (const std::exception& e) {
            _log(std::string("retention: ") + e.what());
        }
        lock.lock();
        // The predicate covers spurious wake-ups and a stop that arrived during the sweep.
        _sweepWake.wait_for(lock, kSweepEvery, [this] { return _stopping; });
    }
}

// The header is usable only behind a proxy that appends to it, since otherwise clients choose
// their own address. "a, b" yields "b" after trimming; a blank last entry falls back to the peer's
// address.
std::string CloudServer::_clientAddress(const httplib::Request& req) const {
    if (_options.trustForwardedFor && req.has_header("X-Forwarded-For")) {
        // The last entry is the one our own proxy added; earlier ones are the client's word.
        std::string chain = req.get_header_value("X-Forwarded-For");
        std::string last = chain.substr(chain.rfind(',') == std::string::npos ? 0 : chain.rfind(',') + 1);
        last.erase(0, last.find_first_not_of(" \t"));
        last.erase(last.find_last_not_of(" \t") + 1);
        if (!last.empty()) return last;
    }
    return req.remote_addr;
}

// On false the response is already complete and the caller just returns. Both downloads share one
// limiter, so they draw on the same allowance.
bool CloudServer::_admit(RateLimiter& limiter, const httplib::Request& req, httplib::Response& res) {
    if (limiter.allow(_clientAddress(req), monotonicSeconds())) return true;
    res.set_header("Retry-After", "60");
    refuse(res, 429);
    return false;
}

// An empty result means the refusal has already been written to res; an empty body is a different
// case and comes back as an empty string.
std::optional<std::string> CloudServer::_readBody(const httplib::Request& req, httplib::Response& res,
                                                  const httplib::ContentReader& reader) {
    auto tooLarge = [&] {
        // The rest of the body is never read, so the connection cannot carry another request.
        res.set_header("Connection", "close");
        refuse(res, 413);
        return std::nullopt;
    };
    // Refuses an oversized body before reading it. Chunked requests carry no such header, so the
    // reader below counts as well.
    if (req.has_header("Content-Length")) {
        const std::string text = req.get_header_value("Content-Length");
        std::size_t length = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
        // The whole text must be a number: "12abc" stops at the a and is refused, as is a value
        // too large for size_t.
        if (error != std::errc() || end != text.data() + text.size()) {
            res.set_header("Connection", "close");
            refuse(res, 400);
            return std::nullopt;
        }
        if (length > _options.maxBody) return tooLarge();
    }
    std::string body;
    bool exceeded = false;
    reader([&](const char* data, std::size_t size) {
        // Tested before appending, so body never grows past the limit: with a limit of 100 and 80
        // bytes held, a piece of 30 is refused. Returning false stops the reader.
        if (body.size() + size > _options.maxBody) {
            exceeded = true;
            return false;
        }
        body.append(data, size);
        return true;
    });
    if (exceeded) return tooLarge();
    return body;
}

void CloudServer::_upload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                          Kind kind) {
    if (!_admit(_uploads, req, res)) return;
    auto body = _readBody(req, res, reader);
    if (!body) return;
    // Parsed only as a check; the text is stored exactly as received and parsed again on download.
    auto document = parseObject(*body);
    // A save must carry the save itself, which is what a download hands back.
    if (!document || (kind == Kind::Save && !(document->contains("data") && (*document)["data"].is_object()))) {
        refuse(res, 400);
        return;
    }
    try {
        for (int attempt = 0; attempt < kIdAttempts; ++attempt) {
            const std::string id = SaveId::generate();
            // Relying on insert to report a taken ID, with no lookup beforehand, leaves no gap in
            // which two uploads could claim the same one.
            if (!_store->insert(kind, id, *body, clock())) continue;  // taken: draw another
            if (kind == Kind::Report) {
                _log("stored error report " + id + " (" + std::to_string(body->size()) + " bytes)");
                answer(res, 200, "1");
            } else {
                // The sender of a save needs its ID to fetch it again; the sender of a report gets
                // only "1", and its ID goes to the log.
                answer(res, 200, id);
            }
            return;
        }
        _log(std::string("error: no free ID for a ") + nameOf(kind) + " after " + std::to_string(kIdAttempts) +
             " attempts");
    } catch (const std::exception& e) {
        _log(std::string("error: cannot store a ") + nameOf(kind) + ": " + e.what());
    }
    refuse(res, 503);
}

void CloudServer::_downloadSave(const httplib::Request& req, httplib::Response& res) {
    if (!_admit(_lookups, req, res)) return;
    // An ID that cannot be normalised comes back empty and never reaches the store. Malformed,
    // unknown and expired IDs all get the same 404.
    const std::string id = SaveId::normalise(req.get_param_value("id"));
    std::optional<std::string> stored;
    if (!id.empty()) stored = _store->find(Kind::Save, id, _oldestKept());
    auto document = stored ? parseObject(*stored) : std::nullopt;
    // The document is not const, so asking for an absent "data" inserts a null, which fails the
    // test without an exception.
    if (!document || !(*document)["data"].is_object()) {
        refuse(res, 404);
        return;
    }
    answer(res, 200, (*document)["data"].dump(), "application/json");
}

void CloudServer::_downloadReport(const httplib::Request& req, httplib::Response& res) {
    if (!_admit(_lookups, req, res)) return;
    const std::string id = SaveId::normalise(req.get_param_value("id"));
    if (id.empty()) {
        refuse(res, 404);
        return;
    }
    std::optional<Json> record;
    // Reports are searched before saves, so a report wins if both kinds hold the same ID.
    if (auto stored = _store->find(Kind::Report, id, _oldestKept())) record = parseObject(*stored);
    if (!record) {
        // A report the player sent from the error popup went up as a save: {save, error}.
        if (auto stored = _store->find(Kind::Save, id, _oldestKept())) {
            auto document = parseObject(*stored);
            if (document && (*document)["data"].is_object()) {
                // A stored {"data": {"save": S, "error": E}} is turned into E with S added as its
                // "save", the same shape as a directly uploaded report. If "error" is absent or
                // not an object, record stays empty and the answer is 404.
                Json data = (*document)["data"];
                if (data["error"].is_object()) {
                    record = data["error"];
                    (*record)["save"] = data["save"];
                }
            }
        }
    }
    if (!record) {
        refuse(res, 404);
        return;
    }
    // The save travels as JSON text inside the report.
    if (auto it = record->find("save"); it != record->end() && !it->is_string()) *it = it->dump();
    answer(res, 200, record->dump(), "application/json");
}

}  // namespace lidomere::cloud
