#pragma once
// A small running game for scene tests: the headless runtime, a resource directory holding the
// fixture scenes of tests/vantor/fixtures (with generated images and the default font), and an
// application object with the managers the scenes use, ticked by the real frame loop. Input
// goes through the platform's injection, so it takes the same road as a player's clicks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"

namespace scenetest {

// Writes a solid-colour 24-bit BMP of w by h pixels.
void writeBmp(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b);

// A mouse event at a point in centred coordinates, for tests that inject their own.
[[nodiscard]] platform::MouseEvent pointerEvent(float x, float y, bool primary);

// The resource directory with the fixtures, made once per process.
const std::string& fixtureResources();

class SceneWorld : public ::testing::Test {
protected:
    // The resource directory the test runs on: the fixtures unless a test says otherwise.
    [[nodiscard]] virtual std::string resources() const { return fixtureResources(); }
    void SetUp() override;
    void TearDown() override;

    // Builds the managers of the application object; `withScenes` false leaves SceneManager out,
    // `withItems` adds Captions and Inventory (with its bar).
    void startGame(bool withScenes = true, bool withItems = false);
    void stopGame();

    static void frames(int n);
    // Pointer actions in centred coordinates, each delivered by one real frame.
    static void moveTo(float x, float y);
    static void press(float x, float y);
    static void release(float x, float y);
    // Move, press, release: three frames.
    static void click(float x, float y);
    // Key down for two frames, then up for one.
    static void key(const std::string& name);

    // Every event with this name from now on.
    void record(const std::string& name);
    [[nodiscard]] std::vector<vantor::Event> recorded(const std::string& name,
                                                      const std::string& phase = {}) const;

    // Captures "unhandledError" events (and the platform's unhandled errors) so they fail
    // nothing by themselves; tests look at them.
    std::vector<vantor::Event> errors;
    std::vector<std::string> platformErrors;

private:
    std::vector<vantor::Event> _events;
    std::string _previousResources;
};

}  // namespace scenetest
