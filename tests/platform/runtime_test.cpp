/*
 * Steps the runtime frame by frame without a window and checks its clock, frame listeners, error
 * reports, start-up and shutdown. One runtime is shared between tests, so whatever a test changes
 * in it has to be undone before the next. The tests that need other options shut the shared
 * runtime down, start their own, and then restore the environment, the storage directories and the
 * shared runtime, in that order. The last test needs no runtime: it fills a folder with made-up
 * leftovers and looks at which of them the clean-up takes.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/TemporaryFolders.h"
#include "platform/core/Timer.h"
#include "platform/input/Input.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Works on the shared runtime at 60 frames a second. Listeners outlive a test unless removed, and
// their lambdas refer to its local variables, so a test must remove those it adds.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureRuntime();
        Runtime::setFps(60);
    }
    void TearDown() override { Runtime::setFps(60); }
};

TEST_F(RuntimeTest, HeadlessClockAdvancesExactlyOneFramePerStep) {
    // The shared runtime may already have run frames for other tests, so time and frame count are
    // compared with their values at the start.
    double t0 = Runtime::nowMs();
    auto f0 = Runtime::frameCount();
    testsupport::runFrames(60);
    EXPECT_EQ(Runtime::frameCount(), f0 + 60);
    EXPECT_NEAR(Runtime::nowMs() - t0, 1000.0, 1e-9);
    Runtime::setFps(30);
    EXPECT_EQ(Runtime::fps(), 30);
    double t1 = Runtime::nowMs();
    EXPECT_DOUBLE_EQ(t1, t0 + 1000) << "changing the rate does not move the clock";
    testsupport::runFrames(3);
    // Three frames at 30 a second are 3 * 1000 / 30 = 100 ms; at the former rate they would have
    // been 50.
    EXPECT_NEAR(Runtime::nowMs() - t1, 100.0, 1e-9);
}

TEST_F(RuntimeTest, OnlyThirtyAndSixtyFramesPerSecondAreAccepted) {
    // A refused rate leaves the 60 from SetUp in force. It is neither rounded to the nearest
    // allowed rate (24 would give 30) nor stripped of its sign.
    for (int rate : {0, 24, 45, 120, -60}) {
        Runtime::setFps(rate);
        EXPECT_EQ(Runtime::fps(), 60) << rate;
    }
}

TEST_F(RuntimeTest, FrameListenersRunInOrderAfterTimersAndMayRemoveThemselves) {
    std::string trace;
    // The ids are declared ahead because the lambda of the second listener needs its own id, which
    // is known only once addFrameListener has returned.
    FrameListenerId second = 0, added = 0;
    Timer::after(0, [&] { trace += "T"; });
    FrameListenerId first = Runtime::addFrameListener([&] { trace += "1"; });
    second = Runtime::addFrameListener([&] {
        trace += "2";
        // Removes the running listener while the pass is still going, which must not upset the
        // listeners around it.
        Runtime::removeFrameListener(second);
        // Added during the pass: first runs on the next frame.
        added = Runtime::addFrameListener([&] { trace += "n"; });
    });
    testsupport::runFrames(1);
    EXPECT_EQ(trace, "T12");
    trace.clear();
    testsupport::runFrames(1);
    // In the second frame the timer has had its one turn and the second listener is gone, which
    // leaves the first and the one added meanwhile.
    EXPECT_EQ(trace, "1n");
    Runtime::removeFrameListener(first);
    Runtime::removeFrameListener(added);
}

TEST_F(RuntimeTest, ARemovedListenerDoesNotRunLaterInTheSamePass) {
    int later = 0;
    FrameListenerId victim = 0;
    // The victim's id is still 0 here and is filled in below. Being registered first, this
    // listener runs first and takes the victim out before its turn, even in the first frame.
    FrameListenerId killer = Runtime::addFrameListener([&] { Runtime::removeFrameListener(victim); });
    victim = Runtime::addFrameListener([&] { ++later; });
    testsupport::runFrames(2);
    EXPECT_EQ(later, 0);
    Runtime::removeFrameListener(killer);
}

TEST_F(RuntimeTest, ExceptionsFromListenersGoToTheHandlerAndTheLoopGoesOn) {
    struct Report {
        std::string message, trace;
    };
    std::vector<Report> reports;
    // The handler writes to a local vector, so it is cleared again below before the test can end.
    Runtime::setUnhandledErrorHandler([&](const std::string& m, const std::string& t) {
        reports.push_back({m, t});
    });
    int after = 0;
    auto bad = Runtime::addFrameListener([] { throw std::runtime_error("listener broke"); });
    // An int carries no message, so the report falls back to a fixed text.
    auto odd = Runtime::addFrameListener([] { throw 42; });
    auto good = Runtime::addFrameListener([&] { ++after; });
    testsupport::runFrames(2);
    Runtime::removeFrameListener(bad);
    Runtime::removeFrameListener(odd);
    Runtime::removeFrameListener(good);
    Runtime::setUnhandledErrorHandler({});
    // Two throwing listeners over two frames make four reports, in the order bad, odd, bad, odd.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].message, "listener broke");
    EXPECT_EQ(reports[1].message, "unknown exception");
    EXPECT_NE(reports[0].trace.find('\n'), std::string::npos) << "several frames: " << reports[0].trace;
    // This listener comes after both throwing ones and still ran in each frame.
    EXPECT_EQ(after, 2);
}

TEST_F(RuntimeTest, WithoutAHandlerUnhandledErrorsAreLogged) {
    std::vector<std::string> lines;
    auto previous = setLogSink([&](const std::string& l) { lines.push_back(l); });
    Runtime::reportUnhandled("something odd", "frame one");
    // Put back before the assertions, since one that fails would leave the test with the sink
    // still pointing at its vector.
    setLogSink(previous);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("something odd"), std::string::npos);
    EXPECT_EQ(lines[1], "frame one");
}

TEST_F(RuntimeTest, RunReturnsOnceQuitIsRequested) {
    int frames = 0;
    auto id = Runtime::addFrameListener([&] {
        // Quitting is asked for from inside a frame; run() returns after that fifth frame without
        // starting a sixth.
        if (++frames == 5) Runtime::quit();
    });
    Runtime::run();
    Runtime::removeFrameListener(id);
    EXPECT_EQ(frames, 5);
    EXPECT_TRUE(Runtime::quitRequested());
}

TEST_F(RuntimeTest, ASecondInitIsRefused) {
    std::string error;
    // A refused second start must also leave the running runtime as it was, which the last check
    // confirms.
    EXPECT_FALSE(Runtime::init(Runtime::options(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(Runtime::isInitialised());
}

// Restarts the shared runtime with other options and puts the usual one back afterwards.
class RuntimeRestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureRuntime();
        // Read before the shutdown, because the tests start runtimes that set these directories
        // anew.
        _resources = Storage::directory(Directory::Resource);
        _documents = Storage::directory(Directory::Documents);
        Runtime::shutdown();
    }
    // The order matters: the test's own runtime goes first, and the shared one is started last,
    // when environment and directories are as before. A test may end with no runtime at all, hence
    // the check.
    void TearDown() override {
        if (Runtime::isInitialised()) Runtime::shutdown();
        for (const auto& [name, value] : _savedEnv) {
            // No value means the variable was not set before, which is not the same as set to
            // nothing, so it is removed again.
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        Storage::setDirectory(Directory::Resource, _resources);
        Storage::setDirectory(Directory::Documents, _documents);
        testsupport::ensureRuntime();
    }
    // Notes the old value, then sets the variable, or removes it when value is null. The old text
    // is copied at once because setenv may overwrite what getenv points to. Set a name only once
    // in a test: values are put back in the order noted, so a second note would win.
    void setEnv(const std::string& name, const char* value) {
        const char* old = std::getenv(name.c_str());
        _savedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }
    std::string _resources, _documents;
    std::vector<std::pair<std::string, std::optional<std::string>>> _savedEnv;
};

TEST_F(RuntimeRestartTest, InitSetsEveryStorageDirectory) {
    std::string base = testsupport::makeTempDir("runtime-dirs");
    // The variables must be set before init, which takes the documents and cache folders from
    // them.
    setEnv("XDG_DATA_HOME", (base + "/data").c_str());
    setEnv("XDG_CACHE_HOME", (base + "/cache").c_str());
    Options options;
    options.headless = true;
    options.audio = false;
    options.seed = 7;
    options.resourceDir = base + "/res";
    std::string error;
    ASSERT_TRUE(Runtime::init(options, &error)) << error;
    EXPECT_EQ(Storage::directory(Directory::Resource), base + "/res");
    EXPECT_EQ(Storage::directory(Directory::Documents), base + "/data/lidomere");
    EXPECT_EQ(Storage::directory(Directory::Caches), base + "/cache/lidomere");
    EXPECT_TRUE(fs::is_directory(base + "/data/lidomere")) << "documents are created";
    EXPECT_TRUE(fs::is_directory(base + "/cache/lidomere"));
    std::string temporary = Storage::directory(Directory::Temporary);
    // rfind with position 0 can match only at the start, so this checks that the path begins with
    // the prefix.
    EXPECT_EQ(temporary.rfind("/tmp/lidomere-", 0), 0u) << temporary;
    EXPECT_TRUE(fs::is_directory(temporary));
    std::ifstream owner(temporary + "/" + platform::detail::kTemporaryOwnerFile);
    long pid = 0;
    EXPECT_TRUE(owner >> pid);
    EXPECT_EQ(pid, ::getpid()) << "the folder names its run";
    // Unlike the shared runtime, a fresh one starts at frame 0 and time 0.
    EXPECT_EQ(Runtime::frameCount(), 0u);
    EXPECT_DOUBLE_EQ(Runtime::nowMs(), 0);
    Runtime::shutdown();
    EXPECT_FALSE(fs::exists(temporary)) << "the temporary folder goes with the process's runtime";
}

// Controllers start once the first frame is out; one attached earlier (an automated run's first
// command) starts them itself. Either way it arrives at a poll and is opened.
TEST_F(RuntimeRestartTest, AControllerWorksAttachedBeforeOrAfterTheFirstFrame) {
    Options options;
    options.headless = true;
    options.audio = false;
    options.resourceDir = _resources;
    options.documentsDir = _documents;
    // With 0 the controller is attached before any frame has run, with 1 just after the first.
    for (int framesFirst : {0, 1}) {
        ASSERT_TRUE(Runtime::init(options)) << framesFirst;
        testsupport::runFrames(framesFirst);
        ASSERT_TRUE(platform::Input::attachVirtualGamepad()) << framesFirst;
        testsupport::runFrames(2);
        EXPECT_EQ(platform::Input::gamepadCount(), 1) << framesFirst;
        // Detached before the shutdown so that the next round starts without a controller and can
        // again expect exactly one.
        platform::Input::detachVirtualGamepad();
        Runtime::shutdown();
    }
}

TEST_F(RuntimeRestartTest, DocumentsFallBackToHomeAndAnExplicitDirectoryWins) {
    std::string base = testsupport::makeTempDir("runtime-home");
    // Without this variable the documents go to .local/share under HOME.
    setEnv("XDG_DATA_HOME", nullptr);
    setEnv("HOME", base.c_str());
    Options options;
    options.headless = true;
    options.audio = false;
    ASSERT_TRUE(Runtime::init(options));
    EXPECT_EQ(Storage::directory(Directory::Documents), base + "/.local/share/lidomere");
    // Only one runtime can be up at a time, so it is shut down before the second start.
    Runtime::shutdown();
    // HOME still points at the same base, so this shows that the option is preferred over the
    // environment.
    options.documentsDir = base + "/mine";
    ASSERT_TRUE(Runtime::init(options));
    EXPECT_EQ(Storage::directory(Directory::Documents), base + "/mine");
    EXPECT_TRUE(fs::is_directory(base + "/mine"));
}

TEST_F(RuntimeRestartTest, AWindowedRunWithoutADisplayFailsWithAClearMessage) {
    // All three have to go: the first could name a driver by itself, the others point to an X11 or
    // a Wayland display.
    setEnv("SDL_VIDEODRIVER", nullptr);
    setEnv("DISPLAY", nullptr);
    setEnv("WAYLAND_DISPLAY", nullptr);
    Options options;
    options.audio = false;
    std::string error;
    EXPECT_FALSE(Runtime::init(options, &error));
    EXPECT_FALSE(Runtime::isInitialised());
    EXPECT_NE(error.find("No display available"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

TEST_F(RuntimeRestartTest, AWindowedRunRefusesTheOffscreenDriverAndLeavesNoTemporaryFolder) {
    setEnv("SDL_VIDEODRIVER", "offscreen");
    Options options;
    options.audio = false;
    std::string error;
    EXPECT_FALSE(Runtime::init(options, &error));
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
    // The directory can still be asked for after the failed start, which is how the test learns
    // the path that should be gone.
    std::string temporary = Storage::directory(Directory::Temporary);
    EXPECT_EQ(temporary.rfind("/tmp/lidomere-", 0), 0u) << "made before the window was tried: " << temporary;
    EXPECT_FALSE(fs::exists(temporary));
}

// A run killed with -9 cannot remove its temporary folder; the next start does.
TEST(TemporaryFolders, ThoseOfRunsThatAreOverAreRemovedAtStartUp) {
    const std::string parent = testsupport::makeTempDir("leftovers");
    // A child that ends at once supplies a process id that was real but is no longer in use. Until
    // waitpid collects it, the id would still count as taken.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips the exit handlers and buffered output that the child has copied from the test
    // program.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);  // its id now names no process
    // Makes a folder with one file in it, and with an owner file only if an id is given.
    auto folder = [&](const std::string& name, std::optional<long> owner) {
        fs::create_directories(parent + "/" + name);
        if (owner) std::ofstream(parent + "/" + name + "/" + platform::detail::kTemporaryOwnerFile) << *owner;
        std::ofstream(parent + "/" + name + "/photo.jpg") << "x";
    };
    folder("lidomere-dead01", child);
    folder("lidomere-live01", ::getpid());
    // Without an owner file the age decides: this new folder stays, while the next one, made two
    // days old, goes.
    folder("lidomere-fresh1", std::nullopt);
    folder("lidomere-stale1", std::nullopt);
    // Set after the folder has been filled, since adding a file would renew its time.
    fs::last_write_time(parent + "/lidomere-stale1", fs::file_time_type::clock::now() - std::chrono::hours(48));
    // Its owner is dead too, but the ending is longer than the six characters of the others, so
    // the name does not fit and the folder stays. The next one stays for its different beginning.
    folder("lidomere-other-name", child);
    folder("elsewhere-dead01", child);
    std::ofstream(parent + "/lidomere-afile1") << "not a folder";

    platform::detail::removeLeftoverTemporaryFolders(parent);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(parent)) left.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no fixed order.
    std::sort(left.begin(), left.end());
    // Just lidomere-dead01 and lidomere-stale1 are gone.
    EXPECT_EQ(left, (std::vector<std::string>{"elsewhere-dead01", "lidomere-afile1", "lidomere-fresh1",
                                              "lidomere-live01", "lidomere-other-name"}));
    fs::remove_all(parent);
}

}  // namespace
