// The error service: records, the error log, crash files and their delivery to the real cloud
// service on loopback.

#include <gtest/gtest.h>

#include <functional>

#include "platform/native/Native.h"
#include "platform/net/Http.h"
#include "platform/net/HttpBackend.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "support/LocalCloud.h"
#include "vantor/core/EventBus.h"
#include "vantor/lib/Error.h"
#include "vantor/lib/Utils.h"

using platform::Directory;
using platform::Storage;
using vantor::Error;
using vantor::Event;
using vantor::Json;

namespace {

// Polls at most 500 times and then returns without a failure, so the expectations after it must
// catch a transfer that never ended. It returns at once if the condition already holds.
void waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) platform::Http::waitAndPoll(20);
}

// Filters the documents directory through the service's own name test, which keeps the error log
// and other files out of the counts.
std::vector<std::string> crashFiles() {
    std::vector<std::string> found;
    for (const auto& name : Storage::list("", Directory::Documents))
        if (Error::isCrashFile(name)) found.push_back(name);
    return found;
}

// Carries a function name, which makes the error count as a script's, and an empty stack trace,
// which the record leaves out.
Event scriptError(const std::string& message) {
    return Event("unhandledError", "", {{"functionName", "onHotspotPress"}, {"errorMessage", message}, {"stackTrace", ""}});
}

class ErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // libcurl reads these variables, and a proxy set on the host could take the requests meant
        // for the loopback service.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::unsetenv(name);
        _oldDocuments = Storage::directory(Directory::Documents);
        Storage::setDirectory(Directory::Documents, testsupport::makeTempDir("errors"));
        // The bus is shared by the whole process, so listeners left by another test would receive
        // these events too.
        vantor::EventBus::clear();
    }
    void TearDown() override {
        // Before the service stops: it would wait for curl's idle connections to time out.
        platform::detail::httpShutdown();
        _cloud.reset();
        vantor::EventBus::clear();
        platform::Native::setProfile("desktop");
        Storage::setDirectory(Directory::Documents, _oldDocuments);
    }
    static Error::Params paramsFor(const std::string& base) {
        Error::Params params;
        params.apiUrl = Error::ApiUrl{base + "/cloud/error/log.php", base + "/cloud/error/download.php"};
        // The hook's fields end up in each record. The test events bring no scene, so
        // "chapter1/corridor" in a record shows that the hook ran.
        params.onError = [](const Json&) { return Json{{"scene", "chapter1/corridor"}, {"version", "0.1.0"}, {"build", 1}}; };
        return params;
    }
    static std::size_t storedReports(const testsupport::LocalCloud& cloud) {
        std::size_t n = 0;
        // rfind at position 0 is a starts-with test, and its true or false adds 1 or 0.
        for (const auto& line : cloud.log()) n += line.rfind("stored error report ", 0) == 0;
        return n;
    }
    testsupport::LocalCloud& cloud() {
        // Started on first use, so tests that need no service run none.
        if (!_cloud) _cloud = std::make_unique<testsupport::LocalCloud>();
        return *_cloud;
    }
    std::string _oldDocuments;
    std::unique_ptr<testsupport::LocalCloud> _cloud;
};

TEST(ErrorRecord, StackTracesLoseTheirHeadingAndSurroundingSpace) {
    // The heading goes wherever it stands, and only outer space is trimmed. In the second case the
    // spaces on both sides of the removed heading remain, hence two in the result.
    const std::pair<const char*, const char*> cases[] = {
        {"stack traceback:\n\n  a.cpp:1\n  b.cpp:2\n\n", "a.cpp:1\n  b.cpp:2"},
        {"a.cpp:1 stack traceback: b.cpp:2", "a.cpp:1  b.cpp:2"},
        {"stack traceback:stack traceback:", ""},
        {"", ""},
    };
    for (const auto& [trace, cleaned] : cases) EXPECT_EQ(Error::cleanStackTrace(trace), cleaned) << trace;
}

