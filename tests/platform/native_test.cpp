/*
 * Checks the platform's view of its system and its way of opening web addresses. The first fixture
 * switches device profiles and compares the system information each one gives; the profile is
 * global, so TearDown returns to desktop. The second puts a small script named xdg-open first in
 * PATH, lets Native::openUrl start it, and reads back the arguments the script wrote to a file.
 * The script runs as a separate process, so the tests wait for that file for a limited time.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/ConsoleCapture.h"
#include "platform/native/Native.h"
#include "support/Headless.h"

namespace fs = std::filesystem;
using platform::Native;

namespace {

class NativeTest : public ::testing::Test {
protected:
    void TearDown() override { Native::setProfile("desktop"); }
};

TEST_F(NativeTest, ProfilesGiveTheirSystemInformation) {
    // One row of expected values: the profile to set, then what systemInfo() must report for it.
    // The API level is 0 except for the Android profile.
    struct Case {
        const char* profile;
        const char* platform;
        const char* environment;
        const char* model;
        const char* store;
        int apiLevel;
    };
    const std::vector<Case> cases = {
        {"desktop", "linux", "device", "Desktop", "none", 0},
        {"phone", "android", "device", "Pixel 7", "google", 33},
        {"tablet", "ios", "device", "iPad", "apple", 0},
        {"web", "html5", "browser", "Browser", "none", 0},
        {"switch", "nx64", "device", "Switch", "none", 0},
    };
    // The profiles are set one after another without a reset, so a value left over from the
    // previous one would show up as a mismatch.
    for (const auto& c : cases) {
        Native::setProfile(c.profile);
        const auto info = Native::systemInfo();
        EXPECT_EQ(Native::profile(), c.profile);
        EXPECT_EQ(info.platform, c.platform) << c.profile;
        EXPECT_EQ(info.environment, c.environment) << c.profile;
        EXPECT_EQ(info.model, c.model) << c.profile;
        EXPECT_EQ(info.targetStore, c.store) << c.profile;
        EXPECT_EQ(info.apiLevel, c.apiLevel) << c.profile;
        EXPECT_FALSE(info.architecture.empty()) << c.profile;
        EXPECT_EQ(info.appName, "Lidomere");
    }
}

TEST_F(NativeTest, DesktopReportsTheMachinesArchitecture) {
    Native::setProfile("desktop");
    // uname is the kernel's own answer, for example "x86_64", so the test holds on whatever
    // machine it runs.
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_EQ(Native::systemInfo().architecture, names.machine);
}

TEST_F(NativeTest, UnknownProfileFallsBackToDesktopWithOneLine) {
    // Starts from a profile other than desktop, so that the fallback is a visible change and not
    // just the old value left in place.
    Native::setProfile("phone");
    testsupport::ConsoleCapture console;
    Native::setProfile("toaster");
    EXPECT_EQ(console.linesWith("toaster"), 1);
    EXPECT_EQ(Native::profile(), "desktop");
    EXPECT_EQ(Native::systemInfo().platform, "linux");
}

TEST_F(NativeTest, RendererNameSurvivesProfileChangesAndOverrides) {
    Native::setRendererName("Test GL Renderer");
    Native::setProfile("tablet");
    EXPECT_EQ(Native::systemInfo().renderer, "Test GL Renderer");
    // Both setters write the same name, and the later call wins.
    platform::detail::setRendererName("Other Renderer");
    EXPECT_EQ(Native::systemInfo().renderer, "Other Renderer");

    // setSystemInfo takes a complete set of values, so the test changes one field of the current
    // set; the platform must still read "ios" afterwards.
    auto info = Native::systemInfo();
    info.model = "AFTB";
    Native::setSystemInfo(info);
    EXPECT_EQ(Native::systemInfo().model, "AFTB");
    EXPECT_EQ(Native::systemInfo().platform, "ios");
    Native::setProfile("desktop");  // a profile replaces the overrides
    EXPECT_EQ(Native::systemInfo().model, "Desktop");
    EXPECT_EQ(Native::systemInfo().renderer, "Other Renderer");
    // The name outlives profile changes, so TearDown would not clear it.
    Native::setRendererName("");
}

TEST_F(NativeTest, FlagsAreStored) {
    // Expects the indicator to be off at the start; each flag is switched off again so that later
    // tests find it that way.
    EXPECT_FALSE(Native::busyIndicatorShown());
    Native::setBusyIndicator(true);
    EXPECT_TRUE(Native::busyIndicatorShown());
    Native::setBusyIndicator(false);
    EXPECT_FALSE(Native::busyIndicatorShown());
    Native::setStatusBarHidden(true);
    EXPECT_TRUE(Native::statusBarHidden());
    Native::setStatusBarHidden(false);
    EXPECT_FALSE(Native::statusBarHidden());
}

// A stand-in opener early in PATH records the arguments it was started with.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = testsupport::makeTempDir("opener");
        _record = _dir + "/args";
        const char* path = std::getenv("PATH");
        // Copied into a string because setenv may invalidate the pointer that getenv returned.
        _savedPath = path ? path : "";
        fs::create_directories(_dir + "/bin");
        // The script writes the number of arguments and then each one in brackets. It works on a
        // .tmp file and renames it at the end, so recorded() never sees a half-written record.
        std::ofstream(_dir + "/bin/xdg-open")
            << "#!/bin/sh\n"
            << "printf '%s\\n' \"$#\" > '" << _record << ".tmp'\n"
            << "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" << _record << ".tmp'; done\n"
            << "mv '" << _record << ".tmp' '" << _record << "'\n";
        // A newly written file is not executable, and the search through PATH would pass over it.
        fs::permissions(_dir + "/bin/xdg-open", fs::perms::owner_all);
        ::setenv("PATH", (_dir + "/bin:" + _savedPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", _savedPath.c_str(), 1);
        fs::remove_all(_dir);
    }
    // What the opener received, once it has run (bounded wait).
    std::optional<std::string> recorded() {
        // Waits up to about 5 seconds (500 rounds of 10 ms). An opener that never ran gives
        // nullopt, which differs from an empty record.
        for (int i = 0; i < 500 && !fs::exists(_record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!fs::exists(_record)) return std::nullopt;
        std::ifstream in(_record);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string _dir, _record, _savedPath;
};

TEST_F(OpenUrlTest, UrlArrivesAsOneArgumentUntouchedByAShell) {
    // Blanks, quotes, a semicolon and command substitutions would be split or run by a shell. One
    // argument with the same text, and no file made by touch, show that none was involved.
    const std::string url = "https://example.test/a b?x=1&y=$(touch " + _dir + "/pwned);z=`id` 'q\" *";
    ASSERT_TRUE(Native::openUrl(url));
    EXPECT_EQ(recorded(), "1\n[" + url + "]\n");
    EXPECT_FALSE(fs::exists(_dir + "/pwned"));
}

TEST_F(OpenUrlTest, MailtoAndUpperCaseSchemesOpen) {
    ASSERT_TRUE(Native::openUrl("mailto:someone@example.test"));
    EXPECT_EQ(recorded(), "1\n[mailto:someone@example.test]\n");
    // Without this, recorded() would find the first call's file at once and return the old
    // arguments.
    fs::remove(_record);
    ASSERT_TRUE(Native::openUrl("HTTP://example.test/"));
    EXPECT_EQ(recorded(), "1\n[HTTP://example.test/]\n");
}

TEST_F(OpenUrlTest, OtherAddressesAreRefusedWithoutStartingTheOpener) {
    // Covers an empty address, other schemes, something that reads as an option, a scheme name
    // alone, a plain path, and a valid start followed by a line break. Each must be refused with
    // one line on the console.
    for (const char* url : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/", "-h",
                            "https", "/usr/bin/id", "https://example.test/\nsecond line"}) {
        testsupport::ConsoleCapture console;
        EXPECT_FALSE(Native::openUrl(url)) << url;
        EXPECT_EQ(console.linesWith("Not opening"), 1) << url;
    }
    // The opener runs on its own time, so one started by mistake gets a moment to leave its record
    // before the test looks for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(_record));
}

TEST_F(OpenUrlTest, MissingOpenerIsReportedAsFailure) {
    // PATH now holds just an empty directory, so no xdg-open can be found, not even the system's
    // own. TearDown restores the saved value.
    fs::create_directories(_dir + "/empty");
    ::setenv("PATH", (_dir + "/empty").c_str(), 1);
    testsupport::ConsoleCapture console;
    EXPECT_FALSE(Native::openUrl("https://example.test/"));
    EXPECT_EQ(console.linesWith("xdg-open"), 1);
}

}  // namespace
