/*
 * Drives one-shot timers and property tweens by stepping the runtime frame by frame, so the moment
 * at which a callback runs or a value is reached can be worked out from the 60 fps frame length.
 * The clock, the timers and the unhandled error handler are static state shared by the tests, so
 * the base fixture clears timers around each test and tests that install a handler put an empty
 * one back. The tween tests build on that fixture and add a node to animate. Callbacks write into
 * locals of the test body, which the expectations read after the frames have run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/display/Shapes.h"
#include "support/Headless.h"

using namespace platform;

namespace {

class TimerTest : public ::testing::Test {
protected:
    // The clock is not set back here, so tests compare against a start time or frame count they
    // read themselves. The frame rate is set again because a different one would move the frames
    // on which the expectations rest.
    void SetUp() override {
        testsupport::ensureRuntime();
        Runtime::setFps(60);
        Timer::cancelAll();
    }
    // Callbacks hold references to locals of a finished test, so a pending timer must be dropped
    // before a later step could run it.
    void TearDown() override { Timer::cancelAll(); }
    // Steps until the clock has advanced by at least `ms`.
    static void advance(double ms) {
        double end = Runtime::nowMs() + ms;
        while (Runtime::nowMs() < end - 1e-9) Runtime::step();
    }
};

TEST_F(TimerTest, FiresOnTheFirstFrameAtOrAfterItsTime) {
    double start = Runtime::nowMs();
    double firedAt = -1;
    Timer::after(100, [&] { firedAt = Runtime::nowMs(); });
    for (int i = 0; i < 5; ++i) Runtime::step();  // 83.3 ms
    EXPECT_LT(firedAt, 0);
    Runtime::step();  // 100 ms
    EXPECT_DOUBLE_EQ(firedAt, start + 100);
    // Putting the marker back to -1 makes a second firing visible, since it would overwrite the
    // value with a clock time.
    firedAt = -1;
    testsupport::runFrames(10);
    EXPECT_LT(firedAt, 0) << "one-shot";
}

TEST_F(TimerTest, DueTimersRunEarliestFirstThenInOrderOfCreation) {
    std::string order;
    // Created first but due last. Two frames reach 33.3 ms: the 10 ms timers are due on the first
    // frame, at 16.7 ms, and this one on the second.
    Timer::after(30, [&] { order += "c"; });
    Timer::after(10, [&] { order += "a"; });
    Timer::after(10, [&] { order += "b"; });
    testsupport::runFrames(2);
    EXPECT_EQ(order, "abc");
}

TEST_F(TimerTest, CancelledTimersNeverRunEvenFromAnEarlierCallbackOfTheSamePass) {
    int fired = 0;
    TimerId victim = 0;
    // The callback reads the victim's id by reference, because that id does not exist until the
    // next statement. Creating this timer first also makes it run first when both come due on the
    // same frame.
    Timer::after(10, [&] { Timer::cancel(victim); });
    victim = Timer::after(10, [&] { ++fired; });
    TimerId other = Timer::after(20, [&] { ++fired; });
    Timer::cancel(other);
    testsupport::runFrames(3);
    EXPECT_EQ(fired, 0);
}

TEST_F(TimerTest, ATimerAddedFromACallbackWaitsForTheNextPass) {
    std::vector<std::uint64_t> frames;
    Timer::after(0, [&] {
        frames.push_back(Runtime::frameCount());
        // This timer is already due when it is created. Running it in the same pass would let a
        // callback that re-arms itself with a zero delay hold up the frame for good.
        Timer::after(0, [&] { frames.push_back(Runtime::frameCount()); });
    });
    testsupport::runFrames(3);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], frames[0] + 1);
}

TEST_F(TimerTest, AThrowingTimerIsReportedAndTheOthersStillRun) {
    std::vector<std::string> messages;
    Runtime::setUnhandledErrorHandler([&](const std::string& m, const std::string& trace) {
        messages.push_back(m);
        EXPECT_FALSE(trace.empty());
    });
    bool after = false;
    Timer::after(0, [] { throw std::runtime_error("timer went wrong"); });
    Timer::after(0, [&] { after = true; });
    testsupport::runFrames(1);
    // The handler refers to the local vector, so it has to be replaced before the test returns.
    Runtime::setUnhandledErrorHandler({});
    EXPECT_EQ(messages, std::vector<std::string>{"timer went wrong"});
    EXPECT_TRUE(after);
}

class TweenTest : public TimerTest {
protected:
    // GoogleTest builds a new fixture object for each test, so values set on the node do not carry
    // over.
    std::shared_ptr<RectNode> node = RectNode::create(10, 10);
};

TEST_F(TweenTest, MovesLinearlyFromTheCurrentValuesAndCompletesOnce) {
    node->x = 10;
    node->alpha = 1;
    int completions = 0;
    float xAtCompletion = 0;
    TweenId id = Tween::to(node, TweenTarget{.x = 110, .alpha = 0}, 100, 0, Easing::Linear, [&] {
        ++completions;
        // Read inside the callback to show that the final value is written before completion is
        // announced.
        xAtCompletion = node->x;
    });
    EXPECT_TRUE(Tween::isRunning(id));
    testsupport::runFrames(3);  // 50 ms
    // Half of the 100 ms has passed: 10 + 0.5 * (110 - 10) = 60, and alpha has gone from 1 to 0.5.
    EXPECT_FLOAT_EQ(node->x, 60);
    EXPECT_FLOAT_EQ(node->alpha, 0.5f);
    EXPECT_FLOAT_EQ(node->y, 0) << "untargeted properties stay";
    testsupport::runFrames(3);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(xAtCompletion, 110);
    EXPECT_FALSE(Tween::isRunning(id));
    testsupport::runFrames(3);
    EXPECT_EQ(completions, 1);
}

struct EasingCase {
    Easing easing;
    float expectedAtQuarter, expectedAtThreeQuarters;
};

class TweenEasingTest : public TweenTest, public ::testing::WithParamInterface<EasingCase> {};

TEST_P(TweenEasingTest, FollowsTheEasingCurve) {
    node->rotation = 0;
    // 240 ms at 60 fps: the quarter and three-quarter points fall on frames 3.6 and 10.8,
    // so step to exact times with a 30 fps clock instead (one frame = 33.3 ms, 120 ms = 3.6...).
    Tween::to(node, TweenTarget{.rotation = 100}, 200, 0, GetParam().easing);
    Runtime::setFps(60);
    // 200 ms / 16.67 ms = 12 frames; 3 frames is 25 %, 9 frames 75 %.
    testsupport::runFrames(3);
    EXPECT_NEAR(node->rotation, GetParam().expectedAtQuarter, 1e-3);
    testsupport::runFrames(6);
    EXPECT_NEAR(node->rotation, GetParam().expectedAtThreeQuarters, 1e-3);
    testsupport::runFrames(3);
    EXPECT_FLOAT_EQ(node->rotation, 100);
}

INSTANTIATE_TEST_SUITE_P(Easings, TweenEasingTest,
                         ::testing::Values(EasingCase{Easing::Linear, 25, 75},
                                           EasingCase{Easing::InQuad, 6.25f, 56.25f},
                                           EasingCase{Easing::InOutQuad, 12.5f, 87.5f}));

TEST_F(TweenTest, StartValuesAreReadWhenTheDelayEnds) {
    node->xScale = 1;
    Tween::to(node, TweenTarget{.xScale = 3}, 100, 100);
    testsupport::runFrames(3);
    EXPECT_FLOAT_EQ(node->xScale, 1) << "untouched during the delay";
    node->xScale = 2;           // changed while waiting
    testsupport::runFrames(3);  // 100 ms: the delay ends, progress 0
    EXPECT_FLOAT_EQ(node->xScale, 2);
    testsupport::runFrames(3);  // 150 ms: half way from 2 to 3
    // Had the start value been read when the tween was created, this would be 2, half way from 1
    // to 3.
    EXPECT_FLOAT_EQ(node->xScale, 2.5f);
}

TEST_F(TweenTest, CancellingNeverCallsOnComplete) {
    int completions = 0;
    TweenId a = Tween::to(node, TweenTarget{.y = 50}, 100, 0, Easing::Linear, [&] { ++completions; });
    auto other = RectNode::create(1, 1);
    // Adds 10 where the node's own tweens add 1, so the total tells which callbacks ran.
    Tween::to(other, TweenTarget{.y = 50}, 50, 0, Easing::Linear, [&] { completions += 10; });
    Tween::to(node, TweenTarget{.x = 50}, 50, 0, Easing::Linear, [&] { ++completions; });
    testsupport::runFrames(1);
    Tween::cancel(a);
    // Takes the x tween, whose id was not kept. After one frame y has covered about a sixth of its
    // way and must stay there.
    Tween::cancelAll(node.get());
    testsupport::runFrames(10);
    EXPECT_EQ(completions, 10) << "only the other node's tween completed";
    EXPECT_LT(node->y, 50);
}

TEST_F(TweenTest, ATweenOnADestroyedNodeEndsSilently) {
    int completions = 0;
    TweenId id = Tween::to(node, TweenTarget{.x = 50}, 100, 0, Easing::Linear, [&] { ++completions; });
    testsupport::runFrames(1);
    // Drops the fixture's reference. If the tween kept the node alive, it would finish within the
    // next ten frames and count a completion.
    node.reset();
    testsupport::runFrames(10);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(Tween::isRunning(id));
}

TEST_F(TweenTest, AThrowingCompletionIsReported) {
    std::string message;
    Runtime::setUnhandledErrorHandler([&](const std::string& m, const std::string&) { message = m; });
    // With no duration and no delay the tween finishes on the first step. The target value is in
    // place although the callback throws.
    Tween::to(node, TweenTarget{.x = 5}, 0, 0, Easing::Linear,
              [] { throw std::runtime_error("done badly"); });
    testsupport::runFrames(1);
    Runtime::setUnhandledErrorHandler({});
    EXPECT_EQ(message, "done badly");
    EXPECT_FLOAT_EQ(node->x, 5);
}

}  // namespace
