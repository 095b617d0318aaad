/*
 * Drives the game's main object through its start-up, its configuration and its error handling in
 * a headless runtime, and checks the state it leaves behind. The window, event bus, storage and
 * log sink are shared by the tests, so the fixtures clear them, or save and put back what they
 * change. The fixtures derived from VantorStartTest first reset the instance and the bus, then
 * prepare their own conditions, and only then does a test create the instance and start it.
 * Injected input and timers take effect when frames are run, so tests inject first, run frames and
 * then read what was logged. The last part compares the order in which listeners hear events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/core/Window.h"
#include "platform/input/Input.h"
#include "platform/native/Native.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/game/Settings.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/PhotoAlbum.h"
#include "vantor/game/Puzzles.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/lib/Error.h"
#include "vantor/ui/Photo.h"
#include "vantor/ui/PhotoAlbumView.h"
#include "vantor/frontend/Screen.h"
#include "vantor/lib/tumbler/Core.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/Maths.h"
#include "vantor/lib/Utils.h"
#include "vantor/lib/input/Keyboard.h"
#include "vantor/lib/input/Mouse.h"

using platform::Directory;
using vantor::Event;
using vantor::EventBus;
using vantor::Json;
using vantor::Vantor;

namespace {

// Checks for the file first, so calling this with nothing to delete is fine. A leftover "fps" file
// would decide the frame rate for a later test that expects the default.
void removeFpsFile() {
    if (platform::Storage::isFile("fps", Directory::Documents))
        (void)platform::Storage::remove("fps", Directory::Documents);
}

// A screen size in pixels, in either orientation, with the landscape content area expected for it.
struct AreaCase {
    int width, height;
    float contentWidth, contentHeight;
};

class ContentAreaTest : public ::testing::TestWithParam<AreaCase> {};

// The longer pixel side counts as the width, so a portrait screen and the same screen turned give
// equal areas. At least 480 by 320 units must fit: a longer screen gains width, a squarer one
// gains height.
TEST_P(ContentAreaTest, WidensTheShortSideOrLengthensTheLongOneInLandscape) {
    const auto& c = GetParam();
    auto config = Vantor::contentAreaFor(c.width, c.height);
    EXPECT_EQ(config.contentWidth, c.contentWidth) << c.width << "x" << c.height;
    EXPECT_EQ(config.contentHeight, c.contentHeight) << c.width << "x" << c.height;
}

// Worked values: 1080x1920 keeps the height at 320 and gets 320 * 1920 / 1080 = 568.9, expected as
// 569. 768x1024 is squarer than 2:3, so the width stays at 480 and the height becomes 480 * 768 /
// 1024 = 360. The comparison is exact, so the sizes must be whole numbers.
INSTANTIATE_TEST_SUITE_P(Vantor, ContentAreaTest,
                         ::testing::Values(AreaCase{320, 480, 480, 320},    // exactly 2:3
                                           AreaCase{1200, 800, 480, 320},   // the same in landscape
                                           AreaCase{1080, 1920, 569, 320},  // 16:9
                                           AreaCase{1920, 1080, 569, 320},
                                           AreaCase{768, 1024, 480, 360},  // 4:3, exactly 360
                                           AreaCase{2048, 1536, 480, 360},
                                           AreaCase{1080, 2160, 640, 320},  // 2:1
                                           AreaCase{2560, 1600, 512, 320},  // 16:10
                                           AreaCase{1170, 2532, 693, 320},
                                           AreaCase{1000, 1000, 480, 480},  // square: short side widened
                                           AreaCase{0, 0, 480, 320}));      // no screen information

// One state of the "fps" file before the read, the rate the read must return, and the text the
// file must hold afterwards.
struct FpsCase {
    std::optional<std::string> contents;  // nothing: no file
    int rate;
    std::string rewritten;
};

// Deletes the file on both sides of each case: before, because the case without contents needs it
// missing, and after, so that no rate leaks into other tests.
class FrameRateFileTest : public ::testing::TestWithParam<FpsCase> {
protected:
    void SetUp() override { removeFpsFile(); }
    void TearDown() override { removeFpsFile(); }
};

// Reading also writes: whatever was found, the file ends up holding the plain number in use. With
// " 30\n" the rate is 30 and the file becomes "30"; with "45" the rate is 60 and the file becomes
// "60".
TEST_P(FrameRateFileTest, KeepsThirtyOrSixtyAndRewritesEverythingElseAsSixty) {
    const auto& c = GetParam();
    // Tests whether there are contents, not what they are: only the nullopt case leaves the file
    // missing.
    if (c.contents) {
        ASSERT_TRUE(platform::Storage::write("fps", Directory::Documents, *c.contents));
    }
    EXPECT_EQ(Vantor::readFrameRateFile(), c.rate);
    EXPECT_EQ(platform::Storage::read("fps", Directory::Documents), c.rewritten);
}

// Surrounding white space and a decimal form such as "30.0" are accepted, but text after the
// number is not: "30 fps" gives 60, as do other rates and negative ones.
INSTANTIATE_TEST_SUITE_P(Vantor, FrameRateFileTest,
                         ::testing::Values(FpsCase{std::nullopt, 60, "60"}, FpsCase{"30", 30, "30"},
                                           FpsCase{"60", 60, "60"}, FpsCase{" 30\n", 30, "30"},
                                           FpsCase{"30.0", 30, "30"}, FpsCase{"45", 60, "60"},
                                           FpsCase{"thirty", 60, "60"}, FpsCase{"", 60, "60"},
                                           FpsCase{"30 fps", 60, "60"}, FpsCase{"-30", 60, "60"}));

TEST(VantorConfigure, AppliesTheContentAreaAndAnFpsOverrideLeavesTheFileAlone) {
    testsupport::ensureRuntime();
    // The content size is global to the window, so it is kept here and put back at the end of the
    // test.
    const float oldWidth = platform::Window::contentWidth(), oldHeight = platform::Window::contentHeight();
    ASSERT_TRUE(platform::Storage::write("fps", Directory::Documents, "30"));

    // The file says 30 and the argument says 60, so the results below show which of the two won,
    // and that the override was not written to the file.
    auto config = Vantor::configure(60);
    // Computed from the live screen size, so this half of the check holds for any screen; the
    // literal numbers further down pin the headless one. For 1280x720 that is 320 * 1280 / 720 =
    // 568.9, hence 569.
    auto expected =
        Vantor::contentAreaFor(platform::Window::screenPixelWidth(), platform::Window::screenPixelHeight());
    EXPECT_EQ(platform::Window::contentWidth(), expected.contentWidth);
    EXPECT_EQ(platform::Window::contentHeight(), expected.contentHeight);
    EXPECT_GT(platform::Window::contentWidth(), platform::Window::contentHeight());
    // Offscreen there is no screen, only the driver's made-up 4:3 display: the 1280 by 720
    // window stands for the screen, so a headless run lays out as a 16:9 desktop does.
    EXPECT_EQ(platform::Window::screenPixelWidth(), 1280);
    EXPECT_EQ(platform::Window::screenPixelHeight(), 720);
    EXPECT_EQ(platform::Window::contentWidth(), 569);
    EXPECT_EQ(platform::Window::contentHeight(), 320);
    EXPECT_EQ(config.fps, 60);
    EXPECT_EQ(platform::Runtime::fps(), 60);
    EXPECT_EQ(platform::Storage::read("fps", Directory::Documents), "30");

    // Without an override the file decides.
    EXPECT_EQ(Vantor::configure().fps, 30);
    // The second call must also replace the rate of 60 that the first one gave the runtime, not
    // just return 30.
    EXPECT_EQ(platform::Runtime::fps(), 30);

    // Until the game starts, the busy indicator stays off whatever is asked.
    Vantor::setBusyIndicator(true);
    EXPECT_FALSE(platform::Native::busyIndicatorShown());
    EXPECT_TRUE(platform::Native::statusBarHidden());

    // The last configure left the runtime at 30 frames a second, and later tests use the same
    // runtime.
    platform::Runtime::setFps(60);
    platform::Window::setContentSize(oldWidth, oldHeight);
    removeFpsFile();
}

// Each side is judged by itself: a usable number is taken, anything else falls back to the same
// side of the size passed in. So {1280, -1} with 1920x1080 gives 1280x1080, and a missing second
// entry gives the same.
TEST(VantorSettings, WindowSizeFromTheResolutionSetting) {
    EXPECT_EQ(Vantor::windowSizeFor(Json::array({-1, -1}), 1920, 1080), (std::pair{1920, 1080}));
    EXPECT_EQ(Vantor::windowSizeFor(Json::array({1280, 720}), 1920, 1080), (std::pair{1280, 720}));
    EXPECT_EQ(Vantor::windowSizeFor(Json::array({1280, -1}), 1920, 1080), (std::pair{1280, 1080}));
    EXPECT_EQ(Vantor::windowSizeFor(Json::array({1280}), 1920, 1080), (std::pair{1280, 1080}));
    // Zero is no usable size and a string is no number, so both sides fall back, each to its own
    // default.
    EXPECT_EQ(Vantor::windowSizeFor(Json::array({0, "tall"}), 1920, 1080), (std::pair{1920, 1080}));
    // A saved size far out of range has no int; it is held to the largest window side.
    EXPECT_EQ(Vantor::windowSizeFor(Json::array({1e308, 1e10}), 1920, 1080), (std::pair{16384, 16384}));
    // A setting that is not an array at all gives no size, which differs from an array whose
    // entries are unusable.
    EXPECT_EQ(Vantor::windowSizeFor(Json(), 1920, 1080), std::nullopt);
    EXPECT_EQ(Vantor::windowSizeFor(Json("1280x720"), 1920, 1080), std::nullopt);
}

// The save travels inside the report as a string of JSON. Splitting takes it out of the error and
// parses it, so the error comes back without a "save" key and the save comes back as an object.
TEST(VantorErrorReports, SplitsAFetchedReportIntoErrorAndSave) {
    auto [error, save] = Vantor::splitErrorReport(
        Json{{"type", "unhandled"}, {"errorMessage", "boom"}, {"save", R"({"flags": {"a": 1}})"}});
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, (Json{{"type", "unhandled"}, {"errorMessage", "boom"}}));
    EXPECT_EQ(save, (Json{{"flags", {{"a", 1}}}}));

    // A save that does not parse costs only the save; the error is still returned. A report that
    // is not an object, as in the next case, yields neither.
    auto [error2, save2] = Vantor::splitErrorReport(Json{{"errorMessage", "x"}, {"save", "{broken"}});
    EXPECT_TRUE(error2);
    EXPECT_FALSE(save2);
    auto [error3, save3] = Vantor::splitErrorReport(Json::array());
    EXPECT_FALSE(error3);
    EXPECT_FALSE(save3);
}

// No frame is run between a call and its check, so the callbacks must be called before the
// functions return. They capture locals by reference, which relies on the same thing.
TEST(VantorErrorReports, AnswerNoResultWhileTheServicesAreAbsent) {
    Vantor vantor;
    int calls = 0;
    // Starts with a value, so that an empty id afterwards can only have come from the callback.
    std::optional<std::string> id = "unset";
    vantor.sendErrorReport(Json{{"type", "script"}}, [&](std::optional<std::string> result) {
        ++calls;
        id = result;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(id);

    // Both start as true for the same reason: the checks below pass only if a callback has set
    // them to false.
    bool gotError = true, gotSave = true;
    // Tries a request without an id and one with blanks around it. Each must answer exactly once,
    // which brings the count from 1 to 3.
    for (const auto& request : {std::optional<std::string>{}, std::optional<std::string>{" ab12 "}}) {
        vantor.readErrorReport(request, [&](std::optional<Json> error, std::optional<Json> save) {
            ++calls;
            gotError = error.has_value();
            gotSave = save.has_value();
        });
    }
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(gotError);
    EXPECT_FALSE(gotSave);
}

// Gives each test a fresh instance and an empty event bus, and logs the "input" events as "type
// button state" lines.
class VantorStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureRuntime();
        testsupport::runFrames(1);
        EventBus::clear();
        Vantor::resetInstance();
        // Added after the bus is cleared, or it would be removed again, and before the game's own
        // listeners exist. It returns false, so it does not claim the event as handled. It writes
        // to this fixture, so TearDown has to clear the bus before the fixture goes away.
        EventBus::addListener("input", this, [this](Event& e) {
            log.push_back(e.text("type") + " " + e.text("button") + " " + e.text("state"));
            return false;
        });
    }
    void TearDown() override {
        Vantor::resetInstance();
        EventBus::clear();
        testsupport::runFrames(1);
    }
    // Queues a key press and then a touch, in that order on purpose, so that a test can tell the
    // order of updating from the order of injecting. Nothing reaches the log until a frame has
    // run.
    static void pressEverything() {
        platform::Input::injectKey({"space", true});
        platform::TouchEvent touch;
        touch.phase = platform::TouchPhase::Began;
        touch.x = 100;
        touch.y = 100;
        platform::Input::injectTouch(touch);
    }
    std::vector<std::string> log;
};

// With the splash switched off, postInit starts the game within the call, so the services can be
// checked without running a frame.
TEST_F(VantorStartTest, StartGameCreatesTheServicesAndTicksInputFirstMouseThenKeyboard) {
    Vantor& vantor = Vantor::instance();
    vantor.postInit();
    ASSERT_TRUE(vantor.gameStarted());
    EXPECT_TRUE(vantor.Utils);
    EXPECT_TRUE(vantor.Device);
    EXPECT_TRUE(vantor.Maths);
    ASSERT_TRUE(vantor.Mouse);
    ASSERT_TRUE(vantor.Keyboard);
    ASSERT_TRUE(vantor.Game);
    EXPECT_EQ(vantor.Game->value("id", ""), "lidomere");
    ASSERT_TRUE(vantor.Build);
    EXPECT_TRUE(vantor.Build->contains("version"));
    EXPECT_EQ(Vantor::snapshotWidth, platform::Window::visibleContentWidth());
    EXPECT_EQ(Vantor::snapshotHeight, platform::Window::visibleContentHeight());

    // The key is pressed first, but the mouse is updated first (its touch listener came from
    // its post-initialisation).
    pressEverything();
    testsupport::runFrames(1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"mouse mousePrimary justPressed", "keyboard space justPressed"}));
}

// A second startGame must leave the services as they are. If it built them again, the mouse would
// be another object, or one press would be logged more than once.
TEST_F(VantorStartTest, StartGameRunsOnceAndDestroyStopsTheTick) {
    Vantor& vantor = Vantor::instance();
    vantor.startGame();
    // Kept only to compare addresses; the instance still owns the mouse.
    const vantor::Mouse* mouse = vantor.Mouse.get();
    vantor.startGame();
    EXPECT_EQ(vantor.Mouse.get(), mouse);

    pressEverything();
    testsupport::runFrames(1);
    EXPECT_EQ(log.size(), 2u);  // one touch, one key: nothing registered twice

    vantor.destroy();
    EXPECT_TRUE(vantor.destroyed());
    // Drops the two entries from before, so that an empty log after the next presses shows that
    // the destroyed game no longer reacts to input.
    log.clear();
    pressEverything();
    testsupport::runFrames(2);
    EXPECT_TRUE(log.empty());
}

// The hook returns fields to add to an error report. The build file's "number" goes out under the
// key "build", while "version" keeps its name.
TEST_F(VantorStartTest, ErrorHookCarriesTheBuildFields) {
    Vantor& vantor = Vantor::instance();
    vantor.startGame();
    Json extra = vantor.onError(Json::object());
    EXPECT_EQ(extra["version"], vantor.Build->at("version"));
    EXPECT_EQ(extra["build"], vantor.Build->at("number"));
}

// The player's settings from the save reach the window and the mixer at start-up, over the
// shipped defaults (which the audio manager's own start-up does not see yet); then the music,
// the hum and the main menu.
TEST_F(VantorStartTest, StartGameAppliesTheSavedSettingsThenMusicHumAndMainMenu) {
    // The saved resolution is derived from the present size, less 64 and 32 pixels, so it is sure
    // to differ from what the window had before the start.
    const int oldWidth = platform::Window::pixelWidth(), oldHeight = platform::Window::pixelHeight();
    const Json saved = {{"settings",
                         {{"display-fullscreen", true},
                          {"display-resolution", Json::array({oldWidth - 64, oldHeight - 32})},
                          {"volume-music", 0.25},
                          {"music-muted", true},
                          {"volume-sfx", 0.5}}}};
    // Has to be on disk before startGame, which applies the saved settings during the call.
    ASSERT_TRUE(platform::Storage::write("game.save", Directory::Documents, saved.dump()));
    Vantor& vantor = Vantor::instance();
    vantor.startGame();
    // The hum starts from a timer, so it needs frames to run before the channels are looked at.
    testsupport::runFrames(2);

    EXPECT_TRUE(platform::Window::isFullscreen());
    EXPECT_EQ(platform::Window::pixelWidth(), oldWidth - 64);
    EXPECT_EQ(platform::Window::pixelHeight(), oldHeight - 32);
    auto& audio = *vantor.AudioManager;
    EXPECT_TRUE(audio.isMuted("music"));
    // A muted category reads as volume 0, although the save holds 0.25 for it.
    EXPECT_EQ(audio.getVolume("music"), 0);
    EXPECT_DOUBLE_EQ(audio.getVolume("sfx"), 0.5);
    const auto& defaults = *vantor.Settings->defaults();
    // These categories are not in the save, so they must carry the shipped default found under
    // "volume-" plus the name, for example "volume-vo".
    for (const char* category : {"master", "vo", "background"}) {
        SCOPED_TRACE(category);
        EXPECT_FALSE(audio.isMuted(category));
        EXPECT_DOUBLE_EQ(audio.getVolume(category), defaults.at(std::string("volume-") + category).get<double>());
    }
    EXPECT_TRUE(audio.currentMusic().has_value());
    // The group is a pair of first and last channel, both included. The hum may play on any of
    // them, so one active channel is enough.
    const auto background = vantor::AudioManager::channelGroup("background");
    ASSERT_TRUE(background);
    bool humming = false;
    for (int channel = background->first; channel <= background->second; ++channel)
        humming = humming || audio.isChannelActive(channel);
    EXPECT_TRUE(humming) << "the hum plays once its 1 ms timer has run";
    ASSERT_TRUE(vantor.Frontend->isOpen());
    EXPECT_EQ(vantor.Frontend->currentScreenName(), "mainMenu");

    vantor.destroy();
    (void)platform::Storage::remove("game.save", Directory::Documents);
    // Full screen and size belong to the shared window and would otherwise carry over into later
    // tests.
    platform::Window::setFullscreen(false);
    platform::Window::setSize(oldWidth, oldHeight);
}

// The maker's splash runs first and the game starts on its "hide"/"did"; the development
// simulator skips it. Transfers show no busy indicator until the game has started.
class VantorSplashTest : public VantorStartTest {
protected:
    // The base set-up comes first because it makes sure the runtime exists before the window is
    // read. The content size is then kept, since configure changes it, and the splash is switched
    // on before any test creates the instance.
    void SetUp() override {
        VantorStartTest::SetUp();
        _oldWidth = platform::Window::contentWidth();
        _oldHeight = platform::Window::contentHeight();
        Vantor::cloudHostOverride = "";  // no puzzle list from the network
        Vantor::configure();
        Vantor::showSplash = true;
    }
    // Undoes the static settings as well as the base fixture's state, because they outlive the
    // instance; with showSplash left on, later tests calling postInit would not find the game
    // started at once.
    void TearDown() override {
        Vantor::showSplash = false;
        Vantor::cloudHostOverride.reset();
        Vantor::setBusyIndicator(false);
        // The simulator test changes the system info without restoring it, so the profile is set
        // again here.
        platform::Native::setProfile("desktop");
        removeFpsFile();
        VantorStartTest::TearDown();
        platform::Window::setContentSize(_oldWidth, _oldHeight);
    }

private:
    float _oldWidth = 0, _oldHeight = 0;
};

// Steps frame by frame until the game starts, noting when the splash begins to hide, and then
// checks both how long it showed and how long the game waited after that.
TEST_F(VantorSplashTest, TheGameStartsOnlyOnceTheSplashHasHidden) {
    Vantor& vantor = Vantor::instance();
    vantor.postInit();
    ASSERT_NE(tumbler::Tumbler, nullptr);
    EXPECT_TRUE(tumbler::Tumbler->isActive());
    EXPECT_FALSE(vantor.gameStarted());
    Vantor::setBusyIndicator(true);
    EXPECT_FALSE(platform::Native::busyIndicatorShown());

    // Nobody looks at these frames: they are ticked, not drawn.
    const bool drawing = platform::Runtime::headlessFrameDrawing();
    platform::Runtime::setHeadlessFrameDrawing(false);
    // A value of -1 means that hiding has not been seen yet. The limit of 600 frames ends the loop
    // if the game never starts, and the assertion after it then fails instead of the test hanging.
    int frames = 0, hidingFrom = -1;
    while (!vantor.gameStarted() && frames < 600) {
        // Looks before running the frame, and tests the pointer first because there may be no
        // splash object. Only the first sighting is kept.
        if (hidingFrom < 0 && tumbler::Tumbler && tumbler::Tumbler->isHiding()) hidingFrom = frames;
        testsupport::runFrames(1);
        ++frames;
    }
    platform::Runtime::setHeadlessFrameDrawing(drawing);
    ASSERT_TRUE(vantor.gameStarted());
    // Also catches the case where hiding was never seen, since -1 is below 60. At 60 frames a
    // second this asks for at least one second of splash, and the 30 frames below for half a
    // second of leaving.
    ASSERT_GE(hidingFrom, 60) << "the splash shows for a while first";
    // Its letters take more than half a second to leave; the game waits for the end of that.
    EXPECT_GE(frames - hidingFrom, 30);
    ASSERT_TRUE(vantor.Frontend);
    EXPECT_EQ(vantor.Frontend->currentScreenName(), "mainMenu");
    Vantor::setBusyIndicator(true);
    EXPECT_TRUE(platform::Native::busyIndicatorShown());
}

// The environment has to be changed before postInit, which decides between splash and game. No
// frame is run, so the game must have started within that call and no splash object may have been
// created.
TEST_F(VantorSplashTest, TheSimulatorSkipsTheSplash) {
    auto info = platform::Native::systemInfo();
    info.environment = "simulator";
    platform::Native::setSystemInfo(info);
    Vantor& vantor = Vantor::instance();
    vantor.postInit();
    EXPECT_TRUE(vantor.gameStarted());
    EXPECT_EQ(tumbler::Tumbler, nullptr);
    EXPECT_EQ(vantor.Frontend->currentScreenName(), "mainMenu");
    Vantor::setBusyIndicator(true);
    EXPECT_TRUE(platform::Native::busyIndicatorShown());
}

// A resource directory with broken data files.
class VantorDataFilesTest : public VantorStartTest {
protected:
    // Points the resource directory at an empty temporary tree before the instance exists, so that
    // start-up reads its data files from there. Log lines are collected from here on.
    void SetUp() override {
        VantorStartTest::SetUp();
        _oldResources = platform::Storage::directory(Directory::Resource);
        _root = testsupport::makeTempDir("data");
        std::filesystem::create_directories(_root + "/game/data");
        platform::Storage::setDirectory(Directory::Resource, _root);
        _oldSink = platform::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    // The sink goes back first, since the present one writes to this fixture, and the resource
    // directory is switched back before the temporary tree is deleted.
    void TearDown() override {
        platform::setLogSink(_oldSink);
        platform::Storage::setDirectory(Directory::Resource, _oldResources);
        std::filesystem::remove_all(_root);
        VantorStartTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is fully written before
    // a test starts the game.
    void put(const std::string& name, const std::string& text) {
        std::ofstream(_root + "/game/data/" + name) << text;
    }
    std::vector<std::string> lines;

private:
    std::string _root, _oldResources;
    platform::LogSink _oldSink;
};

// Covers both ways of being unusable: game.json breaks off in the middle of an object, and
// build.json is not there at all. Start-up must go on regardless.
TEST_F(VantorDataFilesTest, MissingOrInvalidGameAndBuildFilesReadAsAbsent) {
    put("game.json", "{\"id\": ");
    Vantor& vantor = Vantor::instance();
    vantor.startGame();
    EXPECT_FALSE(vantor.Game);
    EXPECT_FALSE(vantor.Build);
    // One console line per file (other managers may report their own missing files).
    auto mentioning = [&](const std::string& name) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(name) != std::string::npos; });
    };
    // Exactly one line each: a problem is reported, but not repeated.
    EXPECT_EQ(mentioning("game.json"), 1);
    EXPECT_EQ(mentioning("build.json"), 1);
    // Without build data the keys are left out of the report altogether, not sent as null.
    Json extra = vantor.onError(Json::object());
    EXPECT_FALSE(extra.contains("version"));
    EXPECT_FALSE(extra.contains("build"));
}

// No settings.json and nothing the player set: silent, nothing muted, windowed, no music.
TEST_F(VantorDataFilesTest, WithoutDefaultSettingsTheGameStartsSilentAndWindowed) {
    put("settings.json", "{\"volume-master\": ");
    // Set to full screen beforehand, so that finding it windowed afterwards proves that start-up
    // changed it.
    platform::Window::setFullscreen(true);
    Vantor& vantor = Vantor::instance();
    vantor.startGame();
    EXPECT_FALSE(vantor.Settings->defaults());
    EXPECT_FALSE(platform::Window::isFullscreen());
    for (const char* category : {"master", "music", "sfx", "vo", "background"}) {
        SCOPED_TRACE(category);
        // The silence comes from a volume of 0, not from muting, which is why both are checked.
        EXPECT_EQ(vantor.AudioManager->getVolume(category), 0);
        EXPECT_FALSE(vantor.AudioManager->isMuted(category));
    }
    EXPECT_TRUE(vantor.AudioManager->musicPlaylist().empty()) << "no music.json, no music";
    EXPECT_FALSE(vantor.AudioManager->currentMusic());
}

// Both files hold valid JSON, an array and a number, so parsing succeeds and it is the type that
// must rule them out.
TEST_F(VantorDataFilesTest, DataFilesThatAreNotObjectsReadAsAbsent) {
    put("game.json", "[\"lidomere\"]");
    put("build.json", "7");
    Vantor& vantor = Vantor::instance();
    vantor.startGame();
    EXPECT_FALSE(vantor.Game);
    EXPECT_FALSE(vantor.Build);
    // The hook still sends the scene and the save, but nothing of the two files.
    const Json extra = vantor.onError(Json::object());
    EXPECT_FALSE(extra.contains("version"));
    EXPECT_FALSE(extra.contains("build"));
}

// Installs the handler that turns exceptions escaping from the loop into "unhandledError" events,
// and collects both the events and the printed lines. The bus starts empty, so a test that adds no
// listener sees what happens when nobody handles the error.
class UnhandledErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureRuntime();
        EventBus::clear();
        Vantor::installUnhandledErrorHandler();
        _oldSink = platform::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        platform::setLogSink(_oldSink);
        EventBus::clear();
    }
    // Keeps a copy of each event and answers with the given value; true marks the error as
    // handled, which keeps it from being printed.
    void listen(bool handled) {
        EventBus::addListener("unhandledError", this, [this, handled](Event& e) {
            events.push_back(e);
            return handled;
        });
    }
    std::vector<Event> events;
    std::vector<std::string> lines;

private:
    platform::LogSink _oldSink;
};

// The first timer throws and the second is due 50 ms in. At 60 frames a second six frames last 100
// ms, so the second runs only if the loop survived the first.
TEST_F(UnhandledErrorTest, AThrowingTimerBecomesOneEventAndTheLoopGoesOn) {
    listen(true);
    bool later = false;
    platform::Timer::after(0, [] { throw std::runtime_error("the pool drain is blocked"); });
    platform::Timer::after(50, [&] { later = true; });
    const auto frames = platform::Runtime::frameCount();
    testsupport::runFrames(6);

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "unhandledError");
    EXPECT_EQ(events[0].text("errorMessage"), "the pool drain is blocked");
    EXPECT_TRUE(events[0].fields["stackTrace"].is_string());
    EXPECT_FALSE(events[0].has("functionName"));
    EXPECT_TRUE(later);
    // The frame in which the timer threw is counted like the others.
    EXPECT_EQ(platform::Runtime::frameCount(), frames + 6);
    EXPECT_TRUE(lines.empty());  // handled: nothing printed
}

// Throws in calls 1 and 2 and returns normally in calls 3 and 4. Four calls and two events show
// that a listener that fails stays registered and that each failure is reported anew.
TEST_F(UnhandledErrorTest, AThrowingFrameListenerIsReportedEveryFrameItFails) {
    listen(true);
    int calls = 0;
    auto id = platform::Runtime::addFrameListener([&] {
        if (++calls <= 2) throw std::logic_error("frame " + std::to_string(calls));
    });
    testsupport::runFrames(4);
    // The listener refers to a local variable, so it has to be removed before the test returns.
    platform::Runtime::removeFrameListener(id);
    EXPECT_EQ(calls, 4);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].text("errorMessage"), "frame 2");
}

// First nobody listens, so the error itself must be printed. Then the listener throws too: both
// its own error and the one it was told about must be printed, and a later timer must still run.
TEST_F(UnhandledErrorTest, UnhandledEventsArePrintedAndAFailingListenerDoesNotStopTheLoop) {
    platform::Timer::after(0, [] { throw std::runtime_error("nobody listens"); });
    testsupport::runFrames(1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("nobody listens"), std::string::npos);

    // Removes the output of the first half, so that the searches below see only what the second
    // half printed.
    lines.clear();
    EventBus::addListener("unhandledError", this,
                          [](Event&) -> bool { throw std::runtime_error("listener broke"); });
    platform::Timer::after(0, [] { throw std::runtime_error("first failure"); });
    bool later = false;
    platform::Timer::after(40, [&] { later = true; });
    testsupport::runFrames(5);
    EXPECT_TRUE(later);
    std::string all;
    // Joined into one text because the test does not fix which line holds which message, or in
    // what order.
    for (auto& l : lines) all += l + "\n";
    EXPECT_NE(all.find("listener broke"), std::string::npos) << all;
    EXPECT_NE(all.find("first failure"), std::string::npos) << all;
}

}  // namespace

namespace {

// Who hears each event of the running game, in order: the managers, the views and the first
// scene's hotspots named, runs of alike listeners (hotspots, photo buttons) as one name, and
// listeners of no interest here (the aids, the inventory icons) left out.
class ListenerOrderTest : public VantorStartTest {
protected:
    // Walks the owners in the order the bus lists them and skips those without a name. Neighbours
    // with equal names become one entry, so three hotspots followed by the camera give "hotspots",
    // "Camera". A name does appear twice when another named listener stands in between, so a split
    // run is noticed.
    std::vector<std::string> heard(const std::string& event) const {
        std::vector<std::string> names;
        for (const void* owner : EventBus::listeners(event)) {
            auto it = _names.find(owner);
            if (it == _names.end()) continue;
            if (names.empty() || names.back() != it->second) names.push_back(it->second);
        }
        return names;
    }
    // The bus knows owners only as plain addresses. For a polymorphic type the cast to void
    // pointer finds the start of the complete object, which can differ from the address of a base
    // part; other types use their address as it is.
    template <class T>
    void name(const T* object, const std::string& what) {
        // A failed assertion here leaves only this helper, not the test that called it; the object
        // then has no name and is missing from the lists.
        ASSERT_NE(object, nullptr) << what;
        if constexpr (std::is_polymorphic_v<T>)
            _names[dynamic_cast<const void*>(object)] = what;
        else
            _names[object] = what;
    }
    // Names of objects about to go: their addresses may be taken by new ones.
    void forget(const std::string& what) {
        // One name can stand for many addresses, so the entries are searched by value and all
        // matches are removed.
        std::erase_if(_names, [&](const auto& entry) { return entry.second == what; });
    }

private:
    std::map<const void*, std::string> _names;
};

// Names the objects once the game is running and the menu is open, then compares the listeners of
// each event with a fixed order. Changing the order in which the managers or views are created can
// make this fail, even when each works by itself.
TEST_F(ListenerOrderTest, TheRunningGameListensInTheOrderItsReactionsRelyOn) {
    Vantor& app = Vantor::instance();
    app.postInit();
    ASSERT_TRUE(app.gameStarted());
    ASSERT_NE(app.currentScene(), nullptr);
    ASSERT_FALSE(app.currentScene()->hotspots().empty()) << "the first scene has hotspots to press";
    name(app.SceneManager.get(), "SceneManager");
    name(app.Captions.get(), "Captions");
    name(app.Inventory.get(), "Inventory");
    name(app.Camera.get(), "Camera");
    name(app.PhotoAlbum.get(), "PhotoAlbum");
    name(app.Frontend.get(), "Frontend");
    name(app.SaveManager.get(), "SaveManager");
    name(app.Puzzles.get(), "Puzzles");
    name(app.Error.get(), "Error");
    name(app.SceneManager->getHUD(), "HUD");
    name(app.Inventory->getView(), "inventory bar");
    name(app.PhotoAlbum->getView(), "album view");
    name(app.currentScene(), "first scene");
    // They share one name on purpose, so the expected lists do not depend on how many hotspots the
    // scene has.
    for (const auto& hotspot : app.currentScene()->hotspots()) name(hotspot.get(), "hotspots");
    const auto* album = vantor::PhotoAlbumView::of(*app.PhotoAlbum);
    ASSERT_NE(album, nullptr);
    for (const auto& slot : album->slots())
        for (const auto& button : slot->buttons()) name(button.get(), "photo buttons");
    ASSERT_TRUE(app.Frontend->isOpen());
    name(app.Frontend->currentScreen(), "menu screen");

    using Names = std::vector<std::string>;
    // Every scene-side listener of "input" comes before the menu's screens, so a click that
    // closes the menu has been seen (and ignored) by the scene side while it was still open.
    EXPECT_EQ(heard("input"), (Names{"SceneManager", "Captions", "Inventory", "Camera", "PhotoAlbum", "Frontend",
                                     "HUD", "hotspots", "inventory bar", "photo buttons", "menu screen"}));
    EXPECT_EQ(heard("hud"), (Names{"SceneManager", "Inventory", "Camera", "PhotoAlbum", "Frontend", "album view"}));
    EXPECT_EQ(heard("hotspot"), (Names{"SceneManager"}));
    EXPECT_EQ(heard("scene"), (Names{"Captions", "Puzzles", "SaveManager"}));
    // A puzzle that a flag solves is announced (and its actions run) before the save hears of
    // the flag.
    EXPECT_EQ(heard("flag"), (Names{"Puzzles", "SaveManager"}));
    // On-solve actions run before any script hears of the puzzle.
    EXPECT_EQ(heard("puzzle"), (Names{"SceneManager", "first scene", "SaveManager"}));
    EXPECT_EQ(heard("inventory"), (Names{"SceneManager", "Captions", "first scene", "SaveManager", "inventory bar"}));
    EXPECT_EQ(heard("camera"), (Names{"SceneManager", "Inventory", "PhotoAlbum", "SaveManager"}));
    EXPECT_EQ(heard("frontend"), (Names{"SaveManager"}));
    EXPECT_EQ(heard("unhandledError"), (Names{"Error"}));
    EXPECT_TRUE(heard("setting").empty()) << "a setting's change reaches nobody";

    // Scenes built later come after the save manager and the menu's screen.
    forget("first scene");
    // Has to happen before the scene changes: a new object at an old address would otherwise be
    // listed under the old name.
    forget("hotspots");
    // The next line expects the new scene at once, without a frame being run.
    app.SceneManager->goToScene("intro/inside", true);
    ASSERT_EQ(app.SceneManager->getCurrentSceneName(), "intro/inside");
    name(app.currentScene(), "later scene");
    for (const auto& hotspot : app.currentScene()->hotspots()) name(hotspot.get(), "later hotspots");
    // The first scene stood before the save manager in this list and the later one stands after
    // it, so code reacting to "puzzle" cannot rely on one order for both.
    EXPECT_EQ(heard("puzzle"), (Names{"SceneManager", "SaveManager", "later scene"}));
    EXPECT_EQ(heard("input"), (Names{"SceneManager", "Captions", "Inventory", "Camera", "PhotoAlbum", "Frontend",
                                     "HUD", "inventory bar", "photo buttons", "menu screen", "later hotspots"}));
}

}  // namespace
