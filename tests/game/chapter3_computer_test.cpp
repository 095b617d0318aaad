// Chapter 3's letter computer on the build's resource tree, through the real input
// path and the real audio manager (dummy driver): the sounds a walkthrough script cannot hear.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/ContentWorld.h"
#include "vantor/core/managers/SceneManager.h"

namespace {

class ComputerSoundTest : public contenttest::ContentWorld {
protected:
    [[nodiscard]] std::optional<std::string> startScene() const override {
        return "chapter3/seatingArea/computer";
    }
    [[nodiscard]] std::string requiredFile() const override {
        return "game/scenes/chapter3/seatingArea/computer/scene.json";
    }

    static void swapLetters(const std::string& a, const std::string& b) {
        press(a);
        release(a);
        press(b);
        release(b);
    }
};

TEST_F(ComputerSoundTest, AWordSoundsRightOnceAndAnythingElseSoundsWrong) {
    forget("beep");
    press("e");
    EXPECT_TRUE(played("beep"));
    release("e");
    forget("chapter3-computerCorrect");
    forget("chapter3-computerWrong");
    press("n");
    release("n");
    EXPECT_TRUE(played("chapter3-computerCorrect"));
    EXPECT_FALSE(played("chapter3-computerWrong"));
    seconds(0.6);

    // NET formed again by swapping a letter with itself: made already, so silent.
    forget("chapter3-computerCorrect");
    swapLetters("t", "t");
    EXPECT_FALSE(played("chapter3-computerCorrect"));
    EXPECT_FALSE(played("chapter3-computerWrong"));
    seconds(0.6);

    // NET with E and T swapped reads NTE.
    swapLetters("e", "t");
    EXPECT_TRUE(played("chapter3-computerWrong"));
    EXPECT_FALSE(played("chapter3-computerCorrect"));
}

}  // namespace
