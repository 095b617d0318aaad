// Save transfer and error reports of the running game against the real cloud service on
// loopback, and against a loopback server that answers what no cloud service should.

#include <gtest/gtest.h>
#include <httplib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "platform/core/Runtime.h"
#include "platform/native/Native.h"
#include "platform/net/Http.h"
#include "platform/net/HttpBackend.h"
#include "platform/storage/Storage.h"
#include "platform/ConsoleCapture.h"
#include "server/Store.h"
#include "support/Headless.h"
#include "support/LocalCloud.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/game/Flags.h"
#include "vantor/lib/Cloud.h"
#include "vantor/lib/Error.h"
#include "vantor/lib/Utils.h"

namespace fs = std::filesystem;
using platform::Directory;
using vantor::Event;
using vantor::Json;
using vantor::Vantor;

namespace {

// Runs the platform's HTTP completions until `done` holds (or a generous bound passes).
void waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) platform::Http::waitAndPoll(20);
}

std::vector<std::string> filesEndingWith(Directory dir, const std::string& suffix) {
    std::vector<std::string> found;
    for (const auto& name : platform::Storage::list("", dir))
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(name);
    return found;
}

// A started game whose documents and temporary folders are its own.
class CloudGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::unsetenv(name);
        testsupport::ensureRuntime();
        _oldDocuments = platform::Storage::directory(Directory::Documents);
        _oldTemporary = platform::Storage::directory(Directory::Temporary);
        platform::Storage::setDirectory(Directory::Temporary, testsupport::makeTempDir("tmp"));
        vantor::EventBus::clear();
        Vantor::resetInstance();
    }
    void TearDown() override {
        Vantor::resetInstance();
        vantor::EventBus::clear();
        Vantor::cloudHostOverride.reset();
        // Before the service stops: it would wait for curl's idle connections to time out.
        platform::detail::httpShutdown();
        platform::detail::httpUseLibraries({});  // the system's library, should a test have hidden it
        _cloud.reset();
        platform::Storage::setDirectory(Directory::Documents, _oldDocuments);
        platform::Storage::setDirectory(Directory::Temporary, _oldTemporary);
    }
    // A new run of the game on `documents`, speaking to `host`.
    static Vantor& startGame(const std::string& documents, const std::string& host) {
        Vantor::resetInstance();
        vantor::EventBus::clear();
        platform::Storage::setDirectory(Directory::Documents, documents);
        Vantor::cloudHostOverride = host;
        Vantor& game = Vantor::instance();
        game.startGame();
        return game;
    }
    static std::optional<std::string> exportSave(Vantor& game) {
        bool done = false;
        std::optional<std::string> id;
        game.SaveManager->exportData([&](std::optional<std::string> result) {
            id = std::move(result);
            done = true;
        });
        EXPECT_TRUE(platform::Native::busyIndicatorShown()) << "the busy indicator shows during the transfer";
        waitUntil([&] { return done; });
        EXPECT_TRUE(done);
        EXPECT_FALSE(platform::Native::busyIndicatorShown());
        return id;
    }
    static std::optional<bool> importSave(Vantor& game, const std::string& id) {
        std::optional<bool> result;
        game.SaveManager->import(id, [&](bool ok) { result = ok; });
        waitUntil([&] { return result.has_value(); });
        return result;
    }

    testsupport::LocalCloud& cloud() {
        if (!_cloud) _cloud = std::make_unique<testsupport::LocalCloud>();
        return *_cloud;
    }

    std::string _oldDocuments, _oldTemporary;
    std::unique_ptr<testsupport::LocalCloud> _cloud;
};