TEST(ErrorRecord, RecordsTakeTheEventsFieldsOrSayThereWereNone) {
    // An absent function name or scene gets a placeholder text, while an empty stack trace drops
    // the key altogether.
    Json bare = Error::buildRecord(Event("unhandledError", "", {{"errorMessage", "bad"}, {"stackTrace", ""}}));
    EXPECT_EQ(bare["message"], "bad");
    EXPECT_EQ(bare["functionName"], "NO FUNCTION NAME");
    EXPECT_EQ(bare["scene"], "NO SCENE");
    EXPECT_FALSE(bare.contains("stackTrace"));
    EXPECT_EQ(bare["platform"], platform::Native::systemInfo().platform);
    for (const char* key : {"date", "game", "appVersionString", "architectureInfo", "orvikBuild", "textureMemoryUsed",
                            "manufacturer", "model", "platformVersion", "targetAppStore"})
        EXPECT_TRUE(bare.contains(key)) << key;

    Json full = Error::buildRecord(Event(
        "unhandledError", "",
        {{"errorMessage", "x"}, {"functionName", "onLoad"}, {"scene", "intro"}, {"stackTrace", "stack traceback:\n f\n"}}));
    EXPECT_EQ(full["functionName"], "onLoad");
    EXPECT_EQ(full["scene"], "intro");
    EXPECT_EQ(full["stackTrace"], "f");
}

TEST(ErrorRecord, TheLogEntryIsLaidOutLineByLine) {
    const Json record = {{"date", "Fri Dec 25 01:00:00 2026"}, {"game", "Lidomere"}, {"message", "boom"},
                         {"functionName", "update"}, {"scene", "intro"}, {"appVersionString", "0.1"},
                         {"architectureInfo", "x86_64"}, {"orvikBuild", "b"}, {"textureMemoryUsed", 1024},
                         {"manufacturer", "M"}, {"model", "Desktop"}, {"platform", "linux"},
                         {"platformVersion", "6.1"}, {"targetAppStore", "none"}};
    // The whole text is compared, so a change to a label, blank line or order in the entry must be
    // made here too.
    EXPECT_EQ(Error::logEntry(record), std::string(100, '-') +
                                           "\n\nFri Dec 25 01:00:00 2026 - Lidomere boom\nNO STACK\n\n"
                                           "Function Name: update\nScene: intro\n\n"
                                           "App Version: 0.1\nSystem Arch: x86_64\nOrvik Build: b\nTex Mem: 1024\n"
                                           "Manufacturer: M\nModel: Desktop\nPlatform: linux\nPlatform Version: 6.1\n"
                                           "App Store: none\n");
    Json anonymous = record;
    anonymous.erase("game");
    anonymous.erase("message");
    anonymous["stackTrace"] = "f:1";
    // Without a game and message the heading falls back to placeholders, and the given trace
    // stands where NO STACK was.
    EXPECT_NE(Error::logEntry(anonymous).find(" - NO NAME NO MESSAGE\nf:1\n"), std::string::npos);
}

TEST(ErrorRecord, OnlyTimeNamedFilesAreCrashFiles) {
    for (const char* name : {"1766624400.error", "1766624400-3.error"}) EXPECT_TRUE(Error::isCrashFile(name)) << name;
    // A name needs digits, an optional dash with a number, and .error at the very end. So
    // vantor.error has no digits, -1.error lacks those before the dash, and 17666.error.bak goes
    // on after the ending.
    for (const char* name : {"vantor.error", ".error", "-1.error", "17666.error.bak", "1766624400.cloud", "a1.error"})
        EXPECT_FALSE(Error::isCrashFile(name)) << name;
}

