// The splash on the real headless runtime: its listener's events and their times, its
// parameters, the puzzle list's fallback chain (a real loopback server, no server, garbage),
// and each puzzle solved and failed through injected touches and pointer clicks.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/audio/Audio.h"
#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/input/Input.h"
#include "platform/net/Http.h"
#include "platform/net/HttpBackend.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/lib/tumbler/Core.h"
#include "vantor/lib/tumbler/Puzzle.h"
#include "vantor/lib/tumbler/puzzles/Concentric.h"
#include "vantor/lib/tumbler/puzzles/Keypad.h"
#include "vantor/lib/tumbler/puzzles/Pattern.h"
#include "vantor/lib/tumbler/puzzles/Shape.h"

namespace {

using nlohmann::json;
using platform::Directory;
using platform::Storage;
using platform::TouchPhase;

// One event as the listener heard it. `ms` counts from the moment build() was about to run, so
// events sent from inside core.build lie near 0.
struct Seen {
    std::string type, phase;
    double ms;
};

// Each test starts without a stored index and without a cached list, so the core finds only what
// the test itself wrote. The listener and the log sink both capture `this`, which is why TearDown
// unloads the splash and resets the sink while the fixture is still alive.
class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::configureStorage();
        testsupport::ensureRuntime(60);
        // What is judged here is events, times and state, not pixels: frames are drawn only where
        // a test asks for it (one run of the whole sequence keeps the drawing code in the loop).
        platform::Runtime::setHeadlessFrameDrawing(false);
        // Storage is configured above before these lookups. A leftover index or list would decide
        // which puzzle the next splash offers.
        if (Storage::isFile("tumbler.dat", Directory::Documents)) Storage::remove("tumbler.dat", Directory::Documents);
        if (Storage::isFile("puzzles.json", Directory::Caches)) Storage::remove("puzzles.json", Directory::Caches);
        _lines.clear();
        platform::setLogSink([this](const std::string& line) { _lines.push_back(line); });
    }
    void TearDown() override {
        // Unloading comes before the sink is reset, so a line logged on the way out still lands in
        // `_lines`.
        tumbler::unload();
        platform::setLogSink({});
        platform::Runtime::setHeadlessFrameDrawing(true);
    }

    // Builds the splash over `params` and records what the listener hears and when.
    tumbler::Core& build(json params = json::object()) {
        auto& core = tumbler::load();
        // Read after loading and before core.build, because the two build events are sent before
        // that call returns.
        _start = platform::Runtime::nowMs();
        core.build(params, [this](const tumbler::Event& e) {
            _seen.push_back({e.type, e.phase, platform::Runtime::nowMs() - _start});
        });
        // The core stays owned by the tumbler library; the reference is good until
        // tumbler::unload().
        return core;
    }
    // A splash whose puzzle list is `list`, offering entry `index`.
    tumbler::Core& buildWithPuzzle(const json& list, int index = 1, json params = json::object()) {
        // Both files must be in place before build() runs, as the core picks its puzzle from them.
        // They replace whatever an earlier splash in the same test left, including an index moved
        // on by a solved puzzle.
        Storage::write("puzzles.json", Directory::Caches, list.dump());
        Storage::write("tumbler.dat", Directory::Documents, std::to_string(index));
        // Overrides a puzzleURL the caller may have passed, so the list comes from the cached file
        // just written.
        params["puzzleURL"] = "";
        return build(params);
    }
    // Rounds up to whole frames at the 60 frames a second asked for in SetUp: 100 ms is 6 frames,
    // 10 ms is 1. Changing one rate without the other would shift every timed check.
    void runMs(double ms) { testsupport::runFrames(static_cast<int>(std::ceil(ms * 60 / 1000))); }
    // Each injected phase gets a frame of its own, so a press and its release are never handled in
    // the same frame.
    void touch(TouchPhase phase, platform::Point p) {
        platform::Input::injectTouch({phase, p.x, p.y, 1});
        testsupport::runFrames(1);
    }
    // Takes two frames, about 33 ms, which counts towards any timer running in the splash.
    void tap(platform::Point p) {
        touch(TouchPhase::Began, p);
        touch(TouchPhase::Ended, p);
    }
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // line.
    void openPuzzle(tumbler::Core& core) {
        runMs(1000);  // the logo is in sight
        tap(core.logoCentre());
        ASSERT_TRUE(core.isPuzzleShowing());
    }
    // Whether the splash has run to its end.
    bool ended(const tumbler::Core& core) const {
        // Being inactive is not enough: the last event heard must be hide/did, which tells a
        // finished splash from one that never began. The empty check has to stand before back(),
        // which is undefined on an empty vector.
        return !core.isActive() && !_seen.empty() && _seen.back().type == "hide" && _seen.back().phase == "did";
    }
    // A missing file reads as empty text, which matches no index a test compares with.
    static std::string stored() {
        return Storage::read("tumbler.dat", Directory::Documents).value_or("");
    }

    // Grows over the whole test. build() does not clear it, so a test that judges the events of a
    // second splash has to clear it first.
    std::vector<Seen> _seen;
    // Console lines since SetUp or the last clear(), used to check that a bad list is reported
    // exactly once.
    std::vector<std::string> _lines;
    double _start = 0;
};

