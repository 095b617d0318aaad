// Each widget type's rules for highlight, press, hold and release, and what it draws for its
// state: the buttons' click and id-only callbacks, check boxes that change on release only,
// selectors that wrap, sliders' bars and pointer mapping, text boxes that keep what they accept.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/MenuWorld.h"
#include "vantor/frontend/Screen.h"
#include "vantor/frontend/widgets/Button.h"
#include "vantor/frontend/widgets/CheckBox.h"
#include "vantor/frontend/widgets/Selector.h"
#include "vantor/frontend/widgets/Slider.h"
#include "vantor/frontend/widgets/TextBox.h"
#include "platform/native/SystemClipboard.h"
#include "vantor/lib/Clipboard.h"

namespace {

using vantor::Json;
using vantor::Vantor;
using vantor::WidgetAt;
using vantor::WidgetParams;

constexpr const char* kClick = "hud-pressButton";

// Tests build widgets on one Screen through make(), which wires each widget's callbacks to
// `calls`. Because `calls` is a list of strings in the order they came, one comparison checks
// which callbacks ran, in what order and with what arguments.
class WidgetTest : public menutest::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        start();
        screen = std::make_unique<vantor::Screen>("test");
    }
    void TearDown() override {
        // The screen goes before the world it was built in. The null check covers a SetUp that
        // stopped before the screen was made, since TearDown still runs then.
        if (screen) screen->destroy();
        screen.reset();
        MenuWorld::TearDown();
    }

    // Callbacks that write down what they were called with.
    WidgetParams recording(Json values) {
        WidgetParams p;
        p.values = std::move(values);
        // The inner lambda keeps `what` as a bare pointer. That works because the callers below
        // pass string literals, which outlive the widgets; a temporary string's c_str() would
        // dangle.
        auto note = [this](const char* what) {
            return [this, what](const std::string& id, WidgetAt at) {
                calls.push_back(std::string(what) + " " + id + (at ? " at" : " without coordinates"));
            };
        };
        p.onPress = note("press");
        p.onHold = note("hold");
        p.onRelease = note("release");
        p.onStateChange = [this](const std::string& id, bool checked) {
            calls.push_back("state " + id + (checked ? " checked" : " unchecked"));
        };
        p.onSelectionChange = [this](const std::string& id, const Json& entry) {
            calls.push_back("selection " + id + " " + entry.dump());
        };
        p.onValueChange = [this](const std::string& id, double value) {
            calls.push_back("value " + id + " " + std::to_string(value));
        };
        return p;
    }
    template <class T>
    T& make(const std::string& type, Json values) {
        screen->createWidget(type, recording(std::move(values)));
        // The new widget is taken from the end of the screen's list. The cast checks that the type
        // name really made a T, so a wrong pairing stops the test here instead of failing later in
        // an odd way. The screen keeps the widget, so the reference must not be used after the
        // screen is destroyed.
        auto* w = dynamic_cast<T*>(screen->widgets().back().get());
        if (!w) throw std::runtime_error("no " + type);
        return *w;
    }

    // Stops a click that is still sounding, so that a later clicked() speaks for the steps after
    // this call.
    static void silence() {
        auto& audio = *Vantor::instance().AudioManager;
        if (const auto* entry = audio.getSound(kClick); entry && entry->channel) audio.stopSound(*entry->channel);
    }
    // Tells whether the click's channel is still active, not how often it was played. A click from
    // an earlier step would also count, so call silence() before the step under test.
    static bool clicked() {
        auto& audio = *Vantor::instance().AudioManager;
        const auto* entry = audio.getSound(kClick);
        return entry && entry->channel && audio.isChannelActive(*entry->channel);
    }

    std::unique_ptr<vantor::Screen> screen;
    std::vector<std::string> calls;
};