TEST_F(ErrorTest, EachErrorIsLoggedFiledAndSentUntilTheServiceConfirmsIt) {
    std::string deadBase;
    {
        // The service stops at the end of this block while its address is kept, which leaves an
        // address where nothing answers.
        testsupport::LocalCloud gone;
        deadBase = gone.base();
    }
    // A first run without a network: the files stay.
    std::size_t filesWhenListened = 99;
    {
        // The inner block destroys this service before the second one is built, as a restart of
        // the program would.
        Error errors(paramsFor(deadBase));
        errors.addEventListener([&](const Json& record, const Event&) {
            // Set anew for each error: 0 files at the first and 1 at the second, whose own file
            // does not exist yet. The starting value of 99 would remain if the listener never ran.
            filesWhenListened = crashFiles().size();
            EXPECT_EQ(record["scene"], "chapter1/corridor") << "the hook's fields are in";
        });
        Event first = scriptError("first"), second = scriptError("second");
        EXPECT_TRUE(vantor::EventBus::dispatch(first)) << "handled: the game goes on";
        EXPECT_TRUE(vantor::EventBus::dispatch(second));
        EXPECT_EQ(filesWhenListened, 1u) << "listeners hear of an error before its file is written";
        waitUntil([] { return platform::Http::activeTransfers() == 0; });
        ASSERT_EQ(crashFiles().size(), 2u) << "one file per error, even within one second";
        auto record = vantor::Utils::jsonDecode(*Storage::read(crashFiles()[0], Directory::Documents));
        ASSERT_TRUE(record);
        EXPECT_EQ((*record)["functionName"], "onHotspotPress");
        EXPECT_EQ((*record)["version"], "0.1.0");
    }
    const std::string log = *Storage::read(Error::kLogFile, Directory::Documents);
    EXPECT_EQ(log.rfind("\n" + std::string(100, '-'), 0), 0u);
    // An entry's heading ends with the message, so each search text is a message with the space
    // before it and the line end after it.
    EXPECT_NE(log.find(" first\n"), std::string::npos);
    EXPECT_NE(log.find(" second\n"), std::string::npos);
    EXPECT_NE(log.find("Scene: chapter1/corridor\n"), std::string::npos);

    // A file the service will not take stays for later, as does the error log.
    ASSERT_TRUE(Storage::write("1700000000.error", Directory::Documents, "[\"not a record\"]"));

    // The next start sends what is left; the service's "1" removes each file it took.
    Error next(paramsFor(cloud().base()));
    // No error is raised after the restart, so these transfers come from the constructor picking
    // up the stored files. They must already be running here, because the wait ends as soon as
    // none is active.
    waitUntil([] { return platform::Http::activeTransfers() == 0; });
    // Three files were waiting: the two errors and one holding a list instead of a record. Two are
    // confirmed and removed, and the third stays.
    EXPECT_EQ(crashFiles(), std::vector<std::string>{"1700000000.error"});
    EXPECT_EQ(storedReports(cloud()), 2u);
    EXPECT_EQ(*Storage::read(Error::kLogFile, Directory::Documents), log) << "the error log is never sent or cut";
}

TEST_F(ErrorTest, OnTheConsoleNothingIsWrittenOrSentButListenersHearOfIt) {
    platform::Native::setProfile("switch");
    // The service is live and its addresses are set, so the absence of reports cannot come from
    // having nowhere to send.
    Error::Params params = paramsFor(cloud().base());
    params.disableFileWriting = true;
    Error errors(params);
    int heard = 0;
    errors.addEventListener([&](const Json&, const Event&) { ++heard; });
    Event event = scriptError("on the console");
    EXPECT_TRUE(vantor::EventBus::dispatch(event));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(platform::Http::activeTransfers(), 0);
    // The directory must be wholly empty, which covers the error log as well as the crash files.
    EXPECT_TRUE(Storage::list("", Directory::Documents).empty());
    EXPECT_EQ(storedReports(cloud()), 0u);
}

// A script's error names the callback that raised it; anything else reaches the popup as unhandled.
TEST_F(ErrorTest, ThePopupSaysScriptOnlyWhenTheErrorNamesAFunction) {
    Error::Params params;  // no service: nothing is sent
    params.disableFileWriting = true;
    // Declared before the service, whose popup hook refers to it, so it outlives the hook.
    std::vector<std::string> types;
    params.onPopup = [&](const std::string& type, const Json&) { types.push_back(type); };
    Error errors(params);
    Event fromScript = scriptError("in a callback");
    // Leaves out the function name, and that absence is what turns the type from "script" to
    // "unhandled".
    Event fromLoop("unhandledError", "", {{"errorMessage", "in a timer"}, {"stackTrace", ""}});
    EXPECT_TRUE(vantor::EventBus::dispatch(fromScript));
    EXPECT_TRUE(vantor::EventBus::dispatch(fromLoop));
    EXPECT_EQ(types, (std::vector<std::string>{"script", "unhandled"}));
}

}  // namespace
