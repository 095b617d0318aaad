// The options screen's controls and what each stores and applies, through a restart; and every
// popup's buttons and what they change.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/core/Window.h"
#include "platform/display/Node.h"
#include "platform/native/Native.h"
#include "platform/native/SystemClipboard.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/autoplay/Autoplay.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/content/Scene.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/MenuWorld.h"
#include "vantor/frontend/Popup.h"
#include "vantor/frontend/popups/ErrorPopup.h"
#include "vantor/frontend/widgets/Label.h"
#include "vantor/frontend/screens/Options.h"
#include "vantor/frontend/widgets/Button.h"
#include "vantor/frontend/widgets/Label.h"
#include "vantor/frontend/widgets/Selector.h"
#include "vantor/frontend/widgets/Slider.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/Settings.h"
#include "vantor/lib/Clipboard.h"
#include "vantor/lib/Utils.h"

namespace {

using vantor::Json;
using vantor::Vantor;

// A setting that is not stored comes back as a null Json. Compared with an expected value it
// simply fails; asked for a number with get<double>() it throws, which fails the test too.
Json setting(const std::string& name) {
    return Vantor::instance().Settings->get(name).value_or(Json());
}

// Looks in whatever is in front, be it a screen or a popup. The id is part of the fallback text,
// so a failed comparison names the label that was missing or was of another type.
std::string labelText(const std::string& id) {
    auto* label = dynamic_cast<vantor::Label*>(menutest::MenuWorld::front().getWidget(id));
    return label ? label->getText() : std::string("(no label ") + id + ")";
}

class OptionsTest : public menutest::MenuWorld {
protected:
    // Frame rate and fullscreen are set through static functions and so outlast the game of one
    // test. They are put back here; otherwise a test that chose 30 frames or fullscreen would
    // change the conditions of the next.
    void TearDown() override {
        MenuWorld::TearDown();
        platform::Runtime::setFps(60);
        platform::Window::setFullscreen(false);
    }
};

// Every control is used in one script and then looked at from two sides: the stored setting, and
// the part of the running game that must have obeyed it, such as the audio channel, the window or
// the frame rate.
TEST_F(OptionsTest, EachControlStoresItsSettingAndAppliesItAtOnce) {
    start();
    play("widget options\nexpect screen options\n"
         "widget music-slider 0.02\nwidget sfx-slider 0.6\nwidget music-check\nwidget fullscreen-check\n"
         "widget fps-selector 30\nwidget resolution-selector HD\n");
    auto& audio = *Vantor::instance().AudioManager;
    // Far to the left is silence, not a whisper.
    EXPECT_EQ(setting("volume-music"), 0);
    EXPECT_NEAR(setting("volume-sfx").get<double>(), 0.6, 0.01);
    EXPECT_NEAR(audio.getVolume("sfx"), 0.6, 0.01);
    EXPECT_EQ(setting("music-muted"), true);
    EXPECT_TRUE(audio.isMuted("music"));
    EXPECT_EQ(setting("display-fullscreen"), true);
    EXPECT_TRUE(platform::Window::isFullscreen());
    EXPECT_EQ(setting("display-fps"), 30);
    EXPECT_EQ(platform::Runtime::fps(), 30);
    // The frame rate is also kept in a small file of its own next to the save, as plain text. The
    // restart test below relies on the same file.
    EXPECT_EQ(platform::Storage::read("fps", platform::Directory::Documents).value_or(""), "30");
    EXPECT_EQ(setting("display-resolution"), Json::parse("[1280, 720]"));
    // Checked again: sound on, stored as not muted.
    play("widget music-check\n");
    EXPECT_EQ(setting("music-muted"), false);
    EXPECT_FALSE(audio.isMuted("music"));
}

// The slider that was pressed owns the pointer until the release. The script leaves it on three
// sides in a single stroke, checking after each move, and a second stroke on another slider then
// shows that the ownership has ended.
TEST_F(OptionsTest, ASliderDraggedPastItsEndsStopsThereAndTakesTheReleaseWhereverThePointerGoes) {
    start();
    play("widget options\n");
    // Kept as text so that it can be joined into the script below as the value to expect.
    const std::string music = setting("volume-music").dump();
    // Pressed on the master slider (x -100..100 at y -60) and dragged off it in one stroke: past
    // the left end is silence; down across the music slider's row only the slider pressed
    // moves; past the right end onto the master mute box, and let go there.
    play("move 50 -60\nframes 2\npress 50 -60\nframes 2\nmove -150 -60\nframes 2\n"
         "expect setting volume-master 0\n"
         "move 0 -40\nframes 2\nexpect setting volume-music " + music + "\n"
         "move 115 -60\nframes 2\nrelease 115 -60\nframes 2\n");
    // The release at x 115 lies past the end at 100, so the slider rests at its right end. The
    // value is the one of that end and not the 0 that the same stroke had stored earlier.
    EXPECT_NEAR(setting("volume-master").get<double>(), 1.02, 0.01) << "the right end's value";
    EXPECT_EQ(setting("master-muted"), false) << "the mute box under the release is left alone";
    // The drag is over: a drag of the sounds slider leaves the master slider as it is.
    play("move 0 -20\nframes 2\npress 0 -20\nframes 2\nmove -150 -20\nframes 2\nrelease -150 -20\nframes 2\n"
         "expect setting volume-sfx 0\n");
    EXPECT_NEAR(setting("volume-master").get<double>(), 1.02, 0.01);
}

// One control of each kind is moved away from its default first: a slider, a mute box and a
// selector. The checks come after Back, so defaults that were only shown and then lost on leaving
// the screen would fail here.
TEST_F(OptionsTest, DefaultSettingsPutEveryControlBackAndKeepTheDefaultsInForceAfterLeaving) {
    start();
    play("widget options\nwidget master-slider 0.2\nwidget sfx-check\nwidget fps-selector 30\n"
         "widget defaultSettings\nwidget back\nexpect screen mainMenu\n");
    const Json& defaults = *Vantor::instance().Settings->defaults();
    EXPECT_EQ(setting("volume-master"), defaults["volume-master"]);
    EXPECT_EQ(setting("sfx-muted"), false);
    EXPECT_EQ(setting("display-fps"), 60);
    EXPECT_NEAR(Vantor::instance().AudioManager->getVolume("master"), defaults["volume-master"].get<double>(), 1e-6);
    EXPECT_FALSE(Vantor::instance().AudioManager->isMuted("sfx"));
}

// Index 1 is the screen's own size, stored as [-1, -1], and is chosen both for a size not in the
// list and for no stored value. A size in the list keeps its own place, such as 6 for [2560,
// 1080]. These calls need no running game.
TEST_F(OptionsTest, AStoredResolutionOutsideTheListSelectsTheScreensOwnSize) {
    EXPECT_EQ(vantor::Options::resolutionIndexFor(Json::parse("[800, 600]"), vantor::Options::_getResolutions()), 1);
    EXPECT_EQ(vantor::Options::resolutionIndexFor(std::nullopt, vantor::Options::_getResolutions()), 1);
    EXPECT_EQ(vantor::Options::resolutionIndexFor(Json::parse("[2560, 1080]"), vantor::Options::_getResolutions()), 6);
    start();
    // The odd size is stored before the screen is opened, since opening is when the selector is
    // filled. Merely opening the options then replaces [800, 600] by [-1, -1] in the settings.
    Vantor::instance().Settings->set("display-resolution", Json::parse("[800, 600]"));
    play("widget options\n");
    EXPECT_EQ(setting("display-resolution"), Json::parse("[-1, -1]"));
}

// The game is left through Exit and OK so that the save is written the way a player would cause
// it. After the restart the settings, the running parts and the controls are checked one after the
// other.
TEST_F(OptionsTest, EveryOptionIsKeptThroughARestart) {
    start();
    play("widget options\nwidget master-slider 0.4\nwidget background-check\nwidget fps-selector 30\n"
         "widget resolution-selector Laptop\nwidget back\nwidget exit\n");
    play("widget ok\n");
    // Both conditions are required before the restart. If the quit or the frame rate file had
    // failed, the later checks would only repeat that failure in a less clear form.
    ASSERT_EQ(exits, 1);
    ASSERT_EQ(platform::Storage::read("fps", platform::Directory::Documents).value_or(""), "30");
    restart();
    EXPECT_EQ(platform::Runtime::fps(), 30);
    EXPECT_NEAR(setting("volume-master").get<double>(), 0.4, 0.01);
    EXPECT_EQ(setting("background-muted"), true);
    EXPECT_EQ(setting("display-resolution"), Json::parse("[1440, 900]"));
    EXPECT_TRUE(Vantor::instance().AudioManager->isMuted("background"));
    play("widget options\n");
    // The casts are to references, so a widget of another type throws and fails the test instead
    // of giving a null pointer to read through.
    EXPECT_NEAR(dynamic_cast<vantor::Slider&>(widget("master-slider")).getValue(), 0.4, 0.01);
    // Selections are positions in the list: the entry chosen as Laptop is at 8 and the rate of 30
    // at 1.
    EXPECT_EQ(dynamic_cast<vantor::Selector&>(widget("resolution-selector")).getSelection(), 8);
    EXPECT_EQ(dynamic_cast<vantor::Selector&>(widget("fps-selector")).getSelection(), 1);
}

// The same screen is built for another platform: the display controls are absent altogether, not
// just hidden, so getWidget must find nothing for them.
TEST_F(OptionsTest, OnAPhoneThereIsNoDisplaySectionButTheVersionAndTheTransfersAreThere) {
    start("phone");
    Vantor::instance().Frontend->showScreen("options");
    for (const char* id : {"display-title", "fullscreen-check", "resolution-selector", "fps-selector"})
        EXPECT_FALSE(front().getWidget(id)) << id;
    for (const char* id : {"version", "import", "export", "slice"}) EXPECT_TRUE(front().getWidget(id)) << id;
    // build.json's version and number, the platform's build identifier, build.json's type.
    const Json build = vantor::Utils::decodeJsonFile("game/data/build.json").value_or(Json::object());
    // All three keys are required before they are read, because indexing a constant document by a
    // key it does not have is undefined. An unreadable file becomes an empty object and stops here
    // as well.
    ASSERT_TRUE(build.contains("version") && build.contains("number") && build.contains("type"));
    // The number is dumped and so appears without quotes. A version "1.2" with number 34 would
    // begin the line as "1.2 | 34 | ", followed by the identifier and the type.
    EXPECT_EQ(labelText("version"), build["version"].get<std::string>() + " | " + build["number"].dump() + " | " +
                                        platform::Native::buildIdentifier() + " | " + build["type"].get<std::string>());
}

using PopupTest = menutest::MenuWorld;

// The script goes through the reset twice. Cancel comes first and must leave both the flag and the
// options screen as they were; OK then removes the flag, returns to the main menu and puts the
// intro back as the scene, with the changed volume surviving.
TEST_F(PopupTest, ResetStartsANewGameKeepingTheSettingsAndCancelKeepsEverything) {
    start();
    play("widget play\nwait 9\nexpect flag gameStarted true\nkey escape\nwidget options\nwidget master-slider 0.3\n"
         "widget resetGame\nexpect popup confirmReset\nwidget cancel\nexpect popup none\nexpect screen options\n"
         "expect flag gameStarted true\nwidget resetGame\nwidget ok\nexpect popup none\nexpect screen mainMenu\n"
         "expect flag gameStarted null\nexpect scene intro\n");
    EXPECT_EQ(dynamic_cast<vantor::Button&>(widget("play")).getText(), "Start");
    EXPECT_NEAR(setting("volume-master").get<double>(), 0.3, 0.01);
    // The new game's first scene stands blurred behind the menu like the old one did, left
    // out while the main menu's picture hides it.
    frames(1);
    EXPECT_TRUE(Vantor::instance().SceneManager->getCurrentScene()->isBlurred());
    EXPECT_TRUE(frontend().hidesGame());
    EXPECT_FALSE(Vantor::instance().SceneManager->getVisual()->isVisible);
    // The reset was written to the file.
    auto saved = Json::parse(platform::Storage::read("game.save", platform::Directory::Documents).value_or("{}"));
    EXPECT_FALSE(saved["flags"].contains("gameStarted"));
    EXPECT_NEAR(saved["settings"]["volume-master"].get<double>(), 0.3, 0.01);
}

// The label shows the id exactly as given, blanks and line break included, while the clipboard
// gets it without them, so that it can be pasted as an id.
TEST_F(PopupTest, SaveExportedShowsTheIdAndPutsItTrimmedOnTheClipboard) {
    start();
    // A system with a clipboard route (Linux, where the tests run, has none).
    Vantor::instance().Clipboard =
        std::make_unique<vantor::Clipboard>(vantor::Clipboard::routeFor("macos"));
    frontend().openPopup("saveExported", {{"id", "  AB12CD \n"}});
    EXPECT_EQ(labelText("id"), "  AB12CD \n");
    EXPECT_EQ(platform::SystemClipboard::text().value_or(""), "AB12CD");
    ASSERT_TRUE(front().getWidget("caption2"));
    EXPECT_GT(widget("ok").getPosition().y, widget("caption2").getPosition().y);
    play("widget ok\nexpect popup none\n");
}

TEST_F(PopupTest, WithoutAClipboardSaveExportedLeavesOutTheClipboardSentence) {
    start();
    // Linux, where the tests run, has no clipboard route.
    ASSERT_EQ(Vantor::instance().Clipboard->route(), vantor::Clipboard::Route::None);
    // A known text is put on the clipboard first. Finding it unchanged afterwards shows that
    // nothing was written, which an empty clipboard could not show as clearly.
    platform::SystemClipboard::setText("before");
    frontend().openPopup("saveExported", {{"id", "AB12CD"}});
    EXPECT_FALSE(front().getWidget("caption2"));
    EXPECT_EQ(platform::SystemClipboard::text().value_or(""), "before") << "nothing was copied";
    // Under the ID, clear of it (under the caption it covered the ID).
    EXPECT_NEAR(widget("ok").getPosition().y, widget("id").getPosition().y + widget("id").getHeight() / 2 + 20, 0.01);
    EXPECT_GT(widget("ok").getPosition().y - widget("ok").getHeight() / 2,
              widget("id").getPosition().y + widget("id").getHeight() / 2);
}

// The name serves twice, as the popup to open and as the end of the test's name.
struct ResultCase {
    const char* name;
    const char* title;
};

class ResultPopupTest : public menutest::MenuWorld, public ::testing::WithParamInterface<ResultCase> {};

// One test covers the popups that only report a result. The name is required first, since the
// labels are read from whatever is in front and would otherwise come from the main menu. OK must
// close the popup and leave the layer open.
TEST_P(ResultPopupTest, SaysItsTitleAndClosesOnOk) {
    start();
    frontend().openPopup(GetParam().name);
    ASSERT_EQ(frontend().currentPopupName().value_or(""), GetParam().name);
    EXPECT_EQ(labelText("title"), GetParam().title);
    EXPECT_GT(widget("ok").getPosition().y, widget("caption").getPosition().y);
    play("widget ok\nexpect popup none\nexpect frontend open\nexpect screen mainMenu\n");
}

INSTANTIATE_TEST_SUITE_P(Popups, ResultPopupTest,
                         ::testing::Values(ResultCase{"saveNotExported", "Save Not Exported"},
                                           ResultCase{"saveImported", "Save Imported"},
                                           ResultCase{"saveNotImported", "Save Not Imported"},
                                           ResultCase{"errorReportNotSent", "Report Not Sent"}),
                         [](const ::testing::TestParamInfo<ResultCase>& info) { return info.param.name; });

// The options are the JSON text of what openPopup would be given; title and message are the two
// texts expected from it.
struct ErrorCase {
    const char* name;
    const char* options;
    const char* title;
    const char* message;
};

class ErrorTextTest : public ::testing::TestWithParam<ErrorCase> {};

// The texts are worked out by a function of the class that takes only the options, so no popup has
// to be opened for these cases.
TEST_P(ErrorTextTest, NamesWhatWentWrong) {
    const auto [title, message] = vantor::ErrorPopup::textsFor(Json::parse(GetParam().options));
    EXPECT_EQ(title, GetParam().title);
    EXPECT_EQ(message, GetParam().message);
}

// The type decides first: without one, even an error with a message gives just "Uh oh". With a
// type, each missing part is replaced by its own words. In the Unhandled row the "stack
// traceback:" heading and the blanks at both ends are cut off, while the indent of the second line
// stays.
INSTANTIATE_TEST_SUITE_P(
    Popups, ErrorTextTest,
    ::testing::Values(
        ErrorCase{"Nothing", "{}", "Error", "Uh oh"},
        ErrorCase{"NoType", R"({"error": {"message": "m"}})", "Error", "Uh oh"},
        ErrorCase{"Script", R"({"type": "script", "error": {"scene": "intro", "functionName": "onLoad", "message": "bad"}})",
                  "Script Error", "Scene: intro\nFunction: onLoad\nMessage: bad\n"},
        ErrorCase{"ScriptBare", R"({"type": "script", "error": {}})", "Script Error",
                  "Scene: No Scene\nFunction: Unknown Function\nMessage: No Message\n"},
        ErrorCase{"Unhandled", R"({"type": "unhandled", "error": {"message": "boom", "stackTrace": "stack traceback:\n a\n b "}})",
                  "Runtime Error", "Message: boom\nStack Trace: a\n b\n"},
        ErrorCase{"UnhandledBare", R"({"type": "unhandled", "error": {}})", "Runtime Error",
                  "Message: No Message\nStack Trace: No Stack Trace\n"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

// Continue closes the whole layer, not only the error, although the quit question was open beneath
// it. The tap that leads to the pool shows that the game takes clicks again, and the next opening
// shows no popup at all.
TEST_F(PopupTest, ContinueOnTheErrorPopupReturnsToTheGameEvenOverAnotherPopup) {
    start();
    play("widget play\nwait 9\ngoto sample/hall\nkey escape\nwidget exit\n");
    frontend().openPopup("error", {{"type", "script"}, {"error", {{"message", "x"}}}});
    play("expect popup error\nwidget continue\nexpect frontend closed\ntapat 150 -10\nwait 0.5\n"
         "expect scene sample/pool\n"
         // The popup the error hid is not shown again.
         "key escape\nexpect popup none\n");
}

// An error thrown during play reaches the error service, which opens the error popup over the
// game; Continue goes back to where the player was.
TEST_F(PopupTest, AnErrorDuringPlayOpensTheErrorPopupAndTheGameGoesOn) {
    start();
    play("widget play\nwait 9\ngoto sample/hall\n");
    // The exception is thrown from a timer's callback, so it arises inside the frame loop and not
    // in the test's own call. The three frames that follow let the timer run out and the popup
    // open.
    platform::Timer::after(1, [] { throw std::runtime_error("a fault in play"); });
    play("frames 3\nexpect frontend open\nexpect popup error\nwidget continue\nexpect frontend closed\n"
         "expect scene sample/hall\n");
}

// A stack trace taller than the screen would run over the title and push Continue and Close Game
// off its bottom edge: the message keeps the lines that fit between them, and Continue is
// reached as a player would.
TEST_F(PopupTest, ALongStackTraceLeavesTheErrorPopupsButtonsOnTheScreen) {
    start();
    play("widget play\nwait 9\ngoto sample/hall\n");
    std::string trace;
    // Each line has its number, so the beginning of the shown text can be recognised exactly.
    // Eighty lines are far more than the space between title and buttons can hold.
    for (int frame = 0; frame < 80; ++frame) trace += "#" + std::to_string(frame) + " in a deep function of the game\n";
    frontend().openPopup("error", {{"type", "unhandled"}, {"error", {{"message", "boom"}, {"stackTrace", trace}}}});
    play("expect popup error\n");
    auto* popup = frontend().getPopup("error");
    ASSERT_NE(popup, nullptr);
    auto* caption = dynamic_cast<vantor::Label*>(popup->getWidget("caption"));
    ASSERT_NE(caption, nullptr);
    const std::string shown = caption->getText();
    // Searching backwards from position 0 can match only at the very beginning, so this asks
    // whether the text starts with these two lines. The cut must therefore take lines from the end
    // of the trace.
    EXPECT_EQ(shown.rfind("Message: boom\nStack Trace: #0 in a deep function of the game\n", 0), 0u) << shown;
    // The line of dots marks that something was left out. The text shown also has the message line
    // in front, so being shorter than the trace alone proves that lines were dropped.
    EXPECT_TRUE(shown.ends_with("\n...\n")) << shown;
    EXPECT_LT(shown.size(), trace.size());
    auto* title = popup->getWidget("title");
    ASSERT_NE(title, nullptr);
    EXPECT_GE(caption->getPosition().y - caption->getHeight() / 2, title->getPosition().y + title->getHeight() / 2)
        << "the message runs over the title";
    // The origin is in the middle of the screen with y growing downwards, so the lower edge is at
    // half the visible height. With a height of 320 a button's lower edge may reach 160 at most.
    const float bottom = platform::Window::visibleContentHeight() / 2;
    for (const char* id : {"continue", "close"}) {
        auto* button = popup->getWidget(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_LE(button->getPosition().y + button->getHeight() / 2, bottom) << id << " below the screen's edge";
    }
    play("widget continue\nexpect frontend closed\nexpect scene sample/hall\n");

    // A message that fits is shown whole.
    EXPECT_EQ(vantor::ErrorPopup::fitted("Message: boom\nStack Trace: a\n", "", 0.85f * 480, 300),
              "Message: boom\nStack Trace: a\n");
}

// The saved document without its frame count, which every save moves on.
Json savedGame() {
    // The flush brings a waiting save into the file before it is read. With no file the result is
    // an empty object, and taking out a key that is not there changes nothing.
    vantor::Vantor::instance().SaveManager->flush();  // saves are written at the end of a frame
    auto document = Json::parse(platform::Storage::read("game.save", platform::Directory::Documents).value_or("{}"));
    document.erase("frames");
    return document;
}

TEST_F(PopupTest, AnImportThatFailsLeavesTheSavedGameAsItWas) {
    start();
    play("widget play\nwait 9\nkey escape\nwidget options\nwidget import\nexpect popup importSave\n");
    const Json before = savedGame();
    // Two empty documents would also be equal, so the save must be shown to hold something before
    // the comparison at the end can mean anything.
    ASSERT_TRUE(before.contains("flags"));
    // An id that leads to no save is typed in and confirmed. The failure is reported by a popup of
    // its own over the main menu, and the game stored before the attempt must still be there, key
    // for key.
    play("widget id nosuch id\nwidget ok\nexpect popup saveNotImported\nexpect screen mainMenu\nwidget ok\n"
         "expect popup none\n");
    EXPECT_EQ(savedGame(), before);
}

// The table checks the choice of route, and the rest checks what the two routes do. Anything that
// cannot be copied or pasted answers with an empty optional and leaves the clipboard as it was.
TEST(ClipboardTest, RoutesByOperatingSystemAndAnswersNothingForWhatIsNotAText) {
    using Route = vantor::Clipboard::Route;
    const struct {
        const char *platform, *environment;
        Route route;
    } routes[] = {
        {"linux", "device", Route::None},       {"macos", "device", Route::System},
        {"win32", "device", Route::System},     {"android", "device", Route::System},
        {"ios", "device", Route::System},       {"html5", "browser", Route::None},
        {"nx64", "device", Route::None},        {"html5", "simulator", Route::System},
        {"android", "simulator", Route::System},
    };
    for (const auto& r : routes)
        EXPECT_EQ(vantor::Clipboard::routeFor(r.platform, r.environment), r.route) << r.platform << " " << r.environment;
    // This test has no fixture to start anything, so the runtime is brought up here before the
    // system clipboard is used.
    testsupport::ensureRuntime();
    vantor::Clipboard clipboard(vantor::Clipboard::Route::System);
    EXPECT_TRUE(clipboard.copy("it's \"quoted\" 'twice'"));
    EXPECT_EQ(platform::SystemClipboard::text().value_or(""), "it's \"quoted\" 'twice'");
    Json pasted;
    // The callback has run by the time paste returns, which is why the record can be read on the
    // next line. The same text is given under both "string" and "url".
    EXPECT_EQ(clipboard.paste([&](const Json& record) { pasted = record; }), true);
    EXPECT_EQ(pasted["string"], "it's \"quoted\" 'twice'");
    EXPECT_EQ(pasted["url"], pasted["string"]);
    EXPECT_EQ(clipboard.copy(Json(42)), std::nullopt);
    EXPECT_EQ(clipboard.copy(Json()), std::nullopt);
    EXPECT_EQ(platform::SystemClipboard::text().value_or(""), "it's \"quoted\" 'twice'") << "nothing was copied";
    vantor::Clipboard none(vantor::Clipboard::Route::None);
    EXPECT_FALSE(none.copy("x"));
    bool called = false;
    // Without a route paste answers nothing and does not call back at all, so a caller cannot
    // count on its callback being told of the failure.
    EXPECT_EQ(none.paste([&](const Json&) { called = true; }), std::nullopt);
    EXPECT_FALSE(called);
}

}  // namespace
