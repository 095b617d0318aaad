// Keyboard and controller play: the geometry of moving focus, and the whole game driven by
// keys and by a controller plugged in through SDL (the driver's "pad" is a virtual
// controller), on the menu layer where every screen is the real one.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vantor/aids/KeyboardPlay.h"
#include "vantor/core/Vantor.h"
#include "vantor/frontend/MenuWorld.h"
#include "vantor/frontend/Screen.h"
#include "vantor/frontend/widgets/Slider.h"
#include "vantor/game/Settings.h"

using vantor::KeyboardPlay;
using Direction = vantor::KeyboardPlay::Direction;
using platform::Point;

namespace {

// --- Geometry ---

TEST(KeyboardPlayOrder, RowsFromTheTopEachLeftToRight) {
    // Two rows whose points sit a little up and down within the row, and a third far below.
    const std::vector<Point> points{{50, 4}, {-80, 0}, {0, -6}, {10, 40}, {-10, 45}, {0, 200}};
    EXPECT_EQ(KeyboardPlay::readingOrder(points), (std::vector<std::size_t>{1, 2, 0, 4, 3, 5}));
    EXPECT_TRUE(KeyboardPlay::readingOrder({}).empty());
}

struct Move {
    const char* name;
    Direction direction;
    Point from;
    std::optional<std::size_t> expected;
};

void PrintTo(const Move& move, std::ostream* out) {
    *out << move.name;
}

class KeyboardPlayMove : public ::testing::TestWithParam<Move> {};

// A cross of targets round the origin, one far out to the right, and one up and to the right.
const std::vector<Point> kCross{{0, -50}, {0, 50}, {-50, 0}, {50, 0}, {200, 5}, {40, -45}};

TEST_P(KeyboardPlayMove, GoesToTheNearestAhead) {
    EXPECT_EQ(KeyboardPlay::nearestIn(GetParam().direction, GetParam().from, kCross), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardPlay, KeyboardPlayMove,
    ::testing::Values(Move{"up", Direction::Up, {0, 0}, 0}, Move{"down", Direction::Down, {0, 0}, 1},
                      Move{"left", Direction::Left, {0, 0}, 2}, Move{"right", Direction::Right, {0, 0}, 3},
                      // Sideways distance weighs more: from the left target, right goes to the
                      // one in line, not to the nearer ones up and down the diagonals.
                      Move{"in line beats nearer aside", Direction::Right, {-50, 0}, 3},
                      // From the right target the far one is the only one ahead.
                      Move{"far ahead", Direction::Right, {50, 0}, 4},
                      // Nothing ahead: focus stays.
                      Move{"nothing ahead", Direction::Right, {200, 5}, std::nullopt},
                      // The target itself is never ahead of itself.
                      Move{"not itself", Direction::Down, {0, 50}, std::nullopt}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// --- Menus and the controller, in the running game ---

class KeyboardPlayMenu : public menutest::MenuWorld {};

TEST_F(KeyboardPlayMenu, OffByDefaultKeysAndControllerChangeNothing) {
    start();
    play(R"(
        expect screen mainMenu
        key down
        key pagedown
        key enter
        pad dpdown
        pad a
        expect focus none
        expect screen mainMenu
        expect popup none
        # Start is not the menu key unless the option is on.
        pad start
        expect frontend open
    )");
}

TEST_F(KeyboardPlayMenu, MenuScreensAreDrivenByKeys) {
    start();
    play(R"(
        setting access-keyboardPlay true
        key pagedown
        expect focus play
        key down
        expect focus options
        key pageup
        expect focus play
        key pageup
        expect focus bluesky
        key pagedown
        expect focus play
        key down
        key enter
        expect screen options
        expect focus none
        key pagedown
        expect focus defaultSettings
        # Straight down from the top right corner is the first row's check box.
        key down
        expect focus master-check
        key left
        expect focus master-slider
        key pagedown
        expect focus master-check
    )");
    auto& settings = *vantor::Vantor::instance().Settings;
    const bool mutedBefore = settings.get("master-muted").value_or(false).get<bool>();
    play("key enter\nexpect focus master-check");
    EXPECT_EQ(settings.get("master-muted"), vantor::Json(!mutedBefore));

    // Sideways on a slider moves it instead of the focus.
    play("key pageup\nexpect focus master-slider");
    auto* slider = dynamic_cast<vantor::Slider*>(front().getWidget("master-slider"));
    ASSERT_NE(slider, nullptr);
    const double before = slider->getValue();
    play("key right\nkey right\nexpect focus master-slider");
    EXPECT_NEAR(slider->getValue(), std::min(1.0, before + 2 * KeyboardPlay::kSliderStep), 1e-9);
    EXPECT_NEAR(settings.get("volume-master").value_or(0).get<double>(), slider->getValue(), 1e-9);
    play("key left\nexpect focus master-slider");
    EXPECT_NEAR(slider->getValue(), std::min(1.0, before + KeyboardPlay::kSliderStep), 1e-9);

    // Backspace is the page's Back button.
    play(R"(
        key deleteback
        expect screen mainMenu
    )");
}

TEST_F(KeyboardPlayMenu, ControllerGoesBackThroughPopupsAndPagesAndStartToggles) {
    start();
    play(R"(
        setting access-keyboardPlay true
        pad rightshoulder
        expect focus play
        pad dpdown
        expect focus options
        pad a
        expect screen options
        widget resetGame
        expect popup confirmReset
        pad rightshoulder
        expect focus cancel
        pad dpright
        expect focus ok
        # B is the popup's Cancel, never its OK.
        pad b
        expect popup none
        expect screen options
        pad b
        expect screen mainMenu
        pad start
        expect frontend closed
        pad start
        expect frontend open
        expect screen mainMenu
    )");
}

TEST_F(KeyboardPlayMenu, TheAccessScreenTurnsBothAidsOnAndOff) {
    start();
    play(R"(
        widget options
        widget access
        expect setting access-keyboardPlay false
        expect setting access-readAloud false
        widget keyboardPlay-check
        expect setting access-keyboardPlay true
        widget readAloud-check
        expect setting access-readAloud true
        # Now the keys find their way round the screen they were turned on in.
        key pagedown
        expect focus reveal-check
        key deleteback
        expect screen options
        key pagedown
        expect focus defaultSettings
        key enter
        expect setting access-keyboardPlay false
        expect setting access-readAloud false
        key pagedown
        expect focus none
    )");
}

TEST_F(KeyboardPlayMenu, BackspaceInATextFieldDeletesAndStays) {
    start();
    play(R"(
        setting access-keyboardPlay true
        widget options
        widget import
        expect popup importSave
        key deleteback
        expect popup importSave
        pad b
        expect popup none
        expect screen options
    )");
}

TEST_F(KeyboardPlayMenu, TheMouseTakesThePointerBack) {
    start();
    play(R"(
        setting access-keyboardPlay true
        key pagedown
        expect focus play
        move 100 100
        frames 2
        expect focus none
    )");
}

}  // namespace