TEST_F(CloudGameTest, ASaveExportedOnOneDeviceIsImportedOnAnother) {
    const std::string first = testsupport::makeTempDir("device-a"), second = testsupport::makeTempDir("device-b");

    Vantor* game = &startGame(first, cloud().base());
    game->Flags->set("cloudDoor", Json("open"));
    auto id = exportSave(*game);
    ASSERT_TRUE(id);
    EXPECT_TRUE(filesEndingWith(Directory::Temporary, ".cloud").empty()) << "a taken upload leaves no file";

    game = &startGame(second, cloud().base());
    EXPECT_FALSE(game->Flags->get("cloudDoor"));
    // As a player might type it: lower case, spaces around and inside.
    std::string typed = "  " + id->substr(0, 5) + " " + id->substr(5) + " ";
    for (auto& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(importSave(*game, typed), true);
    EXPECT_EQ(game->Flags->get("cloudDoor"), Json("open"));
    auto written = vantor::Utils::jsonDecode(*platform::Storage::read("game.save", Directory::Documents));
    ASSERT_TRUE(written);
    EXPECT_EQ((*written)["flags"]["cloudDoor"], "open") << "the import is written at once";
}

TEST_F(CloudGameTest, AnExportCarriesTheTimeTheGameTheBuildAndTheLiveSave) {
    // A database of the test's own, so what the service stored can be read back as it came.
    const std::string database = "sqlite:" + testsupport::makeTempDir("cloud-db") + "/cloud.db";
    _cloud = std::make_unique<testsupport::LocalCloud>(testsupport::LocalCloud::defaults(), database);
    Vantor& game = startGame(testsupport::makeTempDir("device"), cloud().base());
    game.Flags->set("exported", Json(1));
    const auto before = static_cast<long long>(std::time(nullptr));
    auto id = exportSave(game);
    const auto after = static_cast<long long>(std::time(nullptr));
    ASSERT_TRUE(id);

    auto body = lidomere::cloud::openStore(database, 1)->find(lidomere::cloud::Kind::Save, *id, 0);
    ASSERT_TRUE(body);
    auto payload = vantor::Utils::jsonDecode(*body);
    ASSERT_TRUE(payload && payload->is_object());
    std::vector<std::string> keys;
    for (auto it = payload->begin(); it != payload->end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"build", "data", "game", "time", "version"}));
    ASSERT_TRUE((*payload)["time"].is_number_integer()) << "whole seconds";
    EXPECT_GE((*payload)["time"].get<long long>(), before);
    EXPECT_LE((*payload)["time"].get<long long>(), after);
    ASSERT_TRUE(game.Game && game.Build);
    EXPECT_EQ((*payload)["game"], (*game.Game)["id"]);
    EXPECT_EQ((*payload)["version"], (*game.Build)["version"]);
    EXPECT_EQ((*payload)["build"], (*game.Build)["number"]);
    EXPECT_EQ((*payload)["data"], game.SaveManager->get()) << "the live document";
    EXPECT_EQ((*payload)["data"]["flags"]["exported"], 1) << "a flag set this frame, not yet written to the file";
}

TEST_F(CloudGameTest, ARefusedUploadKeepsItsCloudFileAndUnknownIdsImportNothing) {
    Vantor& game = startGame(testsupport::makeTempDir("device"), cloud().base());
    game.Flags->set("kept", Json(true));
    const Json before = game.SaveManager->get();

    // The service answers "0" to a document that carries no save.
    std::optional<std::optional<std::string>> answer;
    game.Cloud->upload(Json{{"time", 1}}, [&](std::optional<std::string> id) { answer = id; });
    waitUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    auto left = filesEndingWith(Directory::Temporary, ".cloud");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(vantor::Utils::jsonDecode(*platform::Storage::read(left[0], Directory::Temporary)), Json({{"time", 1}}));

    for (const std::string id : {"", "ZZZZZZZZZZ", "'; DROP TABLE saves; --", "../../etc/passwd", "a&id=b#c"})
        EXPECT_EQ(importSave(game, id), false) << id;
    EXPECT_EQ(game.SaveManager->get()["flags"], before["flags"]);
    EXPECT_EQ(game.Flags->get("kept"), Json(true));
}

TEST_F(CloudGameTest, WithoutANetworkExportAndImportFailAndTheGameStays) {
    std::string deadHost;
    {
        testsupport::LocalCloud gone;
        deadHost = gone.base();
    }
    Vantor& game = startGame(testsupport::makeTempDir("offline"), deadHost);
    game.Flags->set("kept", Json(1));
    EXPECT_FALSE(exportSave(game));
    EXPECT_EQ(filesEndingWith(Directory::Temporary, ".cloud").size(), 1u);
    EXPECT_EQ(importSave(game, "ABCDEFGH23"), false);
    EXPECT_EQ(game.Flags->get("kept"), Json(1));
}

// The HTTP library is opened when the first transfer needs it; an installation without it
// keeps the game and its save, and says what is missing.
TEST_F(CloudGameTest, WithoutTheHttpLibraryTransfersFailSayingWhyAndWorkOnceItIsBack) {
    platform::detail::httpUseLibraries({"libno-such-http-library.so.4"});
    Vantor& game = startGame(testsupport::makeTempDir("no-library"), cloud().base());
    game.Flags->set("kept", Json(2));
    {
        testsupport::ConsoleCapture console;
        EXPECT_FALSE(exportSave(game));
        EXPECT_EQ(importSave(game, "ABCDEFGH23"), false);
        EXPECT_EQ(console.linesWith("Network error: the HTTP library cannot be loaded (libno-such-http-library.so.4"), 2)
            << console.finish();
    }
    EXPECT_EQ(filesEndingWith(Directory::Temporary, ".cloud").size(), 1u) << "the upload is kept for later";
    EXPECT_EQ(game.Flags->get("kept"), Json(2));

    platform::detail::httpUseLibraries({});
    auto id = exportSave(game);
    ASSERT_TRUE(id);
    EXPECT_EQ(importSave(game, *id), true);
}

