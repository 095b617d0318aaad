// The game's own sample scenes, played through the real input path on the build's resource
// tree: links, the keypad puzzle, picking up the key, back, reload and screenshot keys.
// Screenshots of each step go to the documents directory, and also to the folder named by
// $LIDOMERE_TEST_SCREENSHOTS when it is set, for a person to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/input/Input.h"
#include "platform/storage/Storage.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Puzzles.h"
#include "vantor/scenes/SceneWorld.h"
#include "vantor/ui/Cursor.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFadeFrames = 16;

class SampleScenesTest : public scenetest::SceneWorld {
protected:
    [[nodiscard]] std::string resources() const override {
        const char* dir = std::getenv("LIDOMERE_RESOURCES");
        return dir ? dir : scenetest::fixtureResources();
    }
    void SetUp() override {
        SceneWorld::SetUp();
        // The start-up content area of a 16:9 screen, shown at 854 by 480 pixels.
        platform::Window::setSize(854, 480);
        auto area = vantor::Vantor::contentAreaFor(1280, 720);
        platform::Window::setContentSize(area.contentWidth, area.contentHeight);
        vantor::Vantor::snapshotWidth = platform::Window::visibleContentWidth();
        vantor::Vantor::snapshotHeight = platform::Window::visibleContentHeight();
        if (!platform::Storage::isFile("game/scenes/sample/hall/scene.json", platform::Directory::Resource))
            GTEST_SKIP() << "no sample scenes in " << resources();
        startGame();
        manager().import(std::nullopt);
        // The game opens on its intro; the sample scenes are reached directly.
        manager().goToScene("sample/hall", true, true);
        frames(1);
    }
    static vantor::SceneManager& manager() { return *vantor::Vantor::instance().SceneManager; }
    static std::string current() { return manager().getCurrentSceneName().value_or("<none>"); }
    static bool shown(const std::string& id) {
        auto* o = manager().getCurrentScene()->getObject(id);
        return o && o->isVisible().value_or(false);
    }
    static void shot(const std::string& name) {
        frames(1);
        ASSERT_TRUE(platform::Capture::saveScreen(name + ".png", platform::Directory::Documents));
        if (const char* keep = std::getenv("LIDOMERE_TEST_SCREENSHOTS")) {
            fs::create_directories(keep);
            auto from = platform::Storage::pathFor(name + ".png", platform::Directory::Documents);
            fs::copy_file(*from, fs::path(keep) / (name + ".png"), fs::copy_options::overwrite_existing);
        }
    }
};

TEST_F(SampleScenesTest, ClickThroughTheSampleScenes) {
    ASSERT_EQ(current(), "sample/hall");
    moveTo(0, -30);
    EXPECT_EQ(vantor::Cursor::of(manager())->getState(), "highlight") << "over the notice";
    shot("1-hall");
    moveTo(0, 100);
    EXPECT_EQ(vantor::Cursor::of(manager())->getState(), "default");

    // Into the locker room: the door opens under the finger, then the scenes cross-fade.
    moveTo(-150, -10);
    press(-150, -10);
    EXPECT_TRUE(shown("lockersDoorOpen"));
    release(-150, -10);
    frames(6);
    shot("2-crossfade");
    frames(kFadeFrames);
    ASSERT_EQ(current(), "sample/lockers");
    EXPECT_TRUE(shown("lockerClosed"));
    EXPECT_FALSE(shown("lockerOpen")) << "the puzzle's unsolved visibility";
    EXPECT_FALSE(shown("poolKey"));

    // A wrong code is wiped; the right one opens the locker.
    for (float x : {146.0f, 146.0f, 146.0f}) click(x, -10);
    frames(40);
    EXPECT_FALSE(vantor::Vantor::instance().Flags->get("sample-lockerCode").has_value());
    for (float x : {194.0f, 146.0f, 170.0f}) click(x, -10);
    EXPECT_TRUE(vantor::Vantor::instance().Puzzles->isPuzzleSolved("sampleLocker"));
    EXPECT_TRUE(shown("lockerOpen"));
    EXPECT_TRUE(shown("poolKey"));
    EXPECT_FALSE(shown("lockerClosed"));
    frames(10);
    shot("3-locker-open");
    click(60, -4);
    EXPECT_FALSE(shown("poolKey")) << "picked up";

    // Back to the hall with Backspace, then through the other door.
    key("deleteback");
    frames(kFadeFrames);
    ASSERT_EQ(current(), "sample/hall");
    click(150, -10);
    frames(kFadeFrames);
    ASSERT_EQ(current(), "sample/pool");
    EXPECT_TRUE(shown("gate"));
    EXPECT_FALSE(shown("gateOpen"));
    shot("4-pool");

    const auto documentsBefore = platform::Storage::list("", platform::Directory::Documents).size();
    key("s");
    EXPECT_EQ(platform::Storage::list("", platform::Directory::Documents).size(), documentsBefore + 1);
    key("r");
    EXPECT_EQ(current(), "sample/pool");
    platform::Input::injectMouse({0, 0, 0, 0, false, true, false});
    frames(1);
    platform::Input::injectMouse({0, 0, 0, 0, false, false, false});
    frames(kFadeFrames + 1);
    EXPECT_EQ(current(), "sample/hall") << "the secondary button goes back";
    EXPECT_TRUE(manager().sceneHistory().empty());
}

}  // namespace
