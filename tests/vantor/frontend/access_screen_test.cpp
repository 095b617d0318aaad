// The access screen behind the options screen, and the menu's aid buttons it turns on: every aid
// starts off, looking at the screen stores nothing, and the defaults turn them off again.

#include <gtest/gtest.h>

#include <string>

#include "vantor/core/Vantor.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/MenuWorld.h"
#include "vantor/frontend/Screen.h"
#include "vantor/frontend/widgets/CheckBox.h"
#include "vantor/frontend/widgets/Selector.h"
#include "vantor/frontend/widgets/Slider.h"
#include "vantor/game/Access.h"
#include "vantor/game/Settings.h"

namespace {

using vantor::Access;
using vantor::Vantor;

// Starts the game for each test on the default desktop profile and a fresh save, so no aid chosen
// by one test reaches the next. Stopping it is left to the base class.
class AccessScreenTest : public menutest::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        start();
    }
    // A widget that does not exist and one that is hidden both count as not shown.
    static bool shown(const std::string& id) {
        vantor::Widget* w = front().getWidget(id);
        return w && w->isVisible();
    }
    static vantor::Settings& settings() { return *Vantor::instance().Settings; }
};

TEST_F(AccessScreenTest, EveryAidStartsOffAndLookingStoresNothing) {
    EXPECT_FALSE(shown("hints"));
    EXPECT_FALSE(shown("captionLog"));
    play("widget options\nwidget access\nexpect screen access");
    for (const char* box : {"reveal-check", "hints-check", "captionLog-check", "reducedFlashes-check"}) {
        // The cast gives null when the id is missing or names another kind of widget, and the
        // assertion then stops the test before it is used.
        auto* check = dynamic_cast<vantor::CheckBox*>(front().getWidget(box));
        ASSERT_NE(check, nullptr) << box;
        EXPECT_FALSE(check->isChecked()) << box;
    }
    auto* size = dynamic_cast<vantor::Selector*>(front().getWidget("captionSize-selector"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->getText(), "Normal");
    auto* backing = dynamic_cast<vantor::Slider*>(front().getWidget("captionBackground-slider"));
    ASSERT_NE(backing, nullptr);
    EXPECT_DOUBLE_EQ(backing->getValue(), Access::kCaptionBackgroundDefault);
    // The widgets above display defaults, yet no key may have been stored just by opening the
    // screen.
    for (const char* key : {Access::kReveal, Access::kHints, Access::kCaptionLog, Access::kCaptionSize,
                            Access::kCaptionBackground, Access::kReducedFlashes})
        EXPECT_FALSE(settings().hasSettingBeenSet(key)) << key;
}

TEST_F(AccessScreenTest, TheMenuShowsTheAidsTurnedOnAndTheDefaultsTurnThemOff) {
    // The first "back" leads from the access screen to the options, the second to the main menu.
    play("widget options\nwidget access\nwidget hints-check\nwidget captionBackground-slider 0.2\n"
         "widget back\nwidget back\nexpect screen mainMenu");
    EXPECT_TRUE(shown("hints"));
    EXPECT_FALSE(shown("captionLog"));
    // The slider need not land exactly on 0.2; anything within 0.03 of it passes.
    EXPECT_NEAR(Access::captionBackground(), 0.2, 0.03);
    play("widget hints\nexpect popup hints\nwidget close\nexpect popup none");
    // The defaults are chosen on the options screen, and must reach the aids set on the access
    // screen behind it.
    play("widget options\nwidget defaultSettings\nwidget back\nexpect screen mainMenu");
    EXPECT_FALSE(shown("hints"));
    EXPECT_FALSE(Access::hints());
    EXPECT_FLOAT_EQ(Access::captionBackground(), Access::kCaptionBackgroundDefault);
    // And the access screen shows them off again.
    play("widget options\nwidget access");
    // Casting to a reference throws if the widget is of another kind, so no null check follows.
    EXPECT_FALSE(dynamic_cast<vantor::CheckBox&>(*front().getWidget("hints-check")).isChecked());
}

}  // namespace
