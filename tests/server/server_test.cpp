// The cloud service's endpoints over real HTTP on loopback.

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "server/SaveId.h"
#include "support/LocalCloud.h"

using namespace lidomere::cloud;
using Json = nlohmann::json;
using testsupport::LocalCloud;

namespace {

// Comparisons with this value are made on parsed JSON, so key order and spacing in the service's
// answers do not matter.
const Json kSave = {{"flags", {{"gameStarted", true}, {"door", "open"}}}, {"puzzles", {{"lamp", 1}}}};

// Wraps a save in the envelope that clients upload. Downloads are compared with the bare save, so
// the service has to unwrap the data member.
Json cloudDocument(const Json& save = kSave) {
    return {{"time", 1766620000}, {"game", "lidomere"}, {"data", save}, {"version", "0.1.0"}, {"build", 1}};
}

// Status 0 means that no HTTP response arrived. It equals none of the codes the tests expect, so a
// lost connection fails an expectation instead of needing its own check.
struct Answer {
    int status = 0;
    std::string body;
};

Answer post(LocalCloud& cloud, const std::string& path, const std::string& body,
            const httplib::Headers& headers = {}) {
    // A new client per call keeps requests independent: a connection closed by one refusal cannot
    // affect the next request.
    httplib::Client client("127.0.0.1", cloud.port());
    auto result = client.Post(path.c_str(), headers, body, "application/json");
    if (!result) return {};
    return {result->status, result->body};
}

Answer get(LocalCloud& cloud, const std::string& target, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", cloud.port());
    auto result = client.Get(target.c_str(), headers);
    if (!result) return {};
    return {result->status, result->body};
}

bool isJsonObject(const std::string& text) {
    // With exceptions turned off, text that is not JSON gives a discarded value, so error pages
    // and empty bodies simply count as no object.
    Json value = Json::parse(text, nullptr, false);
    return !value.is_discarded() && value.is_object();
}

TEST(CloudServerTest, AnUploadedSaveComesBackByItsIdAsTheSaveItself) {
    LocalCloud cloud;
    Answer up = post(cloud, "/cloud/save/upload.php", cloudDocument().dump());
    ASSERT_EQ(up.status, 200);
    EXPECT_EQ(up.body.size(), SaveId::kLength);
    // The service hands out IDs already in normal form, so normalising one changes nothing.
    EXPECT_EQ(SaveId::normalise(up.body), up.body);

    // The second form is the same ID with a leading space and an escaped space after its fourth
    // character, as someone copying it by hand may enter it. Both forms must lead to the same
    // save.
    for (const std::string& typed : std::vector<std::string>{up.body, std::string(" ") + up.body.substr(0, 4) + "%20" + up.body.substr(4)}) {
        Answer down = get(cloud, "/cloud/save/download.php?id=" + typed);
        EXPECT_EQ(down.status, 200) << typed;
        EXPECT_EQ(Json::parse(down.body), kSave) << typed;
    }
    // Each upload is its own save.
    Answer again = post(cloud, "/cloud/save/upload.php", cloudDocument().dump());
    EXPECT_NE(again.body, up.body);
}

TEST(CloudServerTest, UploadsThatAreNotACloudDocumentAreRefusedWithZero) {
    LocalCloud cloud;
    // The cases cover an empty body, a top level that is not an object, a missing data member,
    // data of the wrong type, an HTML error page, JSON cut off midway and bytes that are not valid
    // UTF-8. The body 0 is the refusal that clients read, and the status must differ from 200 as
    // well.
    for (const std::string body : {"", "[1,2]", R"({"time":1})", R"({"data":[1]})", R"({"data":"text"})",
                                   "<html><body>Bad Gateway</body></html>", R"({"data":{"flags":)", "null",
                                   "\xff\xfe{}"}) {
        Answer up = post(cloud, "/cloud/save/upload.php", body);
        EXPECT_EQ(up.body, "0") << body;
        EXPECT_NE(up.status, 200) << body;
    }
}

// A body nested deeper than any save (a hostile upload within the size limit) is refused, so it
// can never be stored and take the service down when it is read back or written out.
TEST(CloudServerTest, BodiesNestedBeyondReasonAreRefused) {
    LocalCloud cloud;
    const int depth = 200000;
    // The brackets are balanced, so the text is well-formed JSON of 400,000 bytes and its depth is
    // what sets it apart from an ordinary upload.
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    // Both bodies go to both endpoints. One carries the nesting inside the save, the other in an
    // extra member beside the usual report fields, so a depth check limited to the expected
    // members would not be enough.
    for (const std::string& body :
         {R"({"time":1,"data":{"flags":)" + nested + "}}", R"({"message":"x","save":1,"deep":)" + nested + "}"}) {
        for (const char* path : {"/cloud/save/upload.php", "/cloud/error/log.php"}) {
            Answer up = post(cloud, path, body);
            EXPECT_EQ(up.body, "0") << path;
            EXPECT_NE(up.status, 200) << path;
        }
    }
    // The service is still there and answers as before.
    EXPECT_EQ(post(cloud, "/cloud/save/upload.php", cloudDocument().dump()).status, 200);
}

TEST(CloudServerTest, UnknownOrMalformedIdsAreNotFoundAndNoJsonObject) {
    LocalCloud cloud;
    Answer up = post(cloud, "/cloud/save/upload.php", cloudDocument().dump());
    ASSERT_EQ(up.status, 200);
    // Several queries are built from a real ID: with a zero byte in front, one character too many,
    // the first one missing, or under another parameter name. They show that an ID has to match as
    // a whole, with no prefix or suffix search.
    for (const std::string& query : std::vector<std::string>{"", "?id=", "?id=ZZZZZZZZZZ", "?id=%27%3B%20DROP%20TABLE%20saves%3B%20--", "?id=../../etc/passwd",
          "?id=%00" + up.body, "?id=" + up.body + "2", "?id=" + up.body.substr(1), "?other=" + up.body}) {
        for (const char* path : {"/cloud/save/download.php", "/cloud/error/download.php"}) {
            Answer down = get(cloud, path + query);
            EXPECT_EQ(down.status, 404) << path << query;
            // A caller that looks at the body alone must not be able to take a failed lookup for a
            // save.
            EXPECT_FALSE(isJsonObject(down.body)) << path << query;
        }
    }
    // Nothing above touched the stored save.
    EXPECT_EQ(Json::parse(get(cloud, "/cloud/save/download.php?id=" + up.body).body), kSave);
}

TEST(CloudServerTest, ErrorReportsAreTakenWithOneAndReadBackWithTheSaveAsText) {
    LocalCloud cloud;
    const Json record = {{"message", "boom"}, {"functionName", "onLoad"}, {"scene", "intro"}, {"save", kSave}};
    Answer sent = post(cloud, "/cloud/error/log.php", record.dump());
    EXPECT_EQ(sent.status, 200);
    EXPECT_EQ(sent.body, "1");
    // Anything but a JSON object is answered with 0, including valid JSON such as an array or a
    // number.
    for (const std::string body : {"[1]", "", "not json", "42"}) EXPECT_EQ(post(cloud, "/cloud/error/log.php", body).body, "0");

    // The maker finds the report by the ID the service logged.
    std::string id;
    // The prefix is 20 characters long, so the ID starts at index 20. The loop keeps the last
    // match, and a single report has been stored at this point.
    for (const auto& line : cloud.log())
        if (line.rfind("stored error report ", 0) == 0) id = line.substr(20, SaveId::kLength);
    // Stops here if no line matched, since the download below would otherwise ask for an empty ID.
    ASSERT_EQ(id.size(), SaveId::kLength);
    Answer down = get(cloud, "/cloud/error/download.php?id=" + id);
    ASSERT_EQ(down.status, 200);
    Json report = Json::parse(down.body);
    EXPECT_EQ(report["message"], "boom");
    // The save inside a report comes back as a string holding JSON, not as a nested object, and so
    // needs a second parse.
    ASSERT_TRUE(report["save"].is_string());
    EXPECT_EQ(Json::parse(report["save"].get<std::string>()), kSave);

    // A report the player sent from the error popup went up as a save ({save, error}); the
    // error download reads it the same way.
    Answer viaSave = post(cloud, "/cloud/save/upload.php",
                          Json{{"time", 1}, {"data", {{"save", kSave}, {"error", {{"message", "bang"}}}}}}.dump());
    ASSERT_EQ(viaSave.status, 200);
    Json second = Json::parse(get(cloud, "/cloud/error/download.php?id=" + viaSave.body).body);
    // The message was uploaded under data.error but is read at the top level, so both kinds of
    // report have the same shape for the reader.
    EXPECT_EQ(second["message"], "bang");
    EXPECT_EQ(Json::parse(second["save"].get<std::string>()), kSave);
}

TEST(CloudServerTest, ServesThePuzzleListAndNothingElse) {
    const std::string dir = testsupport::makeTempDir("puzzles");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the server can read it.
    std::ofstream(dir + "/puzzles.json") << R"([{"type":"keypad","action":"tap","rows":3,"columns":3,"requiredSequence":[1,2]}])";
    ServerOptions options = LocalCloud::defaults();
    options.puzzlesFile = dir + "/puzzles.json";
    LocalCloud cloud(options);
    Answer list = get(cloud, "/tumbler/puzzles.json");
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(Json::parse(list.body)[0]["type"], "keypad");
    // The upload path is in this list because a route belongs to one method: GET on it is not
    // found, just as POST on the download path below.
    for (const char* path : {"/", "/index.php", "/cloud/", "/cloud/save/upload.php", "/tumbler/puzzles.json/..",
                             "/cloud/save/download.php/x", "/../etc/passwd"})
        EXPECT_EQ(get(cloud, path).status, 404) << path;
    EXPECT_EQ(post(cloud, "/cloud/save/download.php", "{}").status, 404);

    // Without a list (or with one that is not a JSON array) the path is not served.
    std::ofstream(dir + "/broken.json") << "{}";
    options.puzzlesFile = dir + "/broken.json";
    // A list that cannot be used does not stop the service from starting; it just leaves the path
    // out.
    LocalCloud bare(options);
    EXPECT_EQ(get(bare, "/tumbler/puzzles.json").status, 404);
}

TEST(CloudServerTest, BodiesOverTheLimitAreRefused) {
    ServerOptions options = LocalCloud::defaults();
    options.maxBody = 4096;
    options.verbose = true;  // the request log tells each refusal
    LocalCloud cloud(options);
    // Padding inside the save brings the document to an exact size.
    auto sized = [](std::size_t size) {
        // Measures the document with empty padding and fills up the difference. The letter x needs
        // no escaping, so each one adds exactly one byte: the unpadded document has 83 bytes, and
        // 4096 takes 4013 of them. The size asked for must not be below the unpadded size, as the
        // subtraction is unsigned.
        std::string text = cloudDocument(Json{{"pad", ""}}).dump();
        const std::size_t missing = size - text.size();
        return cloudDocument(Json{{"pad", std::string(missing, 'x')}}).dump();
    };
    // The limit is inclusive: 4096 bytes pass and one more is refused.
    EXPECT_EQ(post(cloud, "/cloud/save/upload.php", sized(4096)).status, 200);
    Answer over = post(cloud, "/cloud/save/upload.php", sized(4097));
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.body, "0");
    EXPECT_EQ(post(cloud, "/cloud/error/log.php", sized(5000)).body, "0");

