// Chapter 3's drum boxes on the build's resource tree, through the real input path and the
// real audio manager (dummy driver): what a walkthrough script cannot see or hear, the picture
// each drum shows, the turning sound, and the hatch's sound and the way back once both are set.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/ContentWorld.h"
#include "platform/display/Node.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Flags.h"
#include "vantor/game/content/Scene.h"

namespace {

// Scene names and picture paths are both built from this prefix. The flag names further down leave
// out the corridor part, so they are spelled out in full.
const std::string kRoom = "chapter3/corridor/changingRoom";

class DrumsTest : public contenttest::ContentWorld {
protected:
    [[nodiscard]] std::optional<std::string> startScene() const override { return kRoom; }
    [[nodiscard]] std::string requiredFile() const override {
        return "game/scenes/" + kRoom + "/leftPuzzle/scene.json";
    }

    // Takes "left" or "right" and runs two frames after the switch, before a caller reads or
    // presses anything in the box.
    static void enter(const std::string& side) {
        manager().goToScene(kRoom + "/" + side + "Puzzle", true);
        frames(2);
    }
    // A missing object or one without a visual gives an empty string, so the comparison in the
    // test fails instead of following a null pointer.
    static std::string picture(const std::string& row) {
        auto* object = scene().getObject(row);
        if (object == nullptr || !object->getVisual()) return "";
        return object->getVisual()->fill.imagePath;
    }
    static void tap(const std::string& id) {
        press(id);
        release(id);
    }
};

TEST_F(DrumsTest, EveryDrumShowsThePictureOfItsValueAndClicksWhenTurned) {
    for (const std::string side : {"left", "right"}) {
        enter(side);
        const std::string folder = "game/scenes/" + kRoom + "/" + side + "Puzzle/";
        for (int row = 1; row <= 3; ++row) {
            const std::string id = "row" + std::to_string(row);
            EXPECT_EQ(picture(id), folder + id + "/1.jpg");
            // The drum already shows 1, so counting starts at 2. Turn 9 gives 8 % 9 + 1 = 9, and
            // turn 10 gives 9 % 9 + 1 = 1, which covers the wrap.
            for (int turn = 2; turn <= 10; ++turn) {
                const int value = (turn - 1) % 9 + 1;
                // Forgotten before each tap, so an earlier click cannot satisfy the check for this
                // one.
                forget("metalClink");
                tap(id);
                EXPECT_TRUE(played("metalClink")) << side << " " << id << " to " << value;
                const std::string file = folder + id + "/" + std::to_string(value) + ".jpg";
                EXPECT_EQ(picture(id), file);
                // Matching the path alone would still pass if the picture were absent from the
                // resources.
                EXPECT_TRUE(platform::Storage::isFile(file, platform::Directory::Resource)) << file;
            }
        }
    }
}

TEST_F(DrumsTest, SettingTheSecondBoxSoundsTheHatchAndClosesTheBox) {
    auto& f = flags();
    // The left box gets 3, 8, 5, already its solution. The right one gets 6, 2, 8, a single turn
    // short: the tap on row3 brings 8 to 9.
    for (int row = 1; row <= 3; ++row) f.set("chapter3-changingRoom-leftPuzzle-row" + std::to_string(row), row == 1 ? 3 : row == 2 ? 8 : 5);
    f.set("chapter3-changingRoom-rightPuzzle-row1", 6);
    f.set("chapter3-changingRoom-rightPuzzle-row2", 2);
    f.set("chapter3-changingRoom-rightPuzzle-row3", 8);
    // The left box is visited first because the right one, on closing, is expected to lead back to
    // it.
    enter("left");
    enter("right");
    forget("chapter3-keyHatchOpen");
    tap("row3");
    EXPECT_EQ(f.get("chapter3-changingRoom-hatchUnlocked"), true);
    // The flag is set at once, but the sound falls between 0.4 and 0.6 seconds after the tap, and
    // the box closes between 0.6 and 1.2.
    seconds(0.4);
    EXPECT_FALSE(played("chapter3-keyHatchOpen"));
    seconds(0.2);
    EXPECT_TRUE(played("chapter3-keyHatchOpen"));
    EXPECT_EQ(manager().getCurrentSceneName(), kRoom + "/rightPuzzle");
    seconds(0.6);
    EXPECT_EQ(manager().getCurrentSceneName(), kRoom + "/leftPuzzle");
    // Solved, a drum no longer turns or clicks.
    forget("metalClink");
    // This acts on the left box, now current again; a drum that still turned would go from 3 to 4.
    tap("row1");
    EXPECT_FALSE(played("metalClink"));
    EXPECT_EQ(f.get("chapter3-changingRoom-leftPuzzle-row1"), 3);
}

}  // namespace