// Whatever sits at the address, a proxy's error page or a broken server, only a JSON object
// is a save and only a short code is an ID.
TEST_F(CloudGameTest, AnswersThatAreNoSaveOrNoIdAreFailures) {
    struct Case {
        int status;
        std::string body;
        bool isSave, isId;
    };
    const std::vector<Case> cases = {
        {200, "<html><body><h1>502 Bad Gateway</h1></body></html>", false, false},
        {200, "", false, false},
        {200, R"({"flags":{"a":)", false, false},
        {200, R"([{"flags":{}}])", false, false},
        {200, "null", false, true},  // short and plain: the client cannot tell it from an ID
        {200, "0", false, false},
        {500, R"({"flags":{}})", false, false},
        {404, "ABCDEFGH23", false, false},
        {200, std::string(100, 'A'), false, false},
        {200, "ABCDEFGH23", false, true},
        {200, "ABCDEFGH23\n", false, true},
        {200, R"({"flags":{"a":1}})", true, false},
    };
    httplib::Server server;
    std::size_t current = 0;
    auto respond = [&](const httplib::Request&, httplib::Response& res) {
        res.status = cases[current].status;
        res.set_content(cases[current].body, "text/html");
    };
    server.Get("/cloud/save/download.php", respond);
    server.Post("/cloud/save/upload.php", respond);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    vantor::Cloud cloud({"http://127.0.0.1:" + std::to_string(port) + "/cloud/save/upload.php",
                         "http://127.0.0.1:" + std::to_string(port) + "/cloud/save/download.php"});
    for (current = 0; current < cases.size(); ++current) {
        const Case& c = cases[current];
        std::optional<std::optional<Json>> data;
        cloud.download(std::string("ABCDEFGH23"), [&](std::optional<Json> d) { data = std::move(d); });
        waitUntil([&] { return data.has_value(); });
        ASSERT_TRUE(data) << c.body;
        EXPECT_EQ(data->has_value(), c.isSave) << c.status << " " << c.body;

        std::optional<std::optional<std::string>> id;
        cloud.upload(Json{{"data", Json::object()}}, [&](std::optional<std::string> i) { id = std::move(i); });
        waitUntil([&] { return id.has_value(); });
        ASSERT_TRUE(id) << c.body;
        EXPECT_EQ(id->has_value(), c.isId) << c.status << " " << c.body;
        if (c.isId) {
            EXPECT_EQ(**id, c.body) << "the ID is handed on as it came";
        }
    }
    platform::detail::httpShutdown();
    server.stop();
    thread.join();
}