TEST_F(WidgetTest, AButtonHighlightsInYellowAndItsCallbacksGetTheIdAloneWithAClickOnRelease) {
    auto& button = make<vantor::Button>("button", {{"id", "go"}, {"text", "Go"}, {"fontSize", 20}});
    EXPECT_FALSE(button.isHighlighted());
    button.highlight();
    EXPECT_TRUE(button.isHighlighted());
    silence();
    button.onPress(platform::Point{1, 2});
    EXPECT_TRUE(button.isPressed());
    EXPECT_FALSE(clicked());
    button.onRelease(platform::Point{1, 2});
    EXPECT_TRUE(clicked());
    EXPECT_FALSE(button.isPressed());
    EXPECT_FALSE(button.isHighlighted());
    // Points were passed to onPress and onRelease, yet both callbacks got none: a button reports
    // its id alone, where a check box and a selector pass the point on.
    EXPECT_EQ(calls, (std::vector<std::string>{"press go without coordinates", "release go without coordinates"}));
    button.setText("Went");
    EXPECT_EQ(button.getText(), "Went");
}

TEST_F(WidgetTest, ACheckBoxChangesOnReleaseOnlyAndEverySetterWithoutTheLoadFlagCallsAndClicks) {
    auto& box = make<vantor::CheckBox>("checkBox", {{"id", "mute"}, {"checked", true}});
    // Built checked: the state callback ran while the screen was being built.
    EXPECT_EQ(calls, std::vector<std::string>{"state mute checked"});
    EXPECT_TRUE(box.isChecked());
    calls.clear();
    box.onPress(platform::Point{0, 0});
    EXPECT_TRUE(box.isChecked());
    box.onRelease(platform::Point{3, 4});
    EXPECT_FALSE(box.isChecked());
    // The list is compared in order: the state callback runs between press and release, before the
    // release callback.
    EXPECT_EQ(calls, (std::vector<std::string>{"press mute at", "state mute unchecked", "release mute at"}));
    // Checking an unchanged state still calls and clicks; the load flag does neither.
    box.check();
    // The check above turned the box from unchecked to checked, with a click and a callback of its
    // own. Both traces are cleared so that what follows comes from checking a box that is already
    // checked.
    silence();
    calls.clear();
    box.check();
    EXPECT_TRUE(clicked());
    EXPECT_EQ(calls, std::vector<std::string>{"state mute checked"});
    silence();
    calls.clear();
    box.uncheck(true);
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(clicked());
    EXPECT_TRUE(calls.empty());
}

TEST_F(WidgetTest, ASelectorMovesToTheNextEntryOnReleaseWrappingRoundAndShowsItsNameOrValue) {
    // The middle entry has no name, so its value has to serve as the text: "60".
    const Json entries = Json::parse(R"([{"name": "thirty", "value": 30}, {"value": 60}, {"name": "ninety", "value": 90}])");
    // Selections count from 1, so 3 is the last of the three entries, "ninety".
    auto& selector = make<vantor::Selector>("selector", {{"id", "rate"}, {"selections", entries}, {"selection", 3}});
    EXPECT_TRUE(calls.empty()) << "construction chooses without a callback";
    EXPECT_EQ(selector.getSelection(), 3);
    selector.update(1);
    EXPECT_EQ(selector.getText(), "ninety");
    // The release moves on from the last entry, 3 to 1. After that next() gives 2, and two
    // previous() calls go 2 to 1 to 3, which covers the wrap in the other direction.
    selector.onRelease(platform::Point{0, 0});
    EXPECT_EQ(selector.getSelection(), 1);
    selector.next();
    selector.update(1);
    EXPECT_EQ(selector.getText(), "60");
    selector.previous();
    selector.previous();
    EXPECT_EQ(selector.getSelection(), 3);
    // The callback receives the whole entry, not its number or value. The first one recorded comes
    // from the release, and the release callback follows it.
    EXPECT_EQ(calls.front(), "selection rate " + entries[0].dump());
    EXPECT_EQ(calls[1], "release rate at");
}

// One slider value and the number of bars that should be lit for it.
struct BarsCase {
    double value;
    int lit;
};

class SliderBarsTest : public WidgetTest, public ::testing::WithParamInterface<BarsCase> {};

TEST_P(SliderBarsTest, LightsTheBarsUpToTheValue) {
    auto& slider = make<vantor::Slider>("slider", {{"id", "volume"}, {"width", 200}});
    slider.setValue(GetParam().value, true);
    EXPECT_EQ(slider.litBars(), GetParam().lit);
}

