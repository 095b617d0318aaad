#pragma once
// A scene of the game's own content on the build's resource tree, with the managers a scene's
// script talks to (input, puzzles, scenes, audio on the dummy driver, captions, inventory,
// flags), ticked by the real frame loop and driven through the real input path. For what a
// walkthrough script cannot check: sounds and their times, alphas over time, names.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/display/Node.h"
#include "platform/input/Input.h"

namespace vantor {
class AudioManager;
class Flags;
class Inventory;
class Scene;
class SceneManager;
}  // namespace vantor

namespace contenttest {

class ContentWorld : public ::testing::Test {
protected:
    // The scene to enter at set-up (nothing: stay without a scene), and the resource file
    // whose absence skips the test.
    [[nodiscard]] virtual std::optional<std::string> startScene() const = 0;
    [[nodiscard]] virtual std::string requiredFile() const;

    void SetUp() override;
    void TearDown() override;
    // Around the managers' lifetime: after the skip check and before they are made, and after
    // they are gone.
    virtual void beforeStart() {}
    virtual void afterStop() {}

    static platform::MouseEvent pointer(float x, float y, bool down);
    static void frames(int n);
    static void seconds(double s);

    static vantor::SceneManager& manager();
    static vantor::Scene& scene();
    static vantor::Flags& flags();
    static vantor::Inventory& inventory();
    static vantor::AudioManager& audio();

    // The pointer rests on the element's centre for a frame, then presses; release lets go.
    static platform::Point centreOf(const std::string& id);
    static void press(const std::string& id);
    static void release(const std::string& id);

    // From `forget` on, `played` tells whether the sound has been played since.
    static void forget(const std::string& soundId);
    [[nodiscard]] static bool played(const std::string& soundId);

    [[nodiscard]] static std::string nameOf(const std::string& id);
    [[nodiscard]] static float alphaOf(const std::string& id);

    // Messages of the "unhandledError" events of the test; any fails it at tear-down.
    std::vector<std::string> errors;

private:
    bool _started = false;
};

// The whole application started as the game starts it, on a new game, for tests that drive it
// with automation commands and then look inside.
class WholeGame : public ::testing::Test {
protected:
    // The resource file whose absence skips the test.
    [[nodiscard]] virtual std::string requiredFile() const = 0;

    void SetUp() override;
    void TearDown() override;

    // Plays automation commands in the running game; a failed check fails the test.
    static void play(const std::string& script);
    static vantor::Scene& scene();

private:
    bool _drawing = true;
    bool _started = false;
};

}  // namespace contenttest