TEST_F(SplashTest, TheListenerHearsEachStepInOrderAtItsTime) {
    platform::Runtime::setHeadlessFrameDrawing(true);
    auto& core = build();
    // Both build events arrive from inside build(), before any frame has run.
    ASSERT_EQ(_seen.size(), 2u);
    EXPECT_TRUE(core.isActive());
    // Far beyond the expected end at 3400 ms, so an event sent twice or too late would show in the
    // count.
    runMs(6000);
    ASSERT_EQ(_seen.size(), 6u);
    const char* order[][2] = {{"build", "will"}, {"build", "did"}, {"show", "will"},
                              {"show", "did"},   {"hide", "will"}, {"hide", "did"}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(_seen[i].type, order[i][0]) << i;
        EXPECT_EQ(_seen[i].phase, order[i][1]) << i;
    }
    // Five letters: shown 750 + 150 x 5 + 250 ms after showing starts, hidden one second later,
    // the last letter leaving 4 x 100 + 250 ms after that.
    const double frame = 1000.0 / 60;
    // The sums: 750 + 750 + 250 = 1750, then the default duration of 1000 gives 2750, then 400 +
    // 250 gives 3400. Events can only fall on frames, hence a margin of two frames (33 ms), and
    // three (50 ms) for the last.
    EXPECT_NEAR(_seen[3].ms, 1750, 2 * frame);
    EXPECT_NEAR(_seen[4].ms, 2750, 2 * frame);
    EXPECT_NEAR(_seen[5].ms, 3400, 3 * frame);
    EXPECT_FALSE(core.isActive());
    // The core can still be asked after the end; only its group has left the scene.
    EXPECT_EQ(core.group()->parent(), nullptr) << "the splash removes itself";
}

TEST_F(SplashTest, NotAnimatedWithoutDistortionShowsAtOnceAndPlaysNothing) {
    auto& core = build({{"animated", false}, {"logo", {{"quazzy", false}}}, {"duration", 500}});
    // Two frames are about 33 ms, which leaves room under the 50 ms limit below for show/did.
    testsupport::runFrames(2);
    ASSERT_GE(_seen.size(), 4u);
    EXPECT_EQ(_seen[3].phase, "did");
    EXPECT_LT(_seen[3].ms, 50);
    std::vector<float> before;
    // Positions are kept as the baseline: without distortion no segment may have shifted 300 ms
    // later.
    for (const auto& s : core.segments()) before.push_back(s->x);
    runMs(300);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(core.segments()[i]->x, before[i]) << "segment " << i;
    // -1 means that no channel was taken; a playing logo sound gives 0 or more, as the next test
    // expects.
    EXPECT_EQ(core.logoChannel(), -1);
    // By now about 33 + 300 + 600 = 933 ms have passed, well over the duration of 500.
    runMs(600);
    EXPECT_TRUE(ended(core));
}

TEST_F(SplashTest, TheDistortionJitsSegmentsAndTheLogoSoundPlays) {
    auto& core = build();
    runMs(800);
    EXPECT_GE(core.logoChannel(), 0) << "the logo sound starts 650 ms in";
    // A segment can be at 0 in any single frame, so up to 30 frames (half a second) are sampled
    // and one shifted segment is enough.
    bool moved = false;
    for (int i = 0; i < 30 && !moved; ++i) {
        testsupport::runFrames(1);
        for (const auto& s : core.segments()) moved = moved || s->x != 0;
    }
    EXPECT_TRUE(moved);
}

// "hidden" means never shown: not during the entrance, and not when the exit brings the text
// and the logo back after a puzzle.
TEST_F(SplashTest, HiddenTextAndLogoStayHiddenThroughTheExit) {
    auto& core = build({{"text", {{"hidden", true}}}, {"logo", {{"hidden", true}}}});
    bool textSeen = false, logoSeen = false;
    // Visibility is sampled after each frame and not just at the end, so even a single visible
    // frame is caught. The bound of 300 frames is 5 seconds, longer than the 3.4 seconds of the
    // default sequence.
    for (int frame = 0; frame < 300 && !ended(core); ++frame) {
        testsupport::runFrames(1);
        textSeen = textSeen || core.text()->isVisible;
        logoSeen = logoSeen || core.logo()->isVisible;
    }
    // Proves that the loop stopped because the exit was through, not because it ran out of frames;
    // otherwise the two checks below would cover only part of the sequence.
    ASSERT_TRUE(ended(core));
    EXPECT_FALSE(textSeen);
    EXPECT_FALSE(logoSeen);
}

