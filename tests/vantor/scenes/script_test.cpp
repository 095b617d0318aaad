/*
 * Checks how scenes drive their scripts and their delayed functions, and where the errors of both
 * end up. Scripts are reached by scene name through the registry, so the cases watch them through
 * one shared probe, which logs the callbacks and can make a chosen one throw. The first fixture
 * starts the game and moves between scenes with the scene manager; the second owns a lone scene
 * and updates it by hand to count frames exactly. Errors thrown by script callbacks are expected
 * as error events, while those from destroy and from delayed functions are expected at the
 * platform.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/net/Http.h"
#include "platform/net/HttpBackend.h"
#include "platform/storage/Storage.h"
#include "support/LocalCloud.h"
#include "vantor/lib/Error.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/content/Scene.h"
#include "vantor/game/content/ScriptRegistry.h"
#include "vantor/scenes/SceneWorld.h"

using vantor::Event;
using vantor::Scene;

namespace {

// What the probe script saw, and where it is told to fail.
struct Probe {
    std::vector<std::string> log;
    // Holds callback names, spelled as in the error event's functionName, so one string both picks
    // the failure and checks the report.
    std::set<std::string> failIn;
    int updates = 0;
    bool sawLampOnLoad = false;

    // Replaces the whole probe, failIn included, so failures must be chosen after a reset.
    void reset() { *this = Probe{}; }
    // Logs before it throws, so a failing call still leaves its line in the log.
    void call(const std::string& name, const std::string& detail = {}) {
        log.push_back(detail.empty() ? name : name + " " + detail);
        if (failIn.count(name)) throw std::runtime_error("boom in " + name);
    }
};

// At file scope because a case never constructs the script itself. Its address also serves as the
// owner key of the hotspot listener in SetUp.
Probe probe;

class ProbeScript : public vantor::Script {
public:
    void onLoad() override {
        // The scene pointer has to be set before onLoad runs. A null one leaves the flag false and
        // fails the expectation instead of crashing.
        probe.sawLampOnLoad = scene && scene->getObject("lamp") != nullptr;
        probe.call("onLoad");
    }
    void update(int dt) override {
        // Updates are counted, not logged, so the exact comparisons of the log do not depend on
        // how many frames ran. Only a dt other than 1 adds a line and so breaks them.
        ++probe.updates;
        if (dt != 1) probe.log.push_back("update with dt " + std::to_string(dt));
        if (probe.failIn.count("update")) throw std::runtime_error("boom in update");
    }
    void onHotspotPress(const std::string& id, const std::optional<std::string>& item) override {
        // A press without an item is written with a dash, so "button" and no item give
        // "onHotspotPress button -".
        probe.call("onHotspotPress", id + (item ? " " + *item : " -"));
    }
    void onHotspotRelease(const std::string& id, const std::optional<std::string>& item) override {
        probe.call("onHotspotRelease", id + (item ? " " + *item : " -"));
    }
    void onPuzzleSolved(const std::string& puzzle) override { probe.call("onPuzzleSolved", puzzle); }
    void destroy() override { probe.call("destroy"); }
    // Adds nothing to the log when asked, which is why a freshly built scene shows onLoad alone.
    [[nodiscard]] std::vector<std::string> scenesAhead() const override {
        if (probe.failIn.count("scenesAhead")) throw std::runtime_error("boom in scenesAhead");
        return {};
    }
};

// Throws before an instance exists, so no callback can ever be reached on it.
class BrokenFactoryScript : public vantor::Script {
public:
    BrokenFactoryScript() { throw std::runtime_error("cannot load"); }
};

}  // namespace

VANTOR_SCENE_SCRIPT("fixture/scripted", ProbeScript)
VANTOR_SCENE_SCRIPT("fixture/links/b", BrokenFactoryScript)

namespace {

constexpr const char* kScripted = "fixture/scripted";
// Run after the five frames already spent in the fade, this takes the change to its end, where the
// old scene is destroyed.
constexpr int kFadeFrames = 16;

class ScriptTest : public scenetest::SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        // Cleared before the game starts, so neither log lines nor chosen failures of the previous
        // case reach this one.
        probe.reset();
        startGame();
        record("hotspot");
        // Puts the hotspot events into the same log as the callbacks, so that one list shows the
        // order between the two.
        vantor::EventBus::addListener("hotspot", &probe, [](Event& e) {
            probe.log.push_back("event " + e.phase + " " + e.text("id"));
            return false;
        });
    }
    static vantor::SceneManager& manager() { return *vantor::Vantor::instance().SceneManager; }
    // Looks the scene up at every call because goToScene replaces it. A scene must be current, or
    // this dereferences null.
    static Scene& scene() { return *manager().getCurrentScene(); }
    // Announces a solved puzzle straight on the event bus, so no puzzle object is needed for the
    // script to hear of it.
    static void solvePuzzle(const std::string& name) {
        Event solved("puzzle", "solved", {{"puzzle", name}});
        vantor::EventBus::dispatch(solved);
    }
};

TEST_F(ScriptTest, CallbacksComeInTheirPlaces) {
    manager().goToScene(kScripted, true);
    ASSERT_NE(scene().getScript(), nullptr);
    EXPECT_EQ(scene().getScript()->scene, &scene());
    EXPECT_TRUE(probe.sawLampOnLoad) << "onLoad runs once every element exists";
    frames(3);
    EXPECT_EQ(probe.updates, 3);

    // Drops the onLoad line, so the list below starts with the press.
    probe.log.clear();
    click(0, 0);
    solvePuzzle("somePuzzle");
    // The two halves are mirrored: listeners hear the press before the script does, but the
    // release after it.
    const std::vector<std::string> expected = {
        "event pressed button",  "onHotspotPress button -",   "onHotspotRelease button -",
        "event released button", "onPuzzleSolved somePuzzle",
    };
    std::vector<std::string> seen;
    // Held events are left out, since how many come during a click is not what this case is about.
    for (const auto& line : probe.log)
        if (line.rfind("event held", 0) != 0) seen.push_back(line);
    EXPECT_EQ(seen, expected);

    probe.log.clear();
    // Without the second argument the change fades, so the old scene lives on for some frames;
    // with true, as above, it is immediate.
    manager().goToScene("fixture/links/a");
    EXPECT_TRUE(probe.log.empty()) << "the scene fading out keeps its script";
    const int updates = probe.updates;
    frames(5);
    EXPECT_EQ(probe.updates, updates + 5) << "and keeps updating it during the fade";
    frames(kFadeFrames);
    EXPECT_EQ(probe.log, std::vector<std::string>{"destroy"});
    solvePuzzle("later");
    EXPECT_EQ(probe.log.size(), 1u) << "a destroyed scene hears no more puzzles";
}

// The scripted scene is built by a listener in the middle of the first dispatch. It must not
// receive the event still being delivered, though it has to hear the next one.
TEST_F(ScriptTest, ASceneBuiltWhileAPuzzleIsAnnouncedHearsOnlyLaterOnes) {
    manager().goToScene("fixture/links/a", true);
    // As an on-solve action that changes scenes would, inside the dispatch.
    int owner = 0;
    vantor::EventBus::addListener("puzzle", &owner, [](Event&) {
        // The name check makes the move happen once; without it the second puzzle would ask for
        // the scene again.
        if (manager().getCurrentSceneName() != kScripted) manager().goToScene(kScripted, true);
        return false;
    });
    solvePuzzle("first");
    ASSERT_EQ(manager().getCurrentSceneName(), kScripted);
    EXPECT_EQ(probe.log, std::vector<std::string>{"onLoad"});
    solvePuzzle("second");
    EXPECT_EQ(probe.log, (std::vector<std::string>{"onLoad", "onPuzzleSolved second"}));
    // The key is the address of a local variable, so the listener is taken off while that variable
    // still exists.
    vantor::EventBus::removeAll(&owner);
}

TEST_F(ScriptTest, AFailingCallbackIsReportedAndTheSceneRunsOn) {
    struct Case {
        const char* callback;
        std::function<void()> trigger;
    };
    // Pairs each callback with what makes it run. The first two need no trigger because goToScene
    // already calls them while it builds the scene.
    const std::vector<Case> cases = {
        {"onLoad", [] {}},
        {"scenesAhead", [] {}},
        {"update", [] { frames(1); }},
        {"onHotspotPress", [] { click(0, 0); }},
        {"onHotspotRelease", [] { click(0, 0); }},
        {"onPuzzleSolved", [] { solvePuzzle("p"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callback);
        probe.reset();
        errors.clear();
        // Set after the reset, which would empty it, and before goToScene, so that the callbacks
        // made during the build fail too.
        probe.failIn = {c.callback};
        manager().goToScene(kScripted, true);
        c.trigger();
        ASSERT_FALSE(errors.empty());
        const Event& error = errors.front();
        EXPECT_EQ(error.text("functionName"), c.callback);
        EXPECT_EQ(error.text("errorMessage"), std::string("boom in ") + c.callback);
        EXPECT_EQ(error.text("stackTrace"), "");
        // Those asked while the scene is built name it.
        const bool whileBuilt = std::string(c.callback) == "onLoad" || std::string(c.callback) == "scenesAhead";
        EXPECT_EQ(error.has("scene"), whileBuilt);
        if (error.has("scene")) {
            EXPECT_EQ(error.text("scene"), kScripted);
        }

        // The scene stays current, keeps counting and calls the same callback again.
        EXPECT_EQ(manager().getCurrentSceneName(), kScripted);
        // Measured while the failure is still switched on: in the update case both of the next
        // frames throw, and the frame count must still rise by two.
        const auto framesBefore = scene().getFrames();
        const auto errorsBefore = errors.size();
        frames(2);
        EXPECT_EQ(scene().getFrames(), framesBefore + 2);
        // The triggers of the two build-time callbacks are empty, so repeating them could add no
        // error.
        if (!whileBuilt) {
            c.trigger();
            EXPECT_GT(errors.size(), errorsBefore);
        }
        // No reset follows the last pass, so this stops the probe from throwing while the world is
        // torn down.
        probe.failIn.clear();
    }
}

// The error service of the game hears a failing callback: a log entry naming the function and
// the scene, and a crash file that the cloud service takes.
TEST_F(ScriptTest, AScriptErrorReachesTheErrorLogAndTheCloud) {
    // A proxy named in the environment could draw the uploads away from the local server.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) ::unsetenv(name);
    const std::string oldDocuments = platform::Storage::directory(platform::Directory::Documents);
    platform::Storage::setDirectory(platform::Directory::Documents, testsupport::makeTempDir("script-errors"));
    {
        testsupport::LocalCloud cloud;
        auto& app = vantor::Vantor::instance();
        vantor::Error::Params params;
        params.apiUrl = vantor::Error::ApiUrl{cloud.base() + "/cloud/error/log.php", cloud.base() + "/cloud/error/download.php"};
        params.onError = [&app](const vantor::Json& event) { return app.onError(event); };
        // Takes the place of the game's error service, now with the local server's addresses and
        // the temporary documents directory.
        app.Error = std::make_unique<vantor::Error>(std::move(params));

        manager().goToScene(kScripted, true);
        // Set once the scene stands and cleared right after the click, so that exactly one error
        // is reported and one stored report can be expected.
        probe.failIn = {"onHotspotPress"};
        click(0, 0);
        probe.failIn.clear();
        const auto log = platform::Storage::read(vantor::Error::kLogFile, platform::Directory::Documents);
        ASSERT_TRUE(log);
        EXPECT_NE(log->find("boom in onHotspotPress\nNO STACK\n"), std::string::npos) << *log;
        EXPECT_NE(log->find("Function Name: onHotspotPress\nScene: fixture/scripted\n"), std::string::npos) << *log;

        // Transfers advance only while polled. The limit of 500 rounds makes a stuck one end in a
        // failed count below, not in a hang.
        for (int i = 0; i < 500 && platform::Http::activeTransfers() > 0; ++i) platform::Http::waitAndPoll(20);
        std::size_t stored = 0;
        // Counts the lines that begin with the text: rfind from position 0 matches only there, and
        // the comparison adds 1 or 0.
        for (const auto& line : cloud.log()) stored += line.rfind("stored error report ", 0) == 0;
        EXPECT_EQ(stored, 1u);
        for (const auto& file : platform::Storage::list("", platform::Directory::Documents))
            EXPECT_FALSE(vantor::Error::isCrashFile(file)) << file << " was confirmed and should be gone";
        // The service goes first and the HTTP layer second, both while the local server is alive;
        // the server itself ends with the block.
        app.Error.reset();
        platform::detail::httpShutdown();
    }
    platform::Storage::setDirectory(platform::Directory::Documents, oldDocuments);
}

// The throw must cut short only the script's part of the release: the event is still sent and the
// hotspot's own action still runs, seen here by the flash it leaves.
TEST_F(ScriptTest, AFailingReleaseCallbackStillLetsTheReleaseRulesRun) {
    probe.failIn = {"onHotspotRelease"};
    manager().goToScene(kScripted, true);
    click(0, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(recorded("hotspot", "released").size(), 1u);
    EXPECT_NE(manager().flash(), nullptr) << "the hotspot's onRelease action ran";
}

TEST_F(ScriptTest, AFailingDestroyStillRemovesTheScene) {
    probe.failIn = {"destroy"};
    manager().goToScene(kScripted, true);
    // Fetched before the change, so its parent can still be looked at once the scene is gone.
    auto visual = scene().getVisual();
    manager().goToScene("fixture/links/a", true);
    EXPECT_EQ(visual->parent(), nullptr);
    EXPECT_EQ(platformErrors, std::vector<std::string>{"boom in destroy"});
    EXPECT_TRUE(errors.empty()) << "not a script callback error: the platform reports it";
}

TEST_F(ScriptTest, ScenesWithoutAWorkingScriptHaveNone) {
    manager().goToScene("fixture/links/a", true);
    EXPECT_EQ(scene().getScript(), nullptr);
    EXPECT_FALSE(
        scene().callScriptFunction("update", [](vantor::Script&) { FAIL() << "no script to call"; }));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(vantor::ScriptRegistry::has(kScripted));
    EXPECT_TRUE(vantor::ScriptRegistry::has("sample/lockers")) << "the game's scripts register themselves";
}

// A script whose constructor throws was once dropped without a word; it is a script error like
// a failing onLoad, and the scene runs on without a script.
TEST_F(ScriptTest, AScriptWhoseConstructorThrowsIsReportedAndTheSceneRunsWithoutOne) {
    manager().goToScene("fixture/links/b", true);
    EXPECT_EQ(manager().getCurrentSceneName(), "fixture/links/b");
    EXPECT_EQ(scene().getScript(), nullptr);
    // Exactly one: with no instance there is no onLoad or scenesAhead that could fail in turn.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text("functionName"), "constructor");
    EXPECT_EQ(errors[0].text("scene"), "fixture/links/b");
    EXPECT_EQ(errors[0].text("errorMessage"), "cannot load");
    // The game goes on.
    manager().goToScene("fixture/links/a", true);
    EXPECT_EQ(errors.size(), 1u);
}

// Delayed functions on a scene of their own, updated by hand, so counts are exact.
class DelayedFunctionTest : public scenetest::SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        layer = platform::Group::create();
        platform::Stage::root()->insert(layer);
        // Built directly and not through the manager, so the only updates it gets are those a case
        // makes.
        scene = std::make_unique<Scene>("fixture/hits", layer);
        scene->load();
    }
    void TearDown() override {
        scene.reset();
        // The frame rate is global, and a case may have changed it, so it is put back for whatever
        // runs next.
        platform::Runtime::setFps(60);
        SceneWorld::TearDown();
    }
    // Updates until `fired` grows; the number of updates it took, or -1 within `limit`.
    int updatesUntil(const std::vector<std::string>& fired, std::size_t count, int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            scene->update(1);
            if (fired.size() >= count) return i;
        }
        return -1;
    }

    std::shared_ptr<platform::Group> layer;
    std::unique_ptr<Scene> scene;
    std::vector<std::string> fired;
};

TEST_F(DelayedFunctionTest, DelaysCountFramesAtTheConfiguredRate) {
    struct Case {
        int fps;
        double delay;
        int update;
    };
    // A delay becomes seconds times rate, and a part of a frame costs a whole update: 0.05 s at 30
    // fps is 1.5 frames and fires on the second. A delay of 0 still waits for the next update.
    const std::vector<Case> cases = {{60, 0.5, 30}, {60, 0, 1},  {60, 0.01, 1},
                                     {60, 1, 60},   {30, 1, 30}, {30, 0.05, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, " + std::to_string(c.delay) + " s");
        platform::Runtime::setFps(c.fps);
        fired.clear();
        scene->update(1);  // the counter's value at the call does not matter
        scene->performAfterDelay(c.delay, [this] { fired.push_back("x"); });
        EXPECT_EQ(updatesUntil(fired, 1), c.update);
    }
    platform::Runtime::setFps(60);
    fired.clear();
    scene->performAfterDelay([this] { fired.push_back("default"); });
    EXPECT_EQ(updatesUntil(fired, 1), 60) << "one second when no delay is given";
}

TEST_F(DelayedFunctionTest, RecordsDueTogetherFireNewestFirst) {
    for (const char* name : {"first", "second", "third"})
        scene->performAfterDelay(0.5, [this, name] { fired.push_back(name); });
    // The count is reached at update 30, so all three fired in that one pass and their order comes
    // from the queue alone.
    EXPECT_EQ(updatesUntil(fired, 3), 30);
    EXPECT_EQ(fired, (std::vector<std::string>{"third", "second", "first"}));
}

// An id is "timer" plus the queue length after adding. Once "a" has fired only "b" is queued, so
// "c" becomes timer2 as well, and cancelling timer2 must hit "c".
TEST_F(DelayedFunctionTest, IdsFollowTheQueueLengthAndCancelTheNewest) {
    EXPECT_EQ(scene->performAfterDelay(0.1, [this] { fired.push_back("a"); }), "timer1");
    EXPECT_EQ(scene->performAfterDelay(1, [this] { fired.push_back("b"); }), "timer2");
    // 0.1 s at 60 fps is 6 frames.
    ASSERT_EQ(updatesUntil(fired, 1), 6);
    EXPECT_EQ(scene->performAfterDelay(1, [this] { fired.push_back("c"); }), "timer2") << "ids repeat";
    scene->cancelTimer("timer2");
    ASSERT_EQ(scene->delayedFunctions().size(), 1u);
    scene->cancelTimer("timer1");  // already fired: nothing
    scene->cancelTimer(std::nullopt);
    scene->cancelTimer("timer9");
    EXPECT_EQ(scene->delayedFunctions().size(), 1u);
    // Three entries never come, so all 120 updates run. By then "b", due after 54 more, has fired,
    // and "c", due after 60, would have too.
    updatesUntil(fired, 3, 120);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b"}))
        << "the newer record with the id was the one cancelled";
}

TEST_F(DelayedFunctionTest, ChangesMadeByCallbacksWaitOrTakeEffectAtOnce) {
    // A record added by a callback is examined at the next update, even with no delay.
    scene->performAfterDelay(0, [this] {
        fired.push_back("outer");
        scene->performAfterDelay(0, [this] { fired.push_back("inner"); });
    });
    scene->update(1);
    EXPECT_EQ(fired, std::vector<std::string>{"outer"});
    scene->update(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"outer", "inner"}));

    // A due record cancelled by an earlier callback of the same pass does not fire.
    fired.clear();
    scene->performAfterDelay(0, [this] { fired.push_back("cancelled"); });  // timer1
    scene->performAfterDelay(0, [this] {                                    // timer2, runs first
        fired.push_back("canceller");
        scene->cancelTimer("timer1");
    });
    scene->update(1);
    EXPECT_EQ(fired, std::vector<std::string>{"canceller"});
}

TEST_F(DelayedFunctionTest, AFailingCallbackGoesToThePlatformAndTheRestFire) {
    scene->performAfterDelay(0, [this] { fired.push_back("after"); });
    // Added last and therefore run first, so the older record fires only if the pass goes on after
    // the throw.
    scene->performAfterDelay(0, [] { throw std::runtime_error("delayed boom"); });
    scene->update(1);
    EXPECT_EQ(fired, std::vector<std::string>{"after"});
    EXPECT_EQ(platformErrors, std::vector<std::string>{"delayed boom"});
    EXPECT_TRUE(errors.empty());
}

TEST_F(DelayedFunctionTest, DestroyingTheSceneDropsPendingRecords) {
    scene->performAfterDelay(0.1, [this] { fired.push_back("never"); });
    // A callback that ends its own scene stops the pass.
    scene->performAfterDelay(0, [this] { scene->destroy(); });
    scene->performAfterDelay(0, [this] { fired.push_back("newer, so first"); });
    scene->update(1);
    EXPECT_EQ(fired, std::vector<std::string>{"newer, so first"});
    EXPECT_TRUE(scene->delayedFunctions().empty());
    // The pending record was due after 6 updates, so 20 are enough to show that it is gone. The
    // fixture still owns the scene object, so updating it after destroy is possible.
    for (int i = 0; i < 20; ++i) scene->update(1);
    EXPECT_EQ(fired.size(), 1u);
}

}  // namespace
