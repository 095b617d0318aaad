// Game controllers through SDL's own virtual joystick driver: plugged in, mapped and read the
// way a real controller is, so these cases exercise the hot-plug and button handling the game
// relies on, not a shortcut around it.

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/InputSdl.h"
#include "support/Headless.h"

using platform::GamepadEvent;
using platform::Input;

namespace {

// Records controller events as text such as "a down", in order of arrival, so a case can compare a
// whole sequence at once. Events come in while frames run, which is why frames follow the changes
// to the virtual device.
class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureRuntime();
        // Removes a device an earlier case may have left, and lets its removal be handled before
        // the listener is added, so that no stray event gets into the list.
        Input::detachVirtualGamepad();
        testsupport::runFrames(2);
        _listener = Input::addGamepadListener([this](const GamepadEvent& e) {
            events.push_back(e.button + (e.down ? " down" : " up"));
        });
    }
    void TearDown() override {
        // The listener holds this fixture's address, so it goes first; unplugging can still send a
        // button release.
        Input::removeListener(_listener);
        Input::detachVirtualGamepad();
        testsupport::runFrames(2);
    }

    void plugIn() {
        ASSERT_TRUE(Input::attachVirtualGamepad()) << SDL_GetError();
        testsupport::runFrames(2);  // the "added" event opens it
    }

    std::vector<std::string> events;

private:
    platform::InputListenerId _listener = 0;
};

// Counts are compared with the number at the start, as a real controller may be connected to the
// machine.
TEST_F(GamepadTest, PluggedInControllerIsOpenedAndClosedAgainWhenItGoes) {
    const int before = Input::gamepadCount();
    plugIn();
    EXPECT_EQ(Input::gamepadCount(), before + 1);
    Input::detachVirtualGamepad();
    testsupport::runFrames(2);
    EXPECT_EQ(Input::gamepadCount(), before);
}

// A frame runs after each press and each release, so both are seen as separate changes and keep
// their order.
TEST_F(GamepadTest, ButtonsArriveByTheirControllerNames) {
    plugIn();
    for (const char* button : {"a", "b", "start", "dpup", "dpdown", "dpleft", "dpright", "leftshoulder"}) {
        ASSERT_TRUE(Input::setVirtualGamepadButton(button, true)) << button;
        testsupport::runFrames(1);
        ASSERT_TRUE(Input::setVirtualGamepadButton(button, false)) << button;
        testsupport::runFrames(1);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"a down", "a up", "b down", "b up", "start down", "start up",
                                                "dpup down", "dpup up", "dpdown down", "dpdown up",
                                                "dpleft down", "dpleft up", "dpright down", "dpright up",
                                                "leftshoulder down", "leftshoulder up"}));
    EXPECT_FALSE(Input::setVirtualGamepadButton("no-such-button", true));
}

// No release is sent here: the "a up" has to come from the unplugging itself, or a game would go
// on seeing the button as held.
TEST_F(GamepadTest, UnpluggingWhileAButtonIsHeldLetsItGo) {
    plugIn();
    ASSERT_TRUE(Input::setVirtualGamepadButton("a", true));
    testsupport::runFrames(1);
    Input::detachVirtualGamepad();
    testsupport::runFrames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"a down", "a up"}));
}

TEST_F(GamepadTest, LeftStickPastHalfWayIsTheDpadWithoutChatter) {
    plugIn();
    SDL_Joystick* stick = nullptr;
    // Skips real joysticks. SDL_JoystickFromInstanceID finds only joysticks that are already open,
    // so this depends on plugIn() having run the frames that open the device.
    for (int i = 0; i < SDL_NumJoysticks() && !stick; ++i)
        if (SDL_JoystickIsVirtual(i)) stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
    ASSERT_NE(stick, nullptr);
    // One frame for each value, so no position is overwritten before it has been read. Sint16 runs
    // from -32768 to 32767, which makes 20000 about 61 percent of full travel.
    auto push = [&](Sint16 value) {
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, value);
        testsupport::runFrames(1);
    };
    push(8000);    // a third of the way: nothing
    push(20000);   // past half way: right
    push(12000);   // back under half, above a third: still held
    push(0);       // let go
    push(-30000);  // left
    push(0);
    // Six positions give only four events: staying on one side adds nothing, and each direction is
    // pressed and released once.
    EXPECT_EQ(events, (std::vector<std::string>{"dpright down", "dpright up", "dpleft down", "dpleft up"}));
}

// Injecting only queues the event. The list is still empty until pump() runs, and no frame or
// device is needed for it.
TEST_F(GamepadTest, InjectedEventsAreDeliveredAtThePump) {
    Input::injectGamepad({"start", true});
    EXPECT_TRUE(events.empty());
    Input::pump();
    EXPECT_EQ(events, std::vector<std::string>{"start down"});
}

}  // namespace