TEST_F(SplashTest, TheTextSlidesAlongTheScreensShortSideAndTheScreenshotNamesLongByShort) {
    // A landscape game on a device held upright: its pixel height is the long side, its pixel
    // width the short one.
    const int w = platform::Window::screenPixelWidth(), h = platform::Window::screenPixelHeight();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const float shortSide = static_cast<float>(std::min(w, h)), longSide = static_cast<float>(std::max(w, h));
    ASSERT_NE(shortSide, longSide) << "a square screen cannot tell the sides apart";
    // Long side first, whichever way the screen is held: 640 wide and 960 high gives
    // splash-960x640.jpg.
    const std::string shot = "splash-" + std::to_string(std::max(w, h)) + "x" + std::to_string(std::min(w, h)) + ".jpg";
    // With an older shot gone, the file found at the end must come from this run.
    if (Storage::isFile(shot, Directory::Documents)) Storage::remove(shot, Directory::Documents);

    auto& core = build({{"screenshot", {{"enabled", true}}}, {"duration", 0}});
    // Stops in the frame where show/will arrives, the third event, so the positions below are the
    // starting ones, before the slide has moved anything.
    for (int frame = 0; frame < 5 && _seen.size() < 3; ++frame) testsupport::runFrames(1);
    ASSERT_EQ(_seen.size(), 3u) << "showing has begun";
    ASSERT_NE(core.title(), nullptr);
    ASSERT_FALSE(core.letters().empty());
    // The title starts from the content width, while the letters and both end positions use the
    // pixel short side. With a short side of 640 the letters go from 448 to -256 and the title
    // ends at 1024, so the two cross in opposite directions.
    EXPECT_FLOAT_EQ(core.title()->x, -0.6f * platform::Window::contentWidth());
    for (const auto& letter : core.letters()) EXPECT_FLOAT_EQ(letter->x, 0.7f * shortSide);

    // With a duration of 0 the exit follows the entrance at once: 1750 + 0 + 650 = 2400 ms, just
    // inside this run.
    runMs(2500);
    ASSERT_TRUE(ended(core));
    EXPECT_FLOAT_EQ(core.title()->x, 1.6f * shortSide);
    for (const auto& letter : core.letters()) {
        EXPECT_FLOAT_EQ(letter->x, -0.4f * shortSide);
        // Faded letters rest at 0.01, not at 0.
        EXPECT_NEAR(letter->alpha, 0.01f, 1e-5);
    }
    EXPECT_TRUE(Storage::isFile(shot, Directory::Documents)) << shot;
}

TEST_F(SplashTest, ParametersFallBackFieldByFieldToTheirDefaults) {
    // The second argument is the address used when the parameters name none, as the check on
    // puzzleURL shows.
    const auto defaults = tumbler::Params::from(json::object(), "http://host/tumbler/puzzles.json");
    EXPECT_EQ(defaults.delay, 0);
    EXPECT_EQ(defaults.duration, 1000);
    EXPECT_TRUE(defaults.animated);
    EXPECT_EQ(defaults.shadowHeight, 1);
    EXPECT_EQ(defaults.puzzleURL, "http://host/tumbler/puzzles.json");
    EXPECT_EQ(defaults.text.subtitleGap, 20);
    EXPECT_EQ(defaults.text.fontSize, 60);
    EXPECT_EQ(defaults.text.primaryFont, "tumbler/fonts/Hacked-KerX.ttf");
    EXPECT_EQ(defaults.text.secondaryFont, "tumbler/fonts/Oswald-Regular.ttf");
    EXPECT_FLOAT_EQ(defaults.colours.secondary.a, 0.35f);
    EXPECT_FLOAT_EQ(defaults.colours.backInner.g, 0.6392156862745098f);
    EXPECT_FLOAT_EQ(defaults.colours.backOuter.b, 0.09019607843137255f);
    EXPECT_EQ(defaults.logo.size, 150);
    EXPECT_TRUE(defaults.logo.quazzy);
    EXPECT_FALSE(defaults.screenshot.enabled);
    EXPECT_TRUE(defaults.soundEnabled);
    EXPECT_TRUE(defaults.puzzleEnabled);
    EXPECT_EQ(defaults.idleTimer, 2000);

    // Given values win; values of the wrong kind are the default; absurd times are bounded.
    const auto p = tumbler::Params::from(
        {{"duration", "long"}, {"delay", 1e308}, {"animated", false},
         {"text", {{"title", "ABC"}, {"subtitle", {"X", 5, "Y"}}, {"fontSize", -4}}},
         {"colours", {{"primary", {1, 1, 1}}, {"secondary", "red"}}},
         {"logo", {{"size", 90}, {"central", true}}},
         {"puzzle", {{"idleTimer", 500}, {"enabled", "no"}}}},
        "");
    // A text where a number belongs is the wrong kind, so the default stays.
    EXPECT_EQ(p.duration, 1000);
    // 1e308 is a proper number and is therefore not replaced by the default, but it may not exceed
    // 60000.
    EXPECT_LE(p.delay, 60000);
    EXPECT_FALSE(p.animated);
    EXPECT_EQ(p.text.title, "ABC");
    // Only the entry of the wrong kind is dropped; the texts around it are kept in their order.
    EXPECT_EQ(p.text.subtitle, (std::vector<std::string>{"X", "Y"}));
    // -4 has the right kind but is no usable size, so it falls back as well.
    EXPECT_EQ(p.text.fontSize, 60);
    // Primary is given while its neighbour secondary is malformed: each colour falls back alone,
    // without spoiling the other.
    EXPECT_FLOAT_EQ(p.colours.primary.r, 1);
    EXPECT_FLOAT_EQ(p.colours.secondary.a, 0.35f);
    EXPECT_EQ(p.logo.size, 90);
    EXPECT_TRUE(p.logo.central);
    EXPECT_EQ(p.idleTimer, 500);
    // "no" is a text and not a boolean, so it does not switch the puzzle off.
    EXPECT_TRUE(p.puzzleEnabled);
}

