#pragma once
// The one way the test fixtures build an application object. A part of the game goes through
// the same two steps as the whole game's start (the application object's own creation and
// post-initialisation orders), so no fixture keeps an order of its own that could drift from
// the game's; the whole game starts as a player's does, on its main menu.

#include <memory>
#include <optional>
#include <set>

#include "platform/core/Runtime.h"
#include "vantor/core/Vantor.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Puzzles.h"
#include "vantor/lib/Device.h"
#include "vantor/lib/input/Keyboard.h"
#include "vantor/lib/input/Mouse.h"

namespace testsupport {

using AppPart = vantor::Vantor::Part;

class TestApp {
public:
    // The device profile and the input services the managers read, then the named managers,
    // ticked by the real frame loop. `openFirstScene` false leaves the scene manager without a
    // scene until the test goes to one.
    static void start(const std::set<AppPart>& parts, bool openFirstScene = true) {
        stop();
        auto& app = vantor::Vantor::instance();
        app.Device = std::make_unique<vantor::Device>();
        app.Mouse = std::make_unique<vantor::Mouse>();
        app.Keyboard = std::make_unique<vantor::Keyboard>();
        app.createManagers(parts);
        app.postInitManagers(openFirstScene);
        tick() = platform::Runtime::addFrameListener([] { vantor::Vantor::instance().update(); });
        running() = true;
    }

    // The whole game as it starts (no splash): services, every manager, settings, music and the
    // main menu. `fps` as the command line's --fps would give it (nothing: the "fps" file).
    static void startWholeGame(std::optional<int> fps = 60) {
        stop();
        vantor::Vantor::resetInstance();
        vantor::Vantor::configure(fps);
        vantor::Vantor::instance().postInit();
        running() = true;
    }

    // The game's tear-down, then what it leaves to the process's exit (the captions' timers and
    // the puzzles' listeners), and the application object goes. Nothing when not running.
    static void stop() {
        if (!running()) return;
        running() = false;
        if (tick()) platform::Runtime::removeFrameListener(tick());
        tick() = 0;
        auto& app = vantor::Vantor::instance();
        app.destroy();
        if (app.Captions) app.Captions->destroy();
        if (app.Puzzles) app.Puzzles->destroy();
        vantor::Vantor::resetInstance();
    }

    [[nodiscard]] static bool isRunning() { return running(); }

private:
    static platform::FrameListenerId& tick() {
        static platform::FrameListenerId id = 0;
        return id;
    }
    static bool& running() {
        static bool value = false;
        return value;
    }
};

}  // namespace testsupport
