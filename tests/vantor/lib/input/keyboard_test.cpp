/*
 * Feeds injected platform key events to a Keyboard and checks the state changes it publishes as
 * "input" events on the EventBus. An injected key waits in the platform's queue until a frame or
 * an explicit pump delivers it, and the keyboard's update then turns it into a state. The
 * fixture's bus listener writes each event to log as "button state", and most tests compare that
 * log with an exact list, so order and count both matter. Other tests use the query methods, add
 * Keyboard::Listener recorders that share the log, or call update by hand to look between delivery
 * and state change.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "support/Headless.h"
#include "vantor/core/EventBus.h"
#include "vantor/lib/input/Keyboard.h"

using vantor::Event;
using vantor::EventBus;
using vantor::Keyboard;

namespace {

// A Keyboard fed by injected platform key events and updated from a real frame listener.
class KeyboardTest : public ::testing::Test {
protected:
    // The spare frame flushes keys still queued from earlier tests while this fixture has no
    // keyboard or listener, so none of them can reach log.
    void SetUp() override {
        testsupport::ensureRuntime();
        testsupport::runFrames(1);
        EventBus::clear();
        // The callback captures this, so TearDown has to clear the bus before the fixture is
        // destroyed.
        EventBus::addListener("input", this, [this](Event& e) {
            events.push_back(e);
            log.push_back(e.text("button") + " " + e.text("state"));
            return false;
        });
        keyboard = std::make_unique<Keyboard>();
        // Queued keys are delivered before this listener runs, so one "frame" step both hands over
        // the keys and advances the states: "z+ frame" is enough for "z justPressed".
        _frameListener = platform::Runtime::addFrameListener([this] { keyboard->update(1); });
    }
    // The frame listener goes first because it dereferences keyboard, which would be null in any
    // frame run after the reset.
    void TearDown() override {
        platform::Runtime::removeFrameListener(_frameListener);
        keyboard.reset();
        EventBus::clear();
    }

    static void key(const std::string& name, bool down) { platform::Input::injectKey({name, down}); }

    // Steps: "a+" key a down, "a-" key a up, "frame" one frame.
    static void play(const std::string& steps) {
        std::istringstream in(steps);
        std::string step;
        while (in >> step) {
            // For a key step the last character is the direction and the rest is the name: "a+"
            // gives {"a", true}. An ending other than "+" counts as up, and a lone "+" gives an
            // empty name.
            if (step == "frame")
                testsupport::runFrames(1);
            else
                key(step.substr(0, step.size() - 1), step.back() == '+');
        }
    }

    std::unique_ptr<Keyboard> keyboard;
    std::vector<Event> events;
    // Entries stay in dispatch order. Tests with a Recorder point it at this same vector to see
    // how the two kinds of notification interleave.
    std::vector<std::string> log;

private:
    platform::FrameListenerId _frameListener = 0;
};

struct KeyCase {
    // Becomes part of the test's name, so it must be unique in the list and use only letters,
    // digits or underscores.
    const char* name;
    const char* steps;
    std::vector<std::string> expected;
};

// Adding the parameter interface to KeyboardTest lets the TEST_P cases and the plain TEST_F tests
// share one set-up.
class KeyboardSequenceTest : public KeyboardTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyboardSequenceTest, GivesOneInputEventPerStateSet) {
    play(GetParam().steps);
    EXPECT_EQ(log, GetParam().expected) << GetParam().steps;
}

// Each update moves a key by at most one state, and input that comes too early waits. In
// PressedAgainRightAfterReleaseAndHeld the frames give justPressed, justReleased, released,
// justPressed, pressed, justReleased and released, and the eighth adds nothing. In
// TapWhileAnotherKeyIsHeld the last frame reports "a" before "b", as "a" was seen first.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, KeyboardSequenceTest,
    ::testing::Values(
        KeyCase{"HeldForFrames",
                "r+ frame frame frame r- frame frame",
                {"r justPressed", "r pressed", "r justReleased", "r released"}},
        // Down and up between two updates is still a whole press, one state per update.
        KeyCase{"TapBetweenFrames",
                "space+ space- frame frame frame",
                {"space justPressed", "space justReleased", "space released"}},
        KeyCase{"DownForOneFrame", "i+ frame i- frame frame", {"i justPressed", "i justReleased", "i released"}},
        KeyCase{"TapWhileAnotherKeyIsHeld",
                "a+ frame b+ b- frame frame a- frame",
                {"a justPressed", "a pressed", "b justPressed", "b justReleased", "a justReleased", "b released"}},
        KeyCase{"RepeatedDownWhileHeld", "c+ frame c+ frame c+ frame", {"c justPressed", "c pressed"}},
        // The second press shows once the first release is over.
        KeyCase{"PressedAgainWhileJustReleased",
                "h+ frame frame h- frame h+ frame frame h- frame frame frame frame",
                {"h justPressed", "h pressed", "h justReleased", "h released", "h justPressed", "h justReleased",
                 "h released"}},
        // Pressed again in the update right after its release and held: the release ends at
        // once and the new press shows and is held, rather than the release lingering.
        KeyCase{"PressedAgainRightAfterReleaseAndHeld",
                "q+ frame q- frame q+ frame frame frame q- frame frame frame",
                {"q justPressed", "q justReleased", "q released", "q justPressed", "q pressed", "q justReleased",
                 "q released"}},
        KeyCase{"TwoTapsInSuccessiveFrames",
                "x+ x- frame x+ x- frame frame frame frame frame",
                {"x justPressed", "x justReleased", "x released", "x justPressed", "x justReleased",
                 "x released"}},
        // A released key is forgotten, so the next press starts afresh.
        KeyCase{"ReleasedKeyIsForgotten",
                "s+ s- frame frame frame s+ frame",
                {"s justPressed", "s justReleased", "s released", "s justPressed"}},
        KeyCase{"TwoKeysInTheOrderFirstSeen", "z+ escape+ frame", {"z justPressed", "escape justPressed"}},
        KeyCase{
            "NamesAreLowerCased", "Escape+ frame ESCAPE- frame", {"escape justPressed", "escape justReleased"}},
        // A key let go that was never seen going down (held since before the game listened)
        // still says "released" once, and is then forgotten.
        KeyCase{"ReleaseOfAKeyNeverSeenDown", "tab- frame frame", {"tab released"}},
        KeyCase{"NothingWithoutKeys", "frame frame", {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(KeyboardTest, InputEventFields) {
    play("deleteback+ frame");
    // ASSERT rather than EXPECT, since the lines below index events[0].
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "input");
    EXPECT_EQ(events[0].phase, "buttonStateChange");
    EXPECT_EQ(events[0].text("type"), "keyboard");
    EXPECT_EQ(events[0].text("button"), "deleteback");
    EXPECT_EQ(events[0].text("state"), "justPressed");
    // Key events carry no pointer position, unlike the "input" events a Mouse sends.
    EXPECT_FALSE(events[0].has("x"));
    EXPECT_FALSE(events[0].has("y"));
}

// Walks one key through its whole cycle and checks the raw phase (down or up) apart from the
// state, which lags behind it until the next update.
TEST_F(KeyboardTest, QueriesIgnoreCaseAndPressedMeansOnlyPressed) {
    play("Z+");
    // Pumping delivers the key without running a frame, so the frame listener does not call update
    // and the gap between phase and state can be seen.
    platform::Input::pump();
    // Phase is recorded at once; states wait for the update.
    EXPECT_TRUE(keyboard->isKeyDown("z"));
    EXPECT_TRUE(keyboard->isKeyDown("Z"));
    EXPECT_EQ(keyboard->getState("z"), "released");

    keyboard->update(1);
    EXPECT_TRUE(keyboard->wasKeyJustPressed("Z"));
    // A key that is justPressed does not count as pressed here, whereas Mouse::isButtonPressed
    // does include justPressed.
    EXPECT_FALSE(keyboard->isKeyPressed("z"));
    EXPECT_FALSE(keyboard->isKeyReleased("z"));
    EXPECT_TRUE(keyboard->wasAnyKeyJustPressed());
    EXPECT_FALSE(keyboard->isAnyKeyPressed());

    keyboard->update(1);
    EXPECT_TRUE(keyboard->isKeyPressed("Z"));
    EXPECT_TRUE(keyboard->isKeyInState("z", Keyboard::State::Pressed));
    EXPECT_TRUE(keyboard->isAnyKeyPressed());

    play("z-");
    platform::Input::pump();
    EXPECT_TRUE(keyboard->isKeyUp("Z"));
    keyboard->update(1);
    EXPECT_TRUE(keyboard->wasKeyJustReleased("z"));
    EXPECT_TRUE(keyboard->wasAnyKeyJustReleased());
    keyboard->update(1);
    EXPECT_TRUE(keyboard->isKeyReleased("z"));
    EXPECT_FALSE(keyboard->wasAnyKeyJustReleased());
    // An unknown key gives the same answers as one that has been let go, so callers need no
    // separate check for it.
    EXPECT_TRUE(keyboard->isKeyReleased("never-seen"));
    EXPECT_TRUE(keyboard->isKeyUp("never-seen"));
}

// With an empty list "any" is false and "all" is true, the usual rule for empty sets. After the
// steps "a" is still down and "b" is up, so any of the two holds but not both.
TEST_F(KeyboardTest, AnyAndAllKeysDownByRawPhase) {
    EXPECT_FALSE(keyboard->isAnyKeyDown({}));
    EXPECT_TRUE(keyboard->areAllKeysDown({}));
    play("a+ b+ frame b- frame");
    EXPECT_TRUE(keyboard->isAnyKeyDown({"a", "b"}));
    EXPECT_FALSE(keyboard->areAllKeysDown({"a", "b"}));
    EXPECT_TRUE(keyboard->areAllKeysDown({"A"}));
    EXPECT_FALSE(keyboard->isAnyKeyDown({"b", "c"}));
}

TEST_F(KeyboardTest, EmptyKeyNamesAreIgnored) {
    play("+ frame");
    // Calling the handler directly tests the keyboard's own check, whatever the platform does with
    // an empty name.
    keyboard->onKeyEvent({"", true});
    keyboard->update(1);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(keyboard->isKeyDown(""));
}

// Writes each notification to a shared log and then runs an optional action. The entry is written
// first, so it is kept even when the action removes listeners or clears the keyboard. The log
// pointer must be set before the first notification.
struct Recorder : Keyboard::Listener {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    std::function<void()> then;
    void keyStateChanged(const std::string& key, std::string_view state) override {
        log->push_back(tag + " " + key + " " + std::string(state));
        if (then) then();
    }
};

TEST_F(KeyboardTest, ListenersHearEachChangeBeforeTheInputEvent) {
    Recorder recorder;
    recorder.log = &log;
    recorder.tag = "listener:";
    keyboard->addListener(&recorder);
    keyboard->addListener(&recorder);  // once only
    play("tab+ frame tab- frame frame");
    EXPECT_EQ(log, (std::vector<std::string>{"listener: tab justPressed", "tab justPressed",
                                             "listener: tab justReleased", "tab justReleased",
                                             "listener: tab released", "tab released"}));
    log.clear();
    keyboard->removeListener(&recorder);
    play("tab+ frame");
    EXPECT_EQ(log, (std::vector<std::string>{"tab justPressed"}));
}

// Each listener removes the other, so the test holds for either calling order. One listener entry
// and one bus entry make two; a third would mean the removed listener was still called.
TEST_F(KeyboardTest, AListenerRemovedDuringANotificationIsNotCalled) {
    Recorder first, second;
    first.log = second.log = &log;
    first.tag = "first";
    second.tag = "second";
    first.then = [&] { keyboard->removeListener(&second); };
    second.then = [&] { keyboard->removeListener(&first); };
    keyboard->addListener(&first);
    keyboard->addListener(&second);
    play("x+ frame");
    // Whichever runs first removes the other.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "x justPressed");
}

// Both keys are due in the same update when the recorder clears the keyboard. The bus event for
// "a" still goes out after the clear, and the later "c" shows that the listener is still
// registered.
TEST_F(KeyboardTest, ClearForgetsKeysButKeepsListenersAndSurvivesAListenerCallingIt) {
    Recorder recorder;
    recorder.log = &log;
    recorder.tag = "listener";
    recorder.then = [&] { keyboard->clear(); };
    keyboard->addListener(&recorder);
    play("a+ b+ frame");
    // Clearing inside the first notification drops "b" before its turn.
    EXPECT_EQ(log, (std::vector<std::string>{"listener a justPressed", "a justPressed"}));
    EXPECT_FALSE(keyboard->isKeyDown("a"));
    EXPECT_FALSE(keyboard->isKeyDown("b"));
    log.clear();
    play("c+ frame");
    EXPECT_EQ(log, (std::vector<std::string>{"listener c justPressed", "c justPressed"}));
}

// The fixture's frame listener keeps calling update after destroy, so the test also needs update
// to do nothing harmful on a destroyed keyboard.
TEST_F(KeyboardTest, DestroyStopsListening) {
    keyboard->destroy();
    play("q+ frame");
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(keyboard->isKeyDown("q"));
}

}  // namespace