TEST_F(SplashTest, TheStoredIndexReadsGarbageAsTheFirstPuzzle) {
    // White space around the number is accepted, while signs, letters and zero give 1. A number
    // too large for the type becomes the greatest value instead of 1, so it points past the end of
    // any list and does not restart the puzzles.
    const std::pair<const char*, long long> cases[] = {
        {"", 1}, {"3", 3}, {" 2\n", 2}, {"abc", 1}, {"-4", 1}, {"0", 1}, {"1.5", 1},
        {"99999999999999999999999", std::numeric_limits<long long>::max()}};
    for (const auto& [text, index] : cases) {
        Storage::write("tumbler.dat", Directory::Documents, text);
        EXPECT_EQ(tumbler::Core::storedPuzzleIndex(), index) << '"' << text << '"';
    }
    // A missing file counts like garbage: the first puzzle.
    Storage::remove("tumbler.dat", Directory::Documents);
    EXPECT_EQ(tumbler::Core::storedPuzzleIndex(), 1);
}

TEST_F(SplashTest, ListsThatCannotBeBuiltGiveNoPuzzleAndOneLine) {
    // Every list here is refused when the splash is built, before a player could open it. Most
    // entries are well-formed JSON with a single value that cannot work, such as ring 7 of 2.
    const std::pair<json, const char*> cases[] = {
        {json::object(), "not an array"},
        {json::array({{{"type", "teleport"}}}), "unknown type"},
        {json::array({{{"type", "keypad"}, {"action", "tap"}, {"rows", 100000}, {"columns", 3},
                       {"requiredSequence", {1}}}}),
         "huge grid"},
        {json::array({{{"type", "concentric"}, {"shape", "circle"}, {"rings", -2}, {"requiredSequence", {1}}}}),
         "negative rings"},
        {json::array({{{"type", "concentric"}, {"shape", "circle"}, {"rings", 2}, {"requiredSequence", {1, 7}}}}),
         "sequence names a ring that is not there"},
        // Each ring is taken once, so such an entry is never judged and the splash would wait
        // for ever; likewise taps that can never fill the entry.
        {json::array({{{"type", "concentric"}, {"shape", "circle"}, {"rings", 2}, {"requiredSequence", {1, 2, 1}}}}),
         "sequence longer than the rings"},
        {json::array({{{"type", "keypad"}, {"action", "tap"}, {"rows", 1}, {"columns", 2},
                       {"requiredSequence", {1, 2, 1}}}}),
         "taps longer than the buttons"},
        {json::array({{{"type", "pattern"}, {"rows", 1}, {"columns", 1}, {"grid", {{"?"}}},
                       {"requiredSequence", {{0}}}}}),
         "unknown symbol"},
    };
    for (const auto& [list, what] : cases) {
        // Cleared for each list, so the count of one below belongs to this list alone.
        _lines.clear();
        auto& core = buildWithPuzzle(list);
        EXPECT_EQ(core.puzzle(), nullptr) << what;
        EXPECT_EQ(_lines.size(), 1u) << what;
        // After a second the logo would normally open a puzzle; with a refused list the tap must
        // do nothing.
        runMs(1000);
        tap(core.logoCentre());
        EXPECT_FALSE(core.isPuzzleShowing()) << what;
        // Each list gets a splash of its own, so the next load() starts afresh.
        tumbler::unload();
    }
    // An index past the end of the list: nothing to offer, nothing to say.
    _lines.clear();
    // The list itself is valid and has one entry, but the index is 2. That is the ordinary state
    // after the last puzzle has been solved, hence no line in the console.
    auto& core = buildWithPuzzle(json::array({{{"type", "shape"}, {"rows", 1}, {"columns", 1},
                                                {"requiredSequence", {0}}}}),
                                 2);
    EXPECT_EQ(core.puzzle(), nullptr);
    EXPECT_TRUE(_lines.empty());
}