INSTANTIATE_TEST_SUITE_P(Widgets, SliderBarsTest,
                         ::testing::Values(BarsCase{0, 0}, BarsCase{0.5, 20}, BarsCase{0.3, 12}, BarsCase{1, 40},
                                           BarsCase{1.02, 40}, BarsCase{0.024, 0}, BarsCase{0.025, 1}));

TEST_F(WidgetTest, ASliderHeldSetsItsValueFromThePointerEveryFrameWithoutClamping) {
    auto& slider = make<vantor::Slider>("slider", {{"id", "volume"}, {"width", 200}, {"x", 10}});
    // With no value given a slider starts in the middle, and building it calls nothing, unlike a
    // check box built checked.
    EXPECT_EQ(slider.getValue(), 0.5);
    EXPECT_TRUE(calls.empty());
    // The left edge is x - 100; one bar's width (4) is added to the pointer first.
    slider.onHold(platform::Point{10 - 100 - 4, 0});
    EXPECT_NEAR(slider.getValue(), 0, 1e-6);
    // The value is (pointer + 4 - left edge) / width, with the left edge at 10 - 100 = -90. Here
    // that is (110 + 4 + 90) / 200 = 1.02, so the right edge goes past 1 and is kept as it is.
    slider.onHold(platform::Point{10 + 100, 0});
    EXPECT_NEAR(slider.getValue(), 1.02, 1e-6);
    // The centre gives (10 + 4 + 90) / 200 = 0.52 rather than 0.5, because of the added bar width.
    slider.onHold(platform::Point{10, 0});
    EXPECT_NEAR(slider.getValue(), 0.52, 1e-6);
    // Three holds with two callbacks each make six.
    EXPECT_EQ(calls.size(), 6u) << "a value and a hold callback for each frame held";
    EXPECT_TRUE(slider.isHeld());
    slider.onRelease(platform::Point{10, 0});
    EXPECT_FALSE(slider.isHeld());
}

TEST_F(WidgetTest, ATextBoxKeepsOnlyPrintableTextUpToItsLengthWhateverIsTypedOrPasted) {
    auto& box = make<vantor::TextBox>("textbox", {{"id", "id"}, {"width", 200}, {"height", 20}});
    // The literal is split before "e" because a hex escape takes every hex digit that follows:
    // "\x7fe" would be read as one escape. The newline, tab and delete character are dropped and
    // the text around them closes up.
    box.type("ab\ncd\t\x7f" "e");
    EXPECT_EQ(box.getText(), "abcde");
    box.type("\xC3\xA9");  // é, one character of two bytes
    // One deleteBack has to take both bytes of the é. Taking a single byte would leave a stray
    // half character, and the comparison below would fail.
    box.deleteBack();
    EXPECT_EQ(box.getText(), "abcde");
    box.type("\xE2\x80");  // a cut-off character is dropped
    EXPECT_EQ(box.getText(), "abcde");
    // 1 << 20 is 1,048,576 characters. setText cuts the text at the limit instead of refusing it,
    // and a full box then ignores further typing.
    box.setText(std::string(1 << 20, 'x'));
    EXPECT_EQ(box.getText(), std::string(vantor::TextBox::kDefaultMaxLength, 'x'));
    box.type("y");
    EXPECT_EQ(box.getText().size(), vantor::TextBox::kDefaultMaxLength);

    // A megabyte on the clipboard pastes as far as the box goes.
    box.setText("");
    // An assertion, since the paste below would prove nothing if the clipboard had not taken the
    // text.
    ASSERT_TRUE(platform::SystemClipboard::setText(std::string(1 << 20, 'Q')));
    ASSERT_TRUE(box.paste());
    EXPECT_EQ(box.getText(), std::string(vantor::TextBox::kDefaultMaxLength, 'Q'));
    box.onRelease(platform::Point{0, 0});
    EXPECT_EQ(calls.back(), "release id without coordinates");
}

