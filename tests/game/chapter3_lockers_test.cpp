// Chapter 3's lockers on the build's resource tree, through the real input
// path and the real audio manager (dummy driver): the sounds a walkthrough script cannot hear.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/ContentWorld.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Flags.h"

namespace {

class LockersSoundTest : public contenttest::ContentWorld {
protected:
    [[nodiscard]] std::optional<std::string> startScene() const override { return "chapter3/lockers"; }
    [[nodiscard]] std::string requiredFile() const override { return "game/scenes/chapter3/lockers/scene.json"; }

    static void tap(const std::string& id) {
        press(id);
        release(id);
    }
};

TEST_F(LockersSoundTest, EachLockerShutsWithASoundAndAWrongOneSwingsThemOpen) {
    for (const std::string locker : {"locker10", "locker14"}) {
        forget("chapter2-lockerClose");
        forget("chapter2-lockerOpen");
        tap(locker);
        EXPECT_TRUE(played("chapter2-lockerClose")) << locker;
        seconds(0.6);
        EXPECT_FALSE(played("chapter2-lockerOpen")) << locker;
    }
    forget("chapter2-lockerOpen");
    tap("locker8");
    seconds(0.6);
    EXPECT_TRUE(played("chapter2-lockerOpen"));
    EXPECT_TRUE(flags().hasFlagBeenSet("chapters-lockerNudgeSeen"));
}

}  // namespace
