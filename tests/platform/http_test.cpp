/*
 * Checks the platform's HTTP client against a real loopback server. A request is started on the
 * test thread, and its callback is expected later, on that same thread, from inside
 * Http::waitAndPoll or Http::poll. The fixture brings a fresh server up for each test, and
 * answer() starts one request and polls until its reply is in. The handlers run on the server's
 * threads, so the uploads they record and the flag that releases a slow reply are guarded by one
 * mutex. The client's timeout, error handler and library choice are global, so TearDown puts them
 * back.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/core/Runtime.h"
#include "platform/net/Http.h"
#include "platform/net/HttpBackend.h"
#include "support/Headless.h"

namespace fs = std::filesystem;
using platform::Http;
using platform::HttpResponse;

namespace {

// What one POST to /upload looked like from the server's side, copied so that a test can look at
// it after the handler has returned.
struct Received {
    std::string method, body, contentType;
};

// A real server on 127.0.0.1 with an ephemeral port, answering in its own threads.
class HttpTest : public ::testing::Test {
protected:
    // Runs once, before this fixture starts a server thread: unsetenv must not race with another
    // thread that reads the environment.
    static void SetUpTestSuite() {
        // A proxy from the environment would not reach our loopback server.
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::unsetenv(name);
    }
    // The routes are registered and the file body is filled before the listening thread starts, so
    // the handlers find both finished and need no lock for them.
    void SetUp() override {
        _dir = testsupport::makeTempDir("http");
        _fileBody.resize(200000);
        // Byte i is i * 7919 mod 251: 0, 138, 25 and so on. The pattern repeats after 251 bytes,
        // which does not divide a block size such as 4096, so a lost, doubled or swapped block
        // shows up as a difference. It also holds zero bytes, which text handling would stumble
        // over.
        for (std::size_t i = 0; i < _fileBody.size(); ++i) _fileBody[i] = static_cast<char>((i * 7919) % 251);

        _server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        // An error status with a body, to show that the client hands over both.
        _server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("it broke", "text/plain");
        });
        _server.Get("/file", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(_fileBody, "application/octet-stream");
        });
        _server.Get("/moved",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // Holds its reply back until TearDown releases it, or for 3 seconds. The wait gives the
        // mutex up meanwhile, so /upload is not blocked. The predicate covers spurious wake-ups
        // and a release that came before the wait began.
        _server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(_mutex);
            _release.wait_for(lock, std::chrono::seconds(3), [this] { return _released; });
            res.set_content("late", "text/plain");
        });
        // Runs on a server thread while the test thread may be calling received(), hence the lock.
        _server.Post("/upload", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(_mutex);
            _received.push_back({req.method, req.body, req.get_header_value("Content-Type")});
            res.set_content("1", "text/plain");
        });
        // Binding happens here and not in the thread, so that the port is known to url() before
        // the first request.
        _port = _server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(_port, 0);
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // Waits for the listening loop to come up, for about a second at most (500 rounds of 2
        // ms).
        for (int i = 0; i < 500 && !_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(_server.is_running());
    }
    // The order matters: release the slow handlers, close the client's connections, then stop the
    // server and join its thread. Stopping first would leave the server waiting for handlers and
    // idle connections.
    void TearDown() override {
        {
            // The flag changes under the lock, so a handler that has just found it false cannot
            // miss the notification before it starts to wait.
            std::lock_guard lock(_mutex);
            _released = true;
        }
        _release.notify_all();
        // Closes the connections curl keeps alive, which the server would wait out.
        platform::detail::httpShutdown();
        // An empty list puts the default choice of libraries back for the tests that follow.
        if (_libraryChanged) platform::detail::httpUseLibraries({});
        _server.stop();
        // listen_after_bind returns only after the stop, and a std::thread destroyed while still
        // joinable ends the process.
        _thread.join();
        Http::timeoutSeconds = 15;
        platform::Runtime::setUnhandledErrorHandler({});
        fs::remove_all(_dir);
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

    // Drives the client as the frame loop would until `done` holds (bounded).
    static bool waitUntil(const std::function<bool()>& done) {
        // The condition is tested before each round, so one that already holds costs no poll. It
        // is asked once more after the loop because the last poll may have been the one that met
        // it.
        for (int i = 0; i < 200 && !done(); ++i) Http::waitAndPoll(50);
        return done();
    }
    // One request's answer, with a check that it came from the poll and not from the call.
    template <typename Start>
    std::optional<HttpResponse> answer(Start startRequest) {
        // Stays empty until the callback copies the response in, so has_value() serves both for
        // spotting a call that came too early and for ending the wait. If no answer comes it is
        // returned empty, which is why the tests assert on it before they dereference it.
        std::optional<HttpResponse> response;
        startRequest([&response](const HttpResponse& r) { response = r; });
        EXPECT_FALSE(response) << "called back from inside the request call";
        EXPECT_TRUE(waitUntil([&] { return response.has_value(); }));
        return response;
    }
    // Returns a copy taken under the lock, so a test can examine it while the server threads go
    // on.
    std::vector<Received> received() {
        std::lock_guard lock(_mutex);
        return _received;
    }
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    std::string _dir;
    // Written in SetUp before the server thread exists and only read after that, so it needs no
    // lock.
    std::string _fileBody;
    // Guards _released and _received, which the server's threads and the test thread share.
    std::mutex _mutex;
    std::condition_variable _release;
    bool _released = false;
    std::vector<Received> _received;
    // Set by the tests that call httpUseLibraries, so that TearDown undoes it just for them.
    bool _libraryChanged = false;
};

TEST_F(HttpTest, GetDeliversBodyAndStatusFromThePoll) {
    auto response = answer([&](auto cb) { Http::get(url("/hello"), cb); });
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->ok);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "hello world");
    EXPECT_TRUE(response->error.empty());
    EXPECT_EQ(Http::activeTransfers(), 0);
}

TEST_F(HttpTest, ManyTransfersRunTogetherAndEachCompletesOnce) {
    std::map<platform::HttpRequestId, int> calls;
    // Compared inside the callbacks to prove that they run on the thread that polls and not on a
    // worker.
    std::thread::id main = std::this_thread::get_id();
    for (int i = 0; i < 12; ++i) {
        // The callback needs an id that Http::get returns only after the callback has been built.
        // The shared holder is filled when the call returns, which is early enough because
        // callbacks wait for a poll.
        auto id = std::make_shared<platform::HttpRequestId>();
        *id = Http::get(url(i % 2 ? "/hello" : "/file"), [&calls, id, main](const HttpResponse& r) {
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(std::this_thread::get_id(), main);
            ++calls[*id];
        });
    }
    EXPECT_EQ(Http::activeTransfers(), 12);
    // The map counts distinct ids, so two requests sharing an id would never bring it to 12, and a
    // callback that ran twice shows as a count of 2 below.
    ASSERT_TRUE(waitUntil([&] { return calls.size() == 12; }));
    for (auto [id, count] : calls) EXPECT_EQ(count, 1) << id;
    EXPECT_EQ(Http::activeTransfers(), 0);
}

// ok says that an HTTP answer arrived, not that the answer was good: a 404 or a 500 is ok with its
// status set. Callers have to look at both.
TEST_F(HttpTest, ErrorStatusesAreCompletedTransfers) {
    for (auto [path, status, body] :
         {std::tuple{"/nothing-here", 404, ""}, std::tuple{"/broken", 500, "it broke"}}) {
        auto response = answer([&](auto cb) { Http::get(url(path), cb); });
        ASSERT_TRUE(response);
        EXPECT_TRUE(response->ok) << path;
        EXPECT_EQ(response->status, status) << path;
        // The body is compared only where the route sets one; /nothing-here has no route and so no
        // text to expect.
        if (*body) {
            EXPECT_EQ(response->body, body);
        }
    }
}

TEST_F(HttpTest, RedirectsAreFollowed) {
    auto response = answer([&](auto cb) { Http::get(url("/moved"), cb); });
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "hello world");
}

// When no HTTP answer exists, ok is false, the status is 0, the body is empty and the error says
// why. Malformed and unsupported addresses report this through the callback as well, not from the
// call itself.
TEST_F(HttpTest, TransportFailuresGiveAnErrorText) {
    const std::string refused = url("/hello");
    _server.stop();
    _thread.join();
    // TearDown joins _thread unconditionally, so an empty thread takes the place of the one just
    // joined; joining a thread that is not joinable throws.
    _thread = std::thread([] {});
    // libcurl itself can know the file and gopher schemes, so their failure shows that the client
    // does not pass them on.
    for (const std::string& address : {refused, std::string("file:///etc/passwd"), std::string("not a url"),
                                       std::string("gopher://127.0.0.1/")}) {
        auto response = answer([&](auto cb) { Http::get(address, cb); });
        ASSERT_TRUE(response);
        EXPECT_FALSE(response->ok) << address;
        EXPECT_EQ(response->status, 0) << address;
        EXPECT_FALSE(response->error.empty()) << address;
        EXPECT_TRUE(response->body.empty()) << address;
    }
}

TEST_F(HttpTest, TimeoutEndsASlowTransfer) {
    // Has to be set before the request starts. 0.2 seconds is far below the 3 seconds that /slow
    // may hold its reply, so the timeout ends the transfer first.
    Http::timeoutSeconds = 0.2;
    auto response = answer([&](auto cb) { Http::get(url("/slow"), cb); });
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->ok);
    EXPECT_NE(response->error.find("timed out"), std::string::npos) << response->error;
}

TEST_F(HttpTest, PostSendsBodyAndContentType) {
    const std::string json = R"({"time":1700000000,"game":"Lidomere"})";
    auto response = answer([&](auto cb) { Http::post(url("/upload"), json, "application/json", cb); });
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "1");
    auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].body, json);
    EXPECT_EQ(got[0].contentType, "application/json");
}

TEST_F(HttpTest, PostFileSendsTheFilesExactBytes) {
    // Larger than curl's threshold for "Expect: 100-continue", with NULs inside.
    std::string bytes(5000, '\0');
    // Runs through all 256 byte values again and again. The first byte is already a NUL, so code
    // that took the body for a C string would send nothing.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 256);
    const std::string path = _dir + "/1700000000.cloud";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before postFile reads it.
    std::ofstream(path, std::ios::binary) << bytes;

    auto response = answer([&](auto cb) { Http::postFile(url("/upload"), path, "application/json", cb); });
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->ok);
    auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body, bytes);
    EXPECT_EQ(got[0].contentType, "application/json");
    EXPECT_TRUE(fs::exists(path));  // the caller decides what happens to it

    // A file that cannot be read fails like a transport error, through the callback, and the error
    // names the file.
    auto missing = answer(
        [&](auto cb) { Http::postFile(url("/upload"), _dir + "/none.cloud", "application/json", cb); });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->ok);
    EXPECT_NE(missing->error.find("none.cloud"), std::string::npos);
    EXPECT_EQ(received().size(), 1u);  // nothing was sent
}

TEST_F(HttpTest, DownloadWritesTheFileOnlyWhenComplete) {
    const std::string target = _dir + "/puzzles.json";
    auto response = answer([&](auto cb) { Http::download(url("/file"), target, cb); });
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->ok);
    EXPECT_EQ(response->status, 200);
    EXPECT_TRUE(response->body.empty());
    EXPECT_EQ(readFile(target), _fileBody);
    EXPECT_FALSE(fs::exists(target + ".part"));

    // Failed downloads keep what was there and leave no partial file.
    for (const std::string& from :
         {url("/nothing-here"), url("/broken"), std::string("http://127.0.0.1:1/")}) {
        // The target still holds the first download, so comparing it with _fileBody proves that a
        // failure left it alone.
        auto failed = answer([&](auto cb) { Http::download(from, target, cb); });
        ASSERT_TRUE(failed);
        // Here an error status is a failure, unlike for get, where a 404 is ok: otherwise the text
        // of an error page would replace the good file.
        EXPECT_FALSE(failed->ok) << from;
        EXPECT_FALSE(failed->error.empty()) << from;
        EXPECT_EQ(readFile(target), _fileBody) << from;
        EXPECT_FALSE(fs::exists(target + ".part")) << from;
    }

    // The directory does not exist, so the file cannot be created, and the error has to name the
    // path.
    auto unwritable = answer([&](auto cb) { Http::download(url("/file"), _dir + "/no/such/dir/x", cb); });
    ASSERT_TRUE(unwritable);
    EXPECT_FALSE(unwritable->ok);
    EXPECT_NE(unwritable->error.find("no/such/dir"), std::string::npos);
}

TEST_F(HttpTest, CancelledTransfersNeverCallBack) {
    int calls = 0;
    // Three states are cancelled: a transfer waiting for its reply, a download with a target file,
    // and a post that is bound to fail because its file is missing. The last still counts as
    // active, since its failure is delivered by a poll that has not happened yet.
    auto slow = Http::get(url("/slow"), [&](const HttpResponse&) { ++calls; });
    const std::string target = _dir + "/slow.txt";
    auto download = Http::download(url("/slow"), target, [&](const HttpResponse&) { ++calls; });
    auto failing =
        Http::postFile(url("/upload"), _dir + "/none", "text/plain", [&](const HttpResponse&) { ++calls; });
    EXPECT_EQ(Http::activeTransfers(), 3);
    Http::cancel(slow);
    Http::cancel(download);
    Http::cancel(failing);
    Http::cancel(987654);  // unknown ids do nothing
    EXPECT_EQ(Http::activeTransfers(), 0);
    EXPECT_FALSE(fs::exists(target + ".part"));
    // Polls on for a while, so that a callback that survived its cancel would have the chance to
    // run and be counted.
    for (int i = 0; i < 5; ++i) Http::waitAndPoll(20);
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpTest, CallbacksMayStartAndCancelRequestsAndThrowingIsReported) {
    std::vector<std::string> reported;
    platform::Runtime::setUnhandledErrorHandler(
        [&](const std::string& message, const std::string&) { reported.push_back(message); });
    std::optional<HttpResponse> second;
    // The inner request is started before the throw and must still complete: an exception from a
    // callback goes to the error handler and does not disturb other transfers or the poll.
    Http::get(url("/hello"), [&](const HttpResponse&) {
        Http::get(url("/hello"), [&](const HttpResponse& r) { second = r; });
        throw std::runtime_error("completion broke");
    });
    ASSERT_TRUE(waitUntil([&] { return second.has_value(); }));
    EXPECT_EQ(second->body, "hello world");
    EXPECT_EQ(reported, std::vector<std::string>{"completion broke"});

    // Two failures end in the same poll; the first cancels the second, which stays silent.
    int calls = 0;
    // Captured by reference and filled in by the second postFile, before the poll runs the first
    // callback that reads it.
    platform::HttpRequestId other = 0;
    Http::postFile(url("/upload"), _dir + "/none", "text/plain", [&](const HttpResponse&) {
        ++calls;
        Http::cancel(other);
    });
    other =
        Http::postFile(url("/upload"), _dir + "/none", "text/plain", [&](const HttpResponse&) { ++calls; });
    // One poll is enough, as both failures are already waiting. They are delivered in the order
    // they were started; the other way round, both callbacks would run and the count would be 2.
    Http::poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Http::activeTransfers(), 0);
}

// The HTTP library is loaded when the first request needs it, on a thread of its own, while the
// frame loop goes on: requests made before it is there wait for it and then run as any other.
TEST_F(HttpTest, RequestsMadeBeforeTheLibraryIsLoadedRunOnceItIs) {
    platform::detail::httpUseLibraries({});  // as at start-up: nothing loaded yet
    _libraryChanged = true;
    std::optional<HttpResponse> got, posted, downloaded;
    int cancelledCalls = 0;
    Http::get(url("/hello"), [&](const HttpResponse& r) { got = r; });
    Http::post(url("/upload"), "early", "text/plain", [&](const HttpResponse& r) { posted = r; });
    const std::string target = _dir + "/early.bin";
    Http::download(url("/file"), target, [&](const HttpResponse& r) { downloaded = r; });
    const std::string dropped = _dir + "/dropped.bin";
    auto cancelled = Http::download(url("/file"), dropped, [&](const HttpResponse&) { ++cancelledCalls; });
    // Requests that still wait for the library count as active and can be cancelled like running
    // ones.
    EXPECT_EQ(Http::activeTransfers(), 4);
    Http::cancel(cancelled);
    EXPECT_EQ(Http::activeTransfers(), 3);
    EXPECT_FALSE(fs::exists(dropped + ".part"));

    // Only what the frame loop does: poll once a frame, never wait.
    for (int frame = 0; frame < 3000 && !(got && posted && downloaded); ++frame) {
        Http::poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(got && posted && downloaded);
    EXPECT_EQ(got->body, "hello world");
    EXPECT_TRUE(posted->ok);
    // Exactly one upload arrived, so waiting for the library neither lost the post nor sent it
    // twice.
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].body, "early");
    EXPECT_EQ(received()[0].contentType, "text/plain");
    EXPECT_TRUE(downloaded->ok);
    EXPECT_EQ(readFile(target), _fileBody);
    EXPECT_EQ(cancelledCalls, 0);
    EXPECT_FALSE(fs::exists(dropped));
    EXPECT_EQ(Http::activeTransfers(), 0);
}

TEST_F(HttpTest, WithoutTheLibraryEveryRequestFailsSayingWhy) {
    platform::detail::httpUseLibraries({"libno-such-http-library.so.4"});
    _libraryChanged = true;
    const std::string target = _dir + "/puzzles.json";
    std::ofstream(target) << "kept";
    for (int round = 0; round < 2; ++round) {  // the second finds the library known to be missing
        auto response = answer([&](auto cb) { Http::get(url("/hello"), cb); });
        ASSERT_TRUE(response);
        EXPECT_FALSE(response->ok);
        EXPECT_NE(response->error.find("the HTTP library cannot be loaded"), std::string::npos) << response->error;
        EXPECT_NE(response->error.find("libno-such-http-library.so.4"), std::string::npos) << response->error;
        // A download fails with the same text as the get and leaves the existing file as it was.
        auto download = answer([&](auto cb) { Http::download(url("/file"), target, cb); });
        ASSERT_TRUE(download);
        EXPECT_FALSE(download->ok);
        EXPECT_EQ(download->error, response->error);
        EXPECT_EQ(readFile(target), "kept");
        EXPECT_FALSE(fs::exists(target + ".part"));
    }
    EXPECT_TRUE(received().empty());

    // Once the library can be found again, transfers work.
    platform::detail::httpUseLibraries({});
    auto response = answer([&](auto cb) { Http::get(url("/hello"), cb); });
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "hello world");
}

}  // namespace