    // A body of unknown length is cut off at the limit too.
    httplib::Client client("127.0.0.1", cloud.port());
    std::string big = sized(9000);
    // Without a declared length the body goes out in chunks. Each call sends up to 1000 bytes from
    // the given offset, and the call that covers the end also finishes the body: for 9000 bytes
    // that is the ninth, at offset 8000.
    auto chunked = client.Post(
        "/cloud/save/upload.php",
        [&](size_t offset, httplib::DataSink& sink) {
            if (offset < big.size()) sink.write(big.data() + offset, std::min<std::size_t>(1000, big.size() - offset));
            if (offset + 1000 >= big.size()) sink.done();
            return true;
        },
        "application/json");
    // The service answers and closes while the client may still be sending, so the client can
    // see the connection go instead of the answer; either way the service refused it.
    if (chunked) {
        EXPECT_EQ(chunked->body, "0");
    }
    std::size_t refused = 0;
    // The log line can appear after the client has its result, so the log is polled for about two
    // seconds at most. The whole log is scanned again each round, which is why the count restarts
    // at zero.
    for (int wait = 0; wait < 2000 && refused < 2; ++wait) {
        refused = 0;
        for (const auto& line : cloud.log())
            if (line.find("POST /cloud/save/upload.php 413") != std::string::npos) ++refused;
        if (refused < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(refused, 2u) << "the sized and the chunked uploads over the limit";
}

// A client announcing 100 MB gets its refusal while it has sent a sliver of it: the service
// never waits for (or keeps) the rest.
TEST(CloudServerTest, AHundredMegabyteUploadIsRefusedBeforeItIsRead) {
    LocalCloud cloud;
    // A raw socket lets the test announce a length and then stop sending, which an HTTP client
    // would not do.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // If the service waited for the rest of the body, the receive call would give up after ten
    // seconds and the expectations below would fail instead of the test hanging.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(cloud.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The length is 100 * 1024 * 1024 bytes. The body begins like a proper save document, so
    // nothing in the bytes sent so far is a reason to refuse it other than the announced size.
    const std::string head =
        "POST /cloud/save/upload.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: 104857600\r\n\r\n{\"data\":{\"pad\":\"";
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    // The service may have answered and closed already, so the result of this send is ignored.
    // MSG_NOSIGNAL matters for the same reason: writing to a closed connection would otherwise
    // raise SIGPIPE and end the test process.
    const std::string sliver(64 * 1024, 'x');
    (void)::send(fd, sliver.data(), sliver.size(), MSG_NOSIGNAL);

    std::string reply;
    char buffer[4096];
    // Reads until the headers are complete and the last byte is the 0 of the body. The search
    // comes first, so back() is not reached while the reply is still empty.
    while (reply.find("\r\n\r\n") == std::string::npos || reply.back() != '0') {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;
    EXPECT_NE(reply.find("\r\n\r\n0"), std::string::npos) << reply;
    // And it goes on serving.
    EXPECT_EQ(post(cloud, "/cloud/save/upload.php", cloudDocument().dump()).status, 200);
}

TEST(CloudServerTest, LookupsAreLimitedPerClientAddress) {
    ServerOptions options = LocalCloud::defaults();
    options.lookupsPerMinute = 60;
    options.lookupBurst = 5;
    // Lets the X-Forwarded-For header stand for the client address, so requests that all come from
    // loopback can act as different clients.
    options.trustForwardedFor = true;
    LocalCloud cloud(options);
    Answer up = post(cloud, "/cloud/save/upload.php", cloudDocument().dump());
    ASSERT_EQ(up.status, 200);

    const httplib::Headers walker = {{"X-Forwarded-For", "198.51.100.7"}};
    int refused = 0, found = 0;
    for (int i = 0; i < 8; ++i) {
        // Guessing IDs spends the same budget as finding one.
        Answer down = get(cloud, "/cloud/save/download.php?id=" + (i == 6 ? up.body : SaveId::generate()), walker);
        if (down.status == 429) ++refused;
        if (down.status == 200) ++found;
        EXPECT_FALSE(down.status == 429 && isJsonObject(down.body));
    }
    // With a burst of 5, requests 0 to 4 are looked up and 5 to 7 are refused. The real ID is
    // tried at index 6. At 60 lookups a minute another one is due only after about a second, so
    // the count relies on the loop being quicker than that.
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(found, 0);  // the right ID came after the budget ran out
    // Error downloads draw on the same budget as save downloads, so switching endpoints gains
    // nothing.
    EXPECT_EQ(get(cloud, "/cloud/error/download.php?id=" + up.body, walker).status, 429);
    // Another address has its own budget; uploads are counted apart.
    EXPECT_EQ(get(cloud, "/cloud/save/download.php?id=" + up.body, {{"X-Forwarded-For", "198.51.100.8"}}).status, 200);
    EXPECT_EQ(post(cloud, "/cloud/save/upload.php", cloudDocument().dump(), walker).status, 200);
}

TEST(CloudServerTest, SavesAndReportsExpireAfterTheRetentionPeriod) {
    ServerOptions options = LocalCloud::defaults();
    options.retentionDays = 30;
    LocalCloud cloud(options);
    std::int64_t now = 1'800'000'000;
    // The server reads the test's variable through this function, so changing the variable moves
    // its time. It is set before the uploads so that their age is measured on the same clock.
    cloud.server().clock = [&now] { return now; };
    Answer up = post(cloud, "/cloud/save/upload.php", cloudDocument().dump());
    ASSERT_EQ(up.status, 200);
    ASSERT_EQ(post(cloud, "/cloud/error/log.php", R"({"message":"x"})").body, "1");

    // Time is in seconds, 86400 to a day. At 29 days both records are inside the 30 day period;
    // the later step brings them to 31.
    now += 29 * 86400;
    EXPECT_EQ(get(cloud, "/cloud/save/download.php?id=" + up.body).status, 200);
    EXPECT_EQ(cloud.server().expireNow(), 0);
    now += 2 * 86400;
    // The save is gone for readers before expireNow() has run. The 2 returned afterwards, for the
    // save and the report, shows that both were still stored, so reading checks the age by itself.
    EXPECT_EQ(get(cloud, "/cloud/save/download.php?id=" + up.body).status, 404);
    EXPECT_EQ(cloud.server().expireNow(), 2);
}

TEST(CloudServerTest, TheLogHoldsNothingOfASave) {
    ServerOptions options = LocalCloud::defaults();
    options.verbose = true;
    LocalCloud cloud(options);
    // The marker is sent as a key and as a value, in an accepted save, in an error report and in a
    // refused upload, so neither stored nor rejected content may be quoted in the log.
    const std::string marker = "MARKER-7c41";
    Answer up = post(cloud, "/cloud/save/upload.php", cloudDocument(Json{{"flags", {{marker, marker}}}}).dump());
    ASSERT_EQ(up.status, 200);
    (void)get(cloud, "/cloud/save/download.php?id=" + up.body);
    (void)post(cloud, "/cloud/error/log.php", Json{{"message", marker}, {"save", {{marker, 1}}}}.dump());
    (void)post(cloud, "/cloud/save/upload.php", "[\"" + marker + "\"]");
    const auto lines = cloud.log();
    // Four requests were made. Without this check an empty log would pass the loop below without
    // testing anything.
    EXPECT_GE(lines.size(), 4u);
    for (const auto& line : lines) EXPECT_EQ(line.find(marker), std::string::npos) << line;
}

TEST(CloudServerTest, ServesHttpsWithACertificateAndKey) {
    const std::string dir = testsupport::makeTempDir("tls");
    // Creates a self-signed certificate valid for two days. The loopback address is also put in
    // the subject alternative name, because verification compares the address the client connects
    // to with that entry.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                                dir + "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "the openssl command is not installed";
    ServerOptions options = LocalCloud::defaults();
    options.certFile = dir + "/cert.pem";
    options.keyFile = dir + "/key.pem";
    LocalCloud cloud(options);

    httplib::SSLClient client("127.0.0.1", cloud.port());
    // A self-signed certificate is its own issuer, so giving it to the client as the authority
    // lets full verification succeed.
    client.set_ca_cert_path((dir + "/cert.pem").c_str());
    client.enable_server_certificate_verification(true);
    auto up = client.Post("/cloud/save/upload.php", cloudDocument().dump(), "application/json");
    ASSERT_TRUE(up) << httplib::to_string(up.error());
    ASSERT_EQ(up->status, 200);
    auto down = client.Get(("/cloud/save/download.php?id=" + up->body).c_str());
    ASSERT_TRUE(down);
    EXPECT_EQ(Json::parse(down->body), kSave);
    // Plain HTTP to it gets nothing usable.
    EXPECT_NE(get(cloud, "/cloud/save/download.php?id=" + up->body).status, 200);

    // A key that does not belong is refused at start.
    options.keyFile = dir + "/cert.pem";
    // The key file now names the certificate, which holds no private key, and the constructor has
    // to throw instead of starting a server that cannot complete a handshake.
    EXPECT_THROW(LocalCloud broken(options), std::runtime_error);
}

TEST(CloudServerOptionsTest, ParsesTheCommandLineAndNamesMistakes) {
    std::string error;
    auto options = ServerOptions::parse({"--listen", "0.0.0.0:9000", "--database", "postgresql://db/cloud",
                                         "--retention-days", "7", "--lookups-per-minute", "30"},
                                        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->host, "0.0.0.0");
    EXPECT_EQ(options->port, 9000);
    EXPECT_EQ(options->database, "postgresql://db/cloud");
    EXPECT_EQ(options->retentionDays, 7);
    EXPECT_EQ(options->lookupsPerMinute, 30);
    // The brackets separate an IPv6 address from the port and are not part of the host. Port 0 is
    // accepted.
    auto v6 = ServerOptions::parse({"--listen", "[::1]:0"}, error);
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "::1");

    // In order: no host, a port above 65535, an option without its value, a zero body limit, a
    // certificate without a key, zero threads and an unknown option.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--listen", "9000"}, {"--listen", "host:99999"}, {"--database"},
          {"--max-body", "0"}, {"--cert", "c.pem"}, {"--threads", "0"}, {"--frobnicate"}}) {
        // Cleared so that each case has to produce its own message and cannot pass on the one
        // before.
        error.clear();
        EXPECT_FALSE(ServerOptions::parse(wrong, error)) << wrong[0];
        EXPECT_NE(error.find("lidomere-cloud:"), std::string::npos);
    }
}

// The whole path once more with the shared database, as many service processes would use it.
TEST(CloudServerPostgres, RoundTripsThroughPostgresql) {
    const char* file = std::getenv("LIDOMERE_TEST_POSTGRES_URL_FILE");
    std::string url;
    // The variable names a file that holds the URL, not the URL itself. Leading white space is
    // skipped and the rest of that line is taken. An unset variable, an unreadable file and an
    // empty one all leave the URL empty, which skips the test.
    if (file) std::getline(std::ifstream(file) >> std::ws, url);
    if (url.empty()) GTEST_SKIP() << "no PostgreSQL server for this run (ctest's server.postgres starts one)";
    LocalCloud cloud(LocalCloud::defaults(), url);
    Answer up = post(cloud, "/cloud/save/upload.php", cloudDocument().dump());
    ASSERT_EQ(up.status, 200);
    // The save is fetched by the ID just received and nothing is counted, so rows that other runs
    // left in the database do not disturb the result.
    EXPECT_EQ(Json::parse(get(cloud, "/cloud/save/download.php?id=" + up.body).body), kSave);
    EXPECT_EQ(post(cloud, "/cloud/error/log.php", R"({"message":"pg"})").body, "1");
}

}  // namespace