TEST_F(WidgetTest, ATextBoxShownTakesTypedTextAndPasteKeysThroughThePlatform) {
    auto& box = make<vantor::TextBox>("textbox", {{"id", "id"}, {"width", 200}, {"height", 20}});
    // The field pastes from the window system's clipboard even where the game's clipboard
    // manager has no route (Linux).
    ASSERT_EQ(Vantor::instance().Clipboard->route(), vantor::Clipboard::Route::None);
    ASSERT_TRUE(platform::SystemClipboard::setText("XY-12"));
    box.show();
    EXPECT_TRUE(box.hasFocus());
    // The single frame below handles all of these in the order they were injected: "ab" is typed,
    // the paste makes "abXY-12", and deleteback takes off the "2".
    platform::Input::injectText("ab");
    platform::Input::injectKey({"leftctrl", true});
    platform::Input::injectKey({"v", true});
    platform::Input::injectKey({"v", false});
    platform::Input::injectKey({"leftctrl", false});
    platform::Input::injectKey({"deleteback", true});
    frames(1);
    EXPECT_EQ(box.getText(), "abXY-1");
    // The menu layer closed over it (Escape with the import popup in front): the keys are the
    // game's; opened again, the box takes them again.
    frontend().close();
    // This input is lost to the box, not held back for it: after open() the text goes on from
    // "abXY-1" with just the "3".
    platform::Input::injectText("ic");
    platform::Input::injectKey({"deleteback", true});
    frames(1);
    EXPECT_EQ(box.getText(), "abXY-1");
    frontend().open();
    platform::Input::injectText("3");
    frames(1);
    EXPECT_EQ(box.getText(), "abXY-13");
    box.hide();
    EXPECT_FALSE(box.hasFocus());
    platform::Input::injectText("zz");
    frames(1);
    EXPECT_EQ(box.getText(), "abXY-13");
}

TEST_F(WidgetTest, AnImageWhoseFileIsMissingIsNeverHitAndShowsAndHidesWithoutFailing) {
    screen->createWidget("image", {.values = {{"id", "gone"}, {"path", "game/frontend/images/none.png"}}});
    vantor::Widget& image = *screen->widgets().back();
    EXPECT_FALSE(image.getVisual());
    image.show();
    image.hide();
    EXPECT_FALSE(image.isVisible());
    // The screen is shown first, so that the miss at (0, 0) comes from the image having no visual
    // and not from a hidden screen.
    screen->show();
    EXPECT_EQ(screen->getWidgetAt(0, 0), nullptr);
    screen->createWidget("dial", {});
    EXPECT_EQ(screen->widgets().size(), 1u) << "an unknown type makes nothing";
}

TEST_F(WidgetTest, TheScreenFindsTheTopmostVisibleWidgetAtAPointAndEveryWidgetOfAnId) {
    // Shapes are centred on their x and y. "under" covers -50 to 50 both ways, the first "over"
    // covers 0 to 20 across and -10 to 10 down, and the round one reaches from -45 to -35 across.
    screen->createWidget("shape", {.values = {{"id", "under"}, {"width", 100}, {"height", 100}}});
    screen->createWidget("shape", {.values = {{"id", "over"}, {"width", 20}, {"height", 20}, {"x", 10}}});
    screen->createWidget("shape", {.values = {{"id", "over"}, {"radius", 5}, {"x", -40}}});
    screen->show();
    // Both "under" and "over" contain this point; the one created later lies on top.
    EXPECT_EQ(screen->getWidgetAt(10, 0)->getID(), "over");
    EXPECT_EQ(screen->getWidgetAt(20, 10)->getID(), "over") << "edges count as inside";
    // This point lies between the two "over" shapes, so "under" is found.
    EXPECT_EQ(screen->getWidgetAt(-20, 0)->getID(), "under");
    EXPECT_EQ(screen->getWidgetAt(60, 0), nullptr);
    EXPECT_EQ(screen->getWidgets("over").size(), 2u);
    // Two widgets share this id and getWidget() gives the one created first, the square at x = 10.
    // Hiding it uncovers "under" at that point.
    screen->getWidget("over")->hide();
    EXPECT_EQ(screen->getWidgetAt(10, 0)->getID(), "under");
}

}  // namespace