// What a peer sees of each exchange: the method, the path with its query exactly as sent, the
// content type and the body.
TEST_F(CloudGameTest, EachTransferSpeaksItsWireFormat) {
    struct Seen {
        std::string method, target, type, body;
    };
    std::mutex mutex;
    std::vector<Seen> seen;
    std::string answer;
    httplib::Server server;
    auto record = [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        seen.push_back({req.method, req.target, req.get_header_value("Content-Type"), req.body});
        res.set_content(answer, "text/plain");
    };
    for (const char* path : {"/cloud/save/upload.php", "/cloud/error/log.php"}) server.Post(path, record);
    for (const char* path : {"/cloud/save/download.php", "/cloud/error/download.php"}) server.Get(path, record);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    auto last = [&] {
        std::lock_guard lock(mutex);
        return seen.back();
    };

    Vantor& game = startGame(testsupport::makeTempDir("wire"), base);
    answer = "0";
    const Json document = {{"time", 5}, {"data", {{"flags", {{"a", 1}}}}}};
    bool done = false;
    game.Cloud->upload(document, [&](std::optional<std::string>) { done = true; });
    waitUntil([&] { return done; });
    auto left = filesEndingWith(Directory::Temporary, ".cloud");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(last().method, "POST");
    EXPECT_EQ(last().target, "/cloud/save/upload.php") << "no query string";
    EXPECT_EQ(last().type, "application/json");
    EXPECT_EQ(last().body, *platform::Storage::read(left[0], Directory::Temporary)) << "the file's bytes";
    EXPECT_EQ(vantor::Utils::jsonDecode(last().body), document);

    // The typed ID reaches the wire upper-cased and without any white space.
    answer = "{}";
    std::optional<bool> imported;
    game.SaveManager->import(" ab1 2c\td ", [&](bool ok) { imported = ok; });
    waitUntil([&] { return imported.has_value(); });
    EXPECT_EQ(last().method, "GET");
    EXPECT_EQ(last().target, "/cloud/save/download.php?id=AB12CD");
    EXPECT_EQ(imported, true) << "an object is save data";

    // A crash file goes up as it is on disk; an answer other than "1" keeps it.
    const std::size_t before = seen.size();
    Event failure("unhandledError", "", {{"functionName", "onLoad"}, {"errorMessage", "wired"}, {"stackTrace", ""}});
    vantor::EventBus::dispatch(failure);
    waitUntil([&] {
        std::lock_guard lock(mutex);
        return seen.size() > before && platform::Http::activeTransfers() == 0;
    });
    std::vector<std::string> crashes;
    for (const auto& name : platform::Storage::list("", Directory::Documents))
        if (vantor::Error::isCrashFile(name)) crashes.push_back(name);
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(last().method, "POST");
    EXPECT_EQ(last().target, "/cloud/error/log.php");
    EXPECT_EQ(last().type, "application/json");
    EXPECT_EQ(last().body, *platform::Storage::read(crashes[0], Directory::Documents));

    std::optional<std::optional<Json>> report;
    game.Error->download(std::string(" xy 9 "), [&](std::optional<Json> r) { report = std::move(r); });
    waitUntil([&] { return report.has_value(); });
    EXPECT_EQ(last().method, "GET");
    EXPECT_EQ(last().target, "/cloud/error/download.php?id=xy9") << "white space removed, nothing else changed";

    platform::detail::httpShutdown();
    server.stop();
    thread.join();
}

TEST_F(CloudGameTest, ErrorReportsGoUpAsSavesAndComeBackSplit) {
    Vantor& game = startGame(testsupport::makeTempDir("reporter"), cloud().base());
    game.Flags->set("reported", Json(7));
    std::optional<std::optional<std::string>> id;
    game.sendErrorReport(Json{{"type", "script"}, {"message", "boom"}},
                         [&](std::optional<std::string> result) { id = std::move(result); });
    waitUntil([&] { return id.has_value(); });
    ASSERT_TRUE(id && *id);

    bool done = false;
    std::optional<Json> error, save;
    std::string typed = " " + **id + " ";
    for (auto& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    game.readErrorReport(typed, [&](std::optional<Json> e, std::optional<Json> s) {
        error = std::move(e);
        save = std::move(s);
        done = true;
    });
    waitUntil([&] { return done; });
    ASSERT_TRUE(error);
    EXPECT_EQ((*error)["message"], "boom");
    EXPECT_EQ((*error)["type"], "script");
    ASSERT_TRUE(save);
    EXPECT_EQ((*save)["flags"]["reported"], 7);
}

TEST(CloudHost, TheGameSpeaksHttpsExceptToItsOwnMachine) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"cloud.example.org", "https://cloud.example.org"},
        {"cloud.example.org:8443/", "https://cloud.example.org:8443"},
        {"https://cloud.example.org", "https://cloud.example.org"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:9000/", "http://localhost:9000"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"http://cloud.example.org", std::nullopt},
        {"http://127.0.0.1.example.org", std::nullopt},
        // The machine is the one after a user name and password, not what they look like.
        {"http://localhost:80@cloud.example.org", std::nullopt},
        {"http://127.0.0.1@cloud.example.org/", std::nullopt},
        {"http://user:pw@127.0.0.1:8080", "http://user:pw@127.0.0.1:8080"},
        {"https://user:pw@cloud.example.org", "https://user:pw@cloud.example.org"},
        {"ftp://cloud.example.org", std::nullopt},
        {"cloud example", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const auto& [host, expected] : cases) EXPECT_EQ(Vantor::cloudBaseUrl(host), expected) << host;
}

TEST(CloudHost, ARefusedHostIsPrintedWithoutItsPassword) {
    std::vector<std::string> lines;
    platform::setLogSink([&](const std::string& line) { lines.push_back(line); });
    for (const char* host : {"http://player:s3cret@cloud.example.org/v1", "ftp://player:s3cret@cloud.example.org",
                             "https://player:s3cret@cloud example.org"})
        EXPECT_EQ(Vantor::cloudBaseUrl(host), std::nullopt) << host;
    platform::setLogSink({});
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("player"), std::string::npos) << line;
        EXPECT_NE(line.find("://***@cloud"), std::string::npos) << line;
    }
}

}  // namespace