// A real server on loopback for the puzzle list.
class SplashListTest : public SplashTest {
protected:
    void SetUp() override {
        SplashTest::SetUp();
        // curl reads these variables; with a proxy set, the requests to loopback could be sent
        // there instead of to the server below.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::unsetenv(name);
        // The body is read when a request comes in, so a test can set `_body` after SetUp as long
        // as it does so before build().
        _server.Get("/tumbler/puzzles.json", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(_body, "application/json");
        });
        // The system picks a free port. Binding happens before the thread starts, so the port is
        // already known to url().
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // Gives the server thread at most 500 x 2 ms, one second, to begin serving before a test
        // asks it for anything.
        for (int i = 0; i < 500 && !_server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void TearDown() override {
        // The splash goes first, while the server still answers; then the connections are closed,
        // the server stops and its thread is joined. A std::thread destroyed while still joinable
        // ends the process, so the join cannot be left out.
        SplashTest::TearDown();
        // Closes the connections curl keeps alive, which the server would wait out.
        platform::detail::httpShutdown();
        _server.stop();
        _thread.join();
    }
    // The path must match the one registered in SetUp.
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/tumbler/puzzles.json"; }
    // Runs frames until the download has answered (bounded).
    void waitForPuzzle(const tumbler::Core& core) {
        // Ends early once no transfer is active. Each round also runs a frame, so the splash's own
        // clock advances while the download is awaited.
        for (int i = 0; i < 200 && platform::Http::activeTransfers() > 0; ++i) {
            platform::Http::waitAndPoll(20);
            testsupport::runFrames(1);
        }
        (void)core;
    }
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    std::string _body;
};

TEST_F(SplashListTest, TheDownloadedListComesFirstThenTheLocalOne) {
    // A shape puzzle serves as the marker: its type shows which list the splash took at each of
    // the first two stages.
    _body = json::array({{{"type", "shape"}, {"rows", 1}, {"columns", 2}, {"requiredSequence", {0, 0}}}}).dump();
    auto& fetched = build({{"puzzleURL", url()}});
    waitForPuzzle(fetched);
    ASSERT_NE(fetched.puzzle(), nullptr);
    EXPECT_EQ(fetched.puzzle()->config()["type"], "shape");
    // Each stage stands for a new start of the game, so the old splash is unloaded before the next
    // is built.
    tumbler::unload();

    // The next start, with no server: the copy downloaded before is used, although each run of
    // the game has a temporary folder of its own.
    Storage::setDirectory(Directory::Temporary, testsupport::makeTempDir("next-run"));
    // Nothing is expected to listen on port 1, so the download fails.
    auto& offline = build({{"puzzleURL", "http://127.0.0.1:1/tumbler/puzzles.json"}});
    waitForPuzzle(offline);
    ASSERT_NE(offline.puzzle(), nullptr);
    EXPECT_EQ(offline.puzzle()->config()["type"], "shape");
    tumbler::unload();

    // No server and no earlier copy: the list shipped with the game.
    Storage::remove("puzzles.json", Directory::Caches);
    auto& local = build({{"puzzleURL", "http://127.0.0.1:1/tumbler/puzzles.json"}});
    waitForPuzzle(local);
    ASSERT_NE(local.puzzle(), nullptr);
    const auto shipped = tumbler::decodeJson(*Storage::read("vantor/lib/tumbler/data/puzzles.json", Directory::Resource));
    ASSERT_TRUE(shipped && shipped->is_array());
    // No index was ever stored in this test, so the first puzzle is due, entry 0 of the shipped
    // list.
    EXPECT_EQ(local.puzzle()->config(), (*shipped)[0]);
}

TEST_F(SplashListTest, AGarbageAnswerGivesNoPuzzleAndTheGameStillStarts) {
    _body = "<html>maintenance</html>";
    auto& core = build({{"puzzleURL", url()}});
    waitForPuzzle(core);
    // An answer that arrives but cannot be read ends the chain: the shipped list is not tried in
    // its place.
    EXPECT_EQ(core.puzzle(), nullptr);
    EXPECT_EQ(_lines.size(), 1u);
    // Longer than the 3400 ms of a full default sequence, so the splash ends on its own without a
    // puzzle.
    runMs(4000);
    EXPECT_TRUE(ended(core));
}

// Rings are numbered from the centre outwards, so this sequence starts with the outermost.
const json kConcentric = json::array({{{"type", "concentric"}, {"shape", "circle"}, {"rings", 3},
                                       {"requiredSequence", {3, 2, 1}}}});

// A point inside ring n and outside ring n - 1.
platform::Point inRing(int n) {
    // Each ring is 20 wide and the point lies in the middle of its band: 10 right of the centre
    // for ring 1, 30 for ring 2, 50 for ring 3.
    return {platform::Window::contentCentreX() + 20.0f * n - 10, platform::Window::contentCentreY()};
}

TEST_F(SplashTest, ConcentricRingsInOrderSolveAndMoveTheIndexOn) {
    auto& core = buildWithPuzzle(kConcentric, 1);
    openPuzzle(core);
    // The open puzzle takes the logo's place.
    EXPECT_FALSE(core.logo()->isVisible);
    // One stroke from the outside in: each ring taken as the finger crosses it.
    touch(TouchPhase::Began, inRing(3));
    touch(TouchPhase::Moved, inRing(2));
    touch(TouchPhase::Moved, inRing(1));
    // No release has been sent: the third ring fills the entry and it is judged at once, unlike
    // keypad taps, which wait for the release.
    EXPECT_TRUE(core.puzzle()->completed);
    // The index is written as soon as the puzzle is solved, not when the splash ends.
    EXPECT_EQ(stored(), "2");
    runMs(4000);
    EXPECT_TRUE(ended(core)) << "the puzzle's end hides the splash";
}

TEST_F(SplashTest, ConcentricOutOfOrderFailsOnlyOnceTheEntryIsFull) {
    auto& core = buildWithPuzzle(kConcentric, 1);
    openPuzzle(core);
    // The pointer is borrowed from the core and is null if the list gave another kind of puzzle.
    auto* rings = dynamic_cast<tumbler::Concentric*>(core.puzzle().get());
    ASSERT_NE(rings, nullptr);
    // Ring 1 is already wrong as the first of 3, 2, 1, yet the failure shows only with the third
    // ring.
    tap(inRing(1));
    tap(inRing(2));
    EXPECT_FALSE(rings->isFinished()) << "nothing is judged before three rings";
    // The taken inner rings shield the centre: a tap there takes nothing new.
    tap(inRing(1));
    EXPECT_EQ(rings->entry().size(), 2u);
    tap(inRing(3));
    EXPECT_TRUE(rings->isFinished());
    EXPECT_FALSE(rings->completed);
    EXPECT_EQ(stored(), "1") << "a failure leaves the index";
}

// Shared by several tests; the entry is full after three buttons.
const json kTapKeypad = json::array({{{"type", "keypad"}, {"action", "tap"}, {"rows", 3}, {"columns", 3},
                                      {"requiredSequence", {1, 5, 9}}}});
const json kSwipeKeypad = json::array({{{"type", "keypad"}, {"action", "swipe"}, {"rows", 3}, {"columns", 3},
                                        {"requiredSequence", {1, 2, 3}}}});

TEST_F(SplashTest, KeypadTapsAreJudgedWithTheReleaseThatFillsTheEntry) {
    json list = json::array();
    // Four equal entries with index 4 show that the index picks a later entry and moves on from
    // where it stood, to 5. That it now lies past the end of the list is allowed.
    for (int i = 0; i < 4; ++i) list.push_back(kTapKeypad[0]);
    auto& core = buildWithPuzzle(list, 4);
    openPuzzle(core);
    auto* keypad = dynamic_cast<tumbler::Keypad*>(core.puzzle().get());
    ASSERT_NE(keypad, nullptr);
    tap(keypad->buttonCentre(1));
    tap(keypad->buttonCentre(5));
    EXPECT_FALSE(keypad->isFinished());
    tap(keypad->buttonCentre(9));
    EXPECT_TRUE(keypad->completed);
    EXPECT_EQ(stored(), "5");
}

TEST_F(SplashTest, KeypadSwipesDecideOnLiftAndAnEmptySwipeFails) {
    auto& core = buildWithPuzzle(kSwipeKeypad, 1);
    openPuzzle(core);
    auto* keypad = dynamic_cast<tumbler::Keypad*>(core.puzzle().get());
    ASSERT_NE(keypad, nullptr);
    touch(TouchPhase::Began, keypad->buttonCentre(1));
    touch(TouchPhase::Moved, keypad->buttonCentre(2));
    touch(TouchPhase::Moved, keypad->buttonCentre(3));
    // The release decides; the moves before it only add buttons to the entry.
    touch(TouchPhase::Ended, keypad->buttonCentre(3));
    EXPECT_TRUE(keypad->completed);
    tumbler::unload();
    _seen.clear();

    // The solved puzzle moved the stored index on; buildWithPuzzle writes 1 again, so the same
    // keypad is offered a second time.
    auto& again = buildWithPuzzle(kSwipeKeypad, 1);
    openPuzzle(again);
    auto* second = dynamic_cast<tumbler::Keypad*>(again.puzzle().get());
    // Between the buttons: inside the grid, on none of them.
    const auto a = second->buttonCentre(1), b = second->buttonCentre(5);
    // Button 5 is the centre of the 3 by 3 grid and 1 a corner, so halfway between them lies the
    // crossing of the gaps.
    const platform::Point gap{(a.x + b.x) / 2, (a.y + b.y) / 2};
    touch(TouchPhase::Began, gap);
    touch(TouchPhase::Ended, gap);
    // The swipe took no button, but its release is judged all the same.
    EXPECT_TRUE(second->isFinished());
    EXPECT_FALSE(second->completed);
}

// The outer arrays are columns and the inner ones rows, in the same order as the arguments of
// tileCentre(column, row) and angle(column, row). The first tile needs a quarter turn, the second
// none.
const json kPattern = json::array({{{"type", "pattern"}, {"rows", 1}, {"columns", 2}, {"grid", {{"+"}, {"/"}}},
                                    {"requiredSequence", {{90}, {0}}}}});

TEST_F(SplashTest, PatternTilesTurnAQuarterAndFailWhenLeftAlone) {
    auto& core = buildWithPuzzle(kPattern, 1);
    openPuzzle(core);
    auto* pattern = dynamic_cast<tumbler::Pattern*>(core.puzzle().get());
    ASSERT_NE(pattern, nullptr);
    // Four turns bring the second tile back to 0; a tap during a turn is ignored.
    for (int i = 0; i < 4; ++i) {
        touch(TouchPhase::Began, pattern->tileCentre(2, 1));
        touch(TouchPhase::Ended, pattern->tileCentre(2, 1));
        touch(TouchPhase::Began, pattern->tileCentre(2, 1));
        touch(TouchPhase::Ended, pattern->tileCentre(2, 1));
        // Lets the turn finish before the next pass, so that its first tap counts: 4 x 90 brings
        // the tile round to 0.
        runMs(200);
    }
    EXPECT_EQ(pattern->angle(2, 1), 0);
    // The second tile is right at 0, but the first still stands at 0 instead of 90, so the puzzle
    // stays open.
    EXPECT_FALSE(pattern->isFinished());
    // Idle for the default two seconds after the last turn: failed.
    runMs(2100);
    EXPECT_TRUE(pattern->isFinished());
    EXPECT_FALSE(pattern->completed);
}

TEST_F(SplashTest, PatternSolvedWhenEveryTileShowsItsAngle) {
    auto& core = buildWithPuzzle(kPattern, 1);
    openPuzzle(core);
    auto* pattern = dynamic_cast<tumbler::Pattern*>(core.puzzle().get());
    tap(pattern->tileCentre(1, 1));
    // The result is read only after the turn has had time to finish. The second tile is at its
    // angle from the start, so this single turn solves the puzzle.
    runMs(200);
    EXPECT_EQ(pattern->angle(1, 1), 90);
    EXPECT_TRUE(pattern->completed);
}

TEST_F(SplashTest, ShapeFlipsOnReleaseAndAWrongOneFailsThreeSecondsLater) {
    const json list = json::array({{{"type", "shape"}, {"rows", 1}, {"columns", 2}, {"requiredSequence", {90, 90}}}});
    auto& core = buildWithPuzzle(list, 1);
    openPuzzle(core);
    auto* shape = dynamic_cast<tumbler::Shape*>(core.puzzle().get());
    ASSERT_NE(shape, nullptr);
    // Set the first tile right and the second wrong, whatever the random start was.
    if (shape->angle(2) != 0) tap(shape->tileCentre(2));
    // Tile 2 is set wrong before tile 1 is set right. The other way round, a start of 0 and 90
    // would become 90 and 90 for a moment and solve the puzzle too early.
    if (shape->angle(1) != 90) tap(shape->tileCentre(1));
    ASSERT_FALSE(shape->isFinished());
    tap(shape->tileCentre(1));  // wrong now
    // A wrong flip only starts the wait for the failure; the puzzle is not finished yet.
    EXPECT_TRUE(shape->failurePending());
    // Stays below the three seconds, so the failure is still pending when the next touch begins.
    runMs(2500);
    touch(TouchPhase::Began, shape->tileCentre(1));
    EXPECT_FALSE(shape->failurePending()) << "a new touch cancels the pending failure";
    // The release flips tile 1 back to 90; tile 2 is still at 0, so one more flip solves it.
    touch(TouchPhase::Ended, shape->tileCentre(1));
    EXPECT_FALSE(shape->isFinished());
    tap(shape->tileCentre(2));
    EXPECT_TRUE(shape->completed);
}

TEST_F(SplashTest, AnUntouchedPuzzleFailsAfterTheIdleTime) {
    // Also shows that the idle time reaches the puzzle from the splash's parameters: 1000 instead
    // of the default 2000.
    auto& core = buildWithPuzzle(kTapKeypad, 1, {{"puzzle", {{"idleTimer", 1000}}}});
    openPuzzle(core);
    // A tap beside the buttons does not touch the puzzle.
    tap({platform::Window::contentCentreX() - 120, platform::Window::contentCentreY() - 100});
    // The tap's two frames and these 900 ms make about 933, short of 1000; the 200 below carry it
    // over.
    runMs(900);
    EXPECT_FALSE(core.puzzle()->isFinished());
    runMs(200);
    EXPECT_TRUE(core.puzzle()->isFinished());
    EXPECT_FALSE(core.puzzle()->completed);
}

TEST_F(SplashTest, APuzzleOpenedDuringTheEntranceHoldsTheSplashUntilItEnds) {
    auto& core = buildWithPuzzle(kTapKeypad, 1);
    // Well inside the entrance, which lasts until 1750 ms.
    runMs(700);
    tap(core.logoCentre());
    ASSERT_TRUE(core.isPuzzleShowing());
    auto* keypad = dynamic_cast<tumbler::Keypad*>(core.puzzle().get());
    tap(keypad->buttonCentre(1));  // stops the idle timer: a touched keypad waits for the player
    // Far beyond 2750 ms, when the splash would hide without an open puzzle.
    runMs(6000);
    EXPECT_TRUE(core.isActive()) << "the timed hide waits for the puzzle";
    for (const auto& s : _seen) EXPECT_NE(s.type, "hide");
    // Completes the sequence 1, 5, 9 begun above; the solved puzzle then starts the exit.
    tap(keypad->buttonCentre(5));
    tap(keypad->buttonCentre(9));
    runMs(2000);
    EXPECT_TRUE(ended(core));
}

// Solved and faded out before the letters have all come in: the entrance must not finish over
// the exit, so the listener still hears each step once and in order.
TEST_F(SplashTest, APuzzleSolvedDuringTheEntranceKeepsTheStepsInOrder) {
    const json list = json::array({{{"type", "keypad"}, {"action", "tap"}, {"rows", 1}, {"columns", 1},
                                    {"requiredSequence", {1}}}});
    auto& core = buildWithPuzzle(list, 1);
    runMs(100);
    tap(core.logoCentre());
    ASSERT_TRUE(core.isPuzzleShowing());
    // One button and one entry: this tap solves the puzzle within the first 200 ms or so, long
    // before the entrance would end at 1750.
    tap(dynamic_cast<tumbler::Keypad*>(core.puzzle().get())->buttonCentre(1));
    ASSERT_TRUE(core.puzzle()->completed);
    runMs(4000);
    ASSERT_TRUE(ended(core));
    std::vector<std::string> heard;
    for (const auto& s : _seen) heard.push_back(s.type + "/" + s.phase);
    EXPECT_EQ(heard, (std::vector<std::string>{"build/will", "build/did", "show/will", "show/did", "hide/will",
                                               "hide/did"}));
    // Letters that had not come in yet must end faded as well, at the same 0.01 as after a normal
    // exit.
    for (const auto& letter : core.letters()) EXPECT_NEAR(letter->alpha, 0.01f, 1e-4) << "every letter left";
}

TEST_F(SplashTest, APointerClickOnTheLogoOpensThePuzzleButNotOnceHidingBegan) {
    auto& core = buildWithPuzzle(kTapKeypad, 1);
    runMs(1000);
    const auto c = core.logoCentre();
    // Press and release are injected with no frame between them, unlike the touches in tap(), and
    // still have to count as a click.
    platform::Input::injectMouse({c.x, c.y, 0, 0, true, false, false});
    platform::Input::injectMouse({c.x, c.y, 0, 0, false, false, false});
    testsupport::runFrames(2);
    EXPECT_TRUE(core.isPuzzleShowing());
    tumbler::unload();

    auto& late = buildWithPuzzle(kTapKeypad, 1);
    // Hiding runs from 2750 to 3400 ms, so 3000 falls inside it with room for the two frames of
    // the tap.
    runMs(3000);  // hiding has begun
    ASSERT_TRUE(late.isHiding());
    tap(late.logoCentre());
    EXPECT_FALSE(late.isPuzzleShowing());
}

TEST_F(SplashTest, TheLastPuzzleSolvedLeavesNothingToOpen) {
    const json list = json::array({{{"type", "keypad"}, {"action", "tap"}, {"rows", 1}, {"columns", 1},
                                    {"requiredSequence", {1}}}});
    auto& core = buildWithPuzzle(list, 1);
    openPuzzle(core);
    tap(dynamic_cast<tumbler::Keypad*>(core.puzzle().get())->buttonCentre(1));
    EXPECT_EQ(stored(), "2");
    tumbler::unload();
    // Built by hand and not through buildWithPuzzle, which would overwrite the index the solved
    // puzzle has just stored. Index 2 with a list of one leaves no puzzle.
    Storage::write("puzzles.json", Directory::Caches, list.dump());
    auto& next = build({{"puzzleURL", ""}});
    EXPECT_EQ(next.puzzle(), nullptr);
}

}  // namespace
