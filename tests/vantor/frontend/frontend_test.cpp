// The menu layer over the running game: how it opens and closes, what stands still behind it,
// the main menu's buttons and links, the credits page, popups in front of screens, and the
// pointer rules that decide which widget a click reaches.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/display/Capture.h"
#include "platform/storage/Storage.h"
#include "support/Headless.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/MenuWorld.h"
#include "vantor/frontend/Popup.h"
#include "vantor/frontend/Screen.h"
#include "vantor/frontend/screens/Credits.h"
#include "vantor/frontend/screens/MainMenu.h"
#include "vantor/frontend/widgets/Button.h"
#include "vantor/frontend/widgets/Image.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Flags.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/game/content/Scene.h"
#include "vantor/autoplay/Autoplay.h"
#include "vantor/ui/Cursor.h"
#include "vantor/ui/HUD.h"
#include "vantor/ui/HudButton.h"

namespace {

using menutest::MenuWorld;
using vantor::Json;
using vantor::Vantor;

// Reads the label through whatever stands in front at the moment. The cast gives null both for a
// missing widget and for one that is no Button; the text in brackets then fails the comparison
// with a readable message instead of a crash.
std::string playText() {
    auto* play = dynamic_cast<vantor::Button*>(MenuWorld::front().getWidget("play"));
    return play ? play->getText() : std::string("(no play button)");
}

// Gives the frame count in the save file as text, so that two calls can be compared to see whether
// a save was written between them. Each way of having no count gives a bracketed text of its own
// instead of an exception.
std::string savedFrames() {
    Vantor::instance().SaveManager->flush();  // saves are written at the end of a frame
    auto text = platform::Storage::read("game.save", platform::Directory::Documents);
    if (!text) return "(no save)";
    // The false turns parse exceptions off. Malformed text gives a discarded value, which is not
    // an object and so ends as "(no frames)".
    auto document = Json::parse(*text, nullptr, false);
    return document.is_object() && document.contains("frames") ? document["frames"].dump() : "(no frames)";
}

using MenuLayerTest = MenuWorld;

// The scene's frame count is the witness here: it is taken under the menu, must be the same after
// three seconds of waiting, and must have grown once Start has been clicked. That tells a game
// standing still from one that is merely covered.
TEST_F(MenuLayerTest, TheGameStartsOnTheMainMenuOverTheBlurredFirstSceneAndStartPlaysTheIntro) {
    start();
    auto& app = Vantor::instance();
    ASSERT_TRUE(frontend().isOpen());
    EXPECT_EQ(frontend().currentScreenName().value_or(""), "mainMenu");
    vantor::Scene* scene = app.SceneManager->getCurrentScene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getName(), "intro");
    EXPECT_TRUE(scene->isBlurred());
    EXPECT_TRUE(vantor::HUD::of(*app.SceneManager)->isHidden());
    // The cursor counts as gone when its alpha is under 0.02, so the check does not depend on a
    // fade ending at exactly zero.
    EXPECT_LT(vantor::Cursor::of(*app.SceneManager)->group()->alpha, 0.02f);
    EXPECT_EQ(playText(), "Start");
    // The intro waits: no card, no frames counted, however long the menu stays.
    const auto sceneFrames = scene->getFrames();
    play("wait 3\n");
    EXPECT_FALSE(app.Chapters->beingShown());
    EXPECT_EQ(scene->getFrames(), sceneFrames);
    EXPECT_FALSE(app.Flags->get("gameStarted"));

    // Recording begins after start-up has opened the menu, so the single "closed" event counted
    // below belongs to the click on Start.
    record("frontend");
    play("widget play\n");
    EXPECT_FALSE(frontend().isOpen());
    EXPECT_EQ(recorded("frontend", "closed").size(), 1u);
    EXPECT_FALSE(scene->isBlurred());
    EXPECT_TRUE(app.Chapters->beingShown());
    EXPECT_GT(app.SceneManager->getCurrentScene()->getFrames(), sceneFrames);
}

// The screen's address is kept from before the game began. Finding the same address after play and
// Escape shows that the label changed on the living screen and not through a new one.
TEST_F(MenuLayerTest, StartReadsContinueOnceTheIntroHasBegunWithoutTheScreenBeingRebuilt) {
    start();
    vantor::Screen* menu = frontend().getScreen("mainMenu");
    EXPECT_EQ(playText(), "Start");
    play("widget play\nwait 9\nexpect flag gameStarted true\nkey escape\nexpect screen mainMenu\n");
    EXPECT_EQ(frontend().getScreen("mainMenu"), menu);
    EXPECT_EQ(playText(), "Continue");
    // A flag cleared behind the open menu changes the button on the next frame.
    Vantor::instance().Flags->set("gameStarted");
    frames(1);
    EXPECT_EQ(playText(), "Start");
}

// One way of opening the layer paired with one way of closing it. The name becomes the end of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct Toggle {
    const char* name;
    const char* open;   // commands that open the layer from the game
    const char* close;  // commands that close it again
};

// MenuWorld is already a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring a second testing::Test base and make the class ambiguous.
class MenuToggleTest : public MenuWorld, public ::testing::WithParamInterface<Toggle> {};

// Runs one whole round trip for each Toggle from a settled place in the game: the intro's card is
// gone and the hall has had half a second. The state behind the menu is checked after the opening
// and its opposite after the closing.
TEST_P(MenuToggleTest, OpensAndClosesAnnouncingEachAndSavingOnEveryOpening) {
    start();
    play("widget play\nwait 9\nexpect card hidden\ngoto sample/hall\nwait 0.5\n");
    auto& scenes = *Vantor::instance().SceneManager;
    record("frontend");
    // savedFrames flushes first, so a save still waiting from the walk to the hall is already
    // counted in this value. A different count after the opening can then come only from a later
    // save.
    const std::string before = savedFrames();
    play(std::string(GetParam().open) + "\nexpect frontend open\nexpect screen mainMenu\n");
    EXPECT_EQ(recorded("frontend", "opened").size(), 1u);
    EXPECT_NE(savedFrames(), before) << "the opening saved the game";
    EXPECT_TRUE(scenes.getCurrentScene()->isBlurred());
    EXPECT_TRUE(vantor::HUD::of(scenes)->isHidden());
    EXPECT_LT(vantor::Cursor::of(scenes)->group()->alpha, 0.02f);
    // The main menu's picture hides the game entirely: the game's layer is left out and no
    // still picture of it is made.
    EXPECT_TRUE(frontend().hidesGame());
    EXPECT_FALSE(frontend().frozenScene());
    EXPECT_FALSE(scenes.getVisual()->isVisible);
    play(std::string(GetParam().close) + "\nexpect frontend closed\n");
    EXPECT_EQ(recorded("frontend", "closed").size(), 1u);
    EXPECT_FALSE(scenes.getCurrentScene()->isBlurred());
    EXPECT_FALSE(vantor::HUD::of(scenes)->isHidden());
    // Hidden is checked with a bound but shown is checked exactly: the cursor must be back at full
    // strength by the time the closing commands have run.
    EXPECT_EQ(vantor::Cursor::of(scenes)->group()->alpha, 1.0f);
    EXPECT_FALSE(frontend().frozenScene());
    EXPECT_TRUE(scenes.getVisual()->isVisible);
}

// The function at the end turns a row's name into the test's suffix, so the first row runs as
// Menu/MenuToggleTest.OpensAndClosesAnnouncingEachAndSavingOnEveryOpening/EscapeThenEscape.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuToggleTest,
    ::testing::Values(Toggle{"EscapeThenEscape", "key escape", "key escape"},
                      Toggle{"TabThenTab", "key tab", "key tab"},
                      Toggle{"EscapeThenContinue", "key escape", "widget play"},
                      Toggle{"HudButtonThenTab", "tap menu", "key tab"}),
    [](const ::testing::TestParamInfo<Toggle>& info) { return info.param.name; });

// The screen as the frame loop would show it now.
std::vector<std::uint8_t> screen() {
    // Drawing comes first so that the capture holds the present state of the stage and not the
    // last frame drawn. The check below is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    platform::Stage::render();
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(platform::Capture::screenPixels(rgba, width, height));
    return rgba;
}

TEST_F(MenuLayerTest, LeavingTheHiddenGameOutChangesNoPixelAndItsStillPictureComesWhenItCanBeSeen) {
    // The same road twice: as the game draws it, and with the still picture made at every
    // opening (the drawing before the hidden game was left out).
    auto road = [this](bool stillAtEveryOpening) {
        // The switch is static and outlives the game, so it is set before start(), whose own
        // opening must already obey it, and put back to false at the end of the road for whatever
        // test runs next.
        vantor::Frontend::freezeWhenHidden = stillAtEveryOpening;
        platform::Random::seed(14);  // both roads meet the same flickers and shuffles
        start();
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> shots;
        shots.emplace_back("the first frame", screen());
        play("widget options\nexpect screen options\n");
        shots.emplace_back("options", screen());
        play("widget back\nexpect screen mainMenu\n");
        shots.emplace_back("back on the main menu", screen());
        // A main menu without its picture lets the blurred game show.
        auto& back = *widget("back").getVisual();
        back.isVisible = false;
        frames(1);
        EXPECT_FALSE(frontend().hidesGame());
        EXPECT_TRUE(frontend().frozenScene() && frontend().frozenScene()->isOnStage());
        shots.emplace_back("the main menu without its picture", screen());
        // The picture has to return before the road goes on; otherwise the later shots would also
        // show the blurred game, and the case of the hidden game would no longer be compared.
        back.isVisible = true;
        frames(1);
        play("widget play\nwait 9\nkey escape\nexpect screen mainMenu\n");
        shots.emplace_back("opened from the game", screen());
        play("key escape\nexpect frontend closed\n");
        EXPECT_FALSE(frontend().hidesGame());
        EXPECT_TRUE(Vantor::instance().SceneManager->getVisual()->isVisible);
        shots.emplace_back("closed again", screen());
        // The game is taken down within the road, so that the second road starts from nothing,
        // with the same seed, and not on top of the first.
        stop();
        vantor::Frontend::freezeWhenHidden = false;
        return shots;
    };
    // The first road leaves the hidden game out and the second makes the still picture at every
    // opening. Both take their shots in the same order, so shots with the same index show the same
    // moment.
    const auto drawn = road(false);
    const auto reference = road(true);
    ASSERT_EQ(drawn.size(), reference.size());
    // Buffers are compared inside EXPECT_TRUE, so a failure prints the shot's name and not a run
    // of pixel bytes.
    for (std::size_t i = 0; i < drawn.size(); ++i)
        EXPECT_TRUE(drawn[i].second == reference[i].second) << drawn[i].first << " differs";
}

// A second press while the layer is open counts as another opening, not as a toggle: two "opened"
// events and no "closed" one. This differs from Escape and Tab, which close an open layer.
TEST_F(MenuLayerTest, TheHudsMenuButtonOpensTheLayerAndPressingItAgainWhileOpenOpensItAgain) {
    start();
    play("widget play\nwait 9\n");
    auto& hud = *vantor::HUD::of(*Vantor::instance().SceneManager);
    record("frontend");
    // The button is pressed the way the HUD hears it: an event from the HUD.
    vantor::EventBus::dispatch(vantor::Event("hud", "buttonPressed", {{"button", "menu"}}));
    EXPECT_TRUE(frontend().isOpen());
    EXPECT_TRUE(hud.isHidden());
    vantor::EventBus::dispatch(vantor::Event("hud", "buttonPressed", {{"button", "menu"}}));
    EXPECT_EQ(recorded("frontend", "opened").size(), 2u);
    EXPECT_TRUE(recorded("frontend", "closed").empty());
}

// Works by comparing before and after. The place, the history, the captions and the scene's frame
// count are noted under the open menu, then clicks and game keys are sent, and none of the four
// may have changed.
TEST_F(MenuLayerTest, ATapOnAHotspotUnderTheMenuDoesNothingAndContinueReturnsExactlyWhereThePlayerWas) {
    start();
    play("widget play\nwait 9\ngoto sample/hall\ntap doorLockers\nwait 0.5\nexpect scene sample/lockers\n"
         "key deleteback\nwait 0.5\nexpect scene sample/hall\nkey escape\n");
    auto& app = Vantor::instance();
    // Plain auto takes copies here, so the values stay those of this moment even if the game's own
    // history or count should move on.
    const auto history = app.SceneManager->sceneHistory();
    const auto frames = app.SceneManager->getCurrentScene()->getFrames();
    // Where the pool door is, and no button of the main menu is.
    const platform::Point key{150, -10};
    // Without a hotspot at this point a click that does nothing would prove nothing. The same
    // point is tapped again at the end, after Continue, and there it does lead to the pool.
    ASSERT_NE(app.SceneManager->getHotspotAt(key.x, key.y), nullptr);
    std::ostringstream taps;
    // For the point 150, -10 this spells "move 150 -10", "press 150 -10", "frames 2", "release 150
    // -10", "frames 2". The frames between press and release give the game time to react to each
    // of them separately.
    taps << "move " << key.x << " " << key.y << "\npress " << key.x << " " << key.y << "\nframes 2\nrelease "
         << key.x << " " << key.y << "\nframes 2\n";
    play(taps.str() + "key i\nkey c\nkey .\nkey deleteback\nwait 1\n");
    EXPECT_EQ(app.SceneManager->getCurrentSceneName().value_or(""), "sample/hall");
    EXPECT_EQ(app.SceneManager->sceneHistory(), history);
    EXPECT_FALSE(app.Captions->currentText());
    EXPECT_EQ(app.SceneManager->getCurrentScene()->getFrames(), frames);
    play("expect screen mainMenu\nwidget play\nexpect scene sample/hall\ntapat 150 -10\nwait 0.5\n"
         "expect scene sample/pool\n");
}

// Escape closes the whole layer and not just the popup, and the popup waits inside it. The address
// kept here shows that the next opening brings back the same object. Cancel then closes the popup
// alone and leaves the menu open.
TEST_F(MenuLayerTest, EscapeWithAPopupInFrontClosesTheLayerAndTheNextOpeningShowsThePopupAgain) {
    start();
    play("widget exit\nexpect popup confirmQuit\n");
    vantor::Popup* popup = frontend().currentPopup();
    ASSERT_TRUE(popup);
    // Clicks on the main menu behind the popup reach nothing.
    const platform::Point credits = frontend().getScreen("mainMenu")->getWidget("credits")->getCentre();
    std::ostringstream click;
    click << "move " << credits.x << " " << credits.y << "\nframes 2\npress " << credits.x << " " << credits.y
          << "\nframes 2\nrelease " << credits.x << " " << credits.y << "\nframes 2\n";
    play(click.str() + "expect screen mainMenu\nexpect popup confirmQuit\nkey escape\nexpect frontend closed\n"
                       "key escape\nexpect popup confirmQuit\n");
    EXPECT_EQ(frontend().currentPopup(), popup);
    play("widget cancel\nexpect popup none\nexpect screen mainMenu\nexpect frontend open\n");
    EXPECT_FALSE(platform::Runtime::quitRequested());
}

// Popups do not stack: opening one hides the one before, and closing it uncovers nothing. The
// hidden one is still kept, so opening it by name again gives the same object and not a new one.
TEST_F(MenuLayerTest, APopupOpenedOverAnotherHidesItAndTheFirstComesBackUnchangedWhenOpenedAgain) {
    start();
    play("widget exit\nexpect popup confirmQuit\n");
    vantor::Popup* first = frontend().currentPopup();
    ASSERT_TRUE(first);
    frontend().openPopup("saveNotExported");
    EXPECT_EQ(frontend().currentPopupName().value_or(""), "saveNotExported");
    EXPECT_FALSE(first->isShown());
    // Closing the second leaves nothing in front: the first does not come back by itself.
    play("widget ok\nexpect popup none\nexpect screen mainMenu\n");
    EXPECT_FALSE(first->isShown());
    frontend().openPopup("confirmQuit");
    EXPECT_EQ(frontend().currentPopup(), first);
    EXPECT_TRUE(first->isShown());
    play("widget cancel\nexpect popup none\n");
}

// The HUD can be hidden for two separate reasons, by the open menu and by the H key. Closing the
// menu lifts only the first, so the HUD stays invisible until H is pressed a second time.
TEST_F(MenuLayerTest, TheHKeyTogglesTheHudBehindTheOpenMenu) {
    start();
    play("widget play\nwait 9\ngoto sample/hall\nwait 0.5\nkey escape\nexpect frontend open\n");
    auto& hud = *vantor::HUD::of(*Vantor::instance().SceneManager);
    ASSERT_FALSE(hud.isForceHidden());
    play("key h\n");
    EXPECT_TRUE(hud.isForceHidden());
    play("key escape\nexpect frontend closed\n");
    EXPECT_LT(hud.group()->alpha, 0.02f) << "still force-hidden once the menu has gone";
    play("key h\n");
    EXPECT_FALSE(hud.isForceHidden());
    EXPECT_EQ(hud.group()->alpha, 1.0f);
}

TEST_F(MenuLayerTest, APopupAskedForBeforeTheLayerIsReadyIsPutOffOnceAndThenOpened) {
    start();
    // A menu layer made but not yet post-initialised, as while start-up is still making managers.
    vantor::Frontend early;
    early.openPopup("confirmQuit");
    EXPECT_FALSE(early.isPopupOpen());
    frames(1);
    EXPECT_EQ(early.currentPopupName().value_or("none"), "confirmQuit");
    // The layer is destroyed by hand before the object goes out of scope, while the game it was
    // made beside is still running.
    early.destroy();
}

// On a desktop the widget under the release decides, not the one under the press. The two drags
// begin at the same button and differ only in where they end, so the end point alone explains the
// different results.
TEST_F(MenuLayerTest, ADesktopReleaseActivatesTheWidgetUnderThePointerAndReleasingOverNothingActivatesNothing) {
    start();
    auto& menu = front();
    // The trailing underscore keeps the name apart from the fixture's play(), which a local called
    // play would hide and which is called below.
    const platform::Point play_ = menu.getWidget("play")->getCentre();
    const platform::Point credits = menu.getWidget("credits")->getCentre();
    // Writes a slow drag: move to the start, press, move to the end, release, with two frames
    // after each step. The pointer is thus over the first widget for some frames before it is
    // pressed.
    auto drag = [](platform::Point from, platform::Point to) {
        std::ostringstream s;
        s << "move " << from.x << " " << from.y << "\nframes 2\npress " << from.x << " " << from.y
          << "\nframes 2\nmove " << to.x << " " << to.y << "\nframes 2\nrelease " << to.x << " " << to.y
          << "\nframes 2\n";
        return s.str();
    };
    // Pressed on Start, released over empty water: nothing happens.
    play(drag(play_, {100, 60}) + "expect frontend open\nexpect screen mainMenu\n");
    // Pressed on Start, released over Credits: the credits open, the game does not start.
    play(drag(play_, credits) + "expect frontend open\nexpect screen credits\n");
}

// The opposite of the desktop rule: the finger goes down on Credits and comes up over Start, and
// the credits open. No move comes before the press, since a finger has no position until it
// touches.
TEST_F(MenuLayerTest, OnAPhoneTheWidgetFirstTouchedTakesTheRelease) {
    start("phone");
    const platform::Point credits = front().getWidget("credits")->getCentre();
    const platform::Point play_ = front().getWidget("play")->getCentre();
    std::ostringstream s;
    s << "press " << credits.x << " " << credits.y << "\nframes 2\nmove " << play_.x << " " << play_.y
      << "\nframes 2\nrelease " << play_.x << " " << play_.y << "\nframes 2\n";
    play(s.str() + "expect screen credits\n");
    // No Exit on a phone.
    EXPECT_FALSE(frontend().getScreen("mainMenu")->getWidget("exit"));
}

struct MenuLayoutCase {
    const char* name;
    bool steam;       // the store's client library lies beside the resources
    bool titleImage;  // the title picture is among the resources
};

class MainMenuLayoutTest : public MenuWorld, public ::testing::WithParamInterface<MenuLayoutCase> {};

// A main menu built over resources of its own: the title picture takes the labels' room and
// moves the buttons down, and a store build has no social bar.
TEST_P(MainMenuLayoutTest, BuildsTheTitleAndTheSocialBarByWhatItFinds) {
    const auto& c = GetParam();
    // The application runs on the usual resources first. The menu under test is a second one,
    // built by hand further down over the changed folder.
    start();
    const std::string base = testsupport::makeTempDir("menu-layout");
    const std::string resources = base + "/res";
    // The real resources linked in, with folders of its own down to the title's.
    const std::filesystem::path real = platform::Storage::directory(platform::Directory::Resource);
    std::filesystem::path from = real, to = resources;
    // The empty first name stands for the resource folder itself. At each level a real folder is
    // made and everything in it is linked except the three folders on the way down, so level one
    // links all but "game" and the next all but "frontend". New files can then be added without
    // touching the real resources.
    for (const char* folder : {"", "game", "frontend", "images"}) {
        from /= folder;
        to /= folder;
        std::filesystem::create_directories(to);
        for (const auto& entry : std::filesystem::directory_iterator(from))
            if (!std::filesystem::exists(to / entry.path().filename()) && entry.path().filename() != "game" &&
                entry.path().filename() != "frontend" && entry.path().filename() != "images")
                std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
    }
    // By now the path has reached the images folder. The main menu's own picture serves as the
    // title, since the test looks at the layout and not at what the picture shows.
    if (c.titleImage)
        std::filesystem::copy_file(real / "game/frontend/images/mainMenu.jpg", to / "title.png");
    // The library's place is beside the resource folder, not in it. The file holds two letters and
    // no code, so its presence is what makes this case differ.
    if (c.steam) std::ofstream(base + "/libsteam_api.so") << "so";
    // The changed directory is in force only while the menu is constructed. It is put back before
    // the first check, so an ASSERT that ends the test early cannot leave later tests reading from
    // the temporary folder.
    const std::string previous = platform::Storage::directory(platform::Directory::Resource);
    platform::Storage::setDirectory(platform::Directory::Resource, resources);
    auto menu = std::make_unique<vantor::MainMenu>();
    platform::Storage::setDirectory(platform::Directory::Resource, previous);

    // "surtitle" exists only in the version with labels, while "title" exists in both and is an
    // Image only when the picture was found.
    EXPECT_EQ(menu->getWidget("surtitle") != nullptr, !c.titleImage);
    ASSERT_TRUE(menu->getWidget("title"));
    EXPECT_EQ(dynamic_cast<vantor::Image*>(menu->getWidget("title")) != nullptr, c.titleImage);
    // The picture needs 60 more units of height, so with it Start moves from -30 to 30 and Exit
    // from 70 to 130. The steps of 25 between the buttons stay the same.
    const float offset = c.titleImage ? 60 : 0;
    const std::pair<const char*, float> buttons[] = {
        {"play", -30}, {"options", -5}, {"moreGames", 20}, {"credits", 45}, {"exit", 70}};
    for (const auto& [id, y] : buttons) {
        ASSERT_TRUE(menu->getWidget(id)) << id;
        EXPECT_FLOAT_EQ(menu->getWidget(id)->getPosition().y, y + offset) << id;
    }
    for (const char* id : {"social-back", "news", "email", "website", "discord", "facebook", "bluesky"})
        EXPECT_EQ(menu->getWidget(id) != nullptr, !c.steam) << id;
    menu->destroy();
}

INSTANTIATE_TEST_SUITE_P(Menu, MainMenuLayoutTest,
                         ::testing::Values(MenuLayoutCase{"Plain", false, false},
                                           MenuLayoutCase{"TitleImage", false, true},
                                           MenuLayoutCase{"Steam", true, false}),
                         [](const ::testing::TestParamInfo<MenuLayoutCase>& info) { return info.param.name; });

// The fixture gathers in "opened" what the game asks the system to open. Comparing whole lists
// checks the order and the number as well: seven clicks, seven links, and the menu still open
// afterwards.
TEST_F(MenuLayerTest, MoreGamesAndTheSocialIconsOpenTheMakersPages) {
    start();
    play("widget moreGames\nwidget news\nwidget email\nwidget website\nwidget discord\nwidget facebook\n"
         "widget bluesky\nexpect frontend open\n");
    using Links = vantor::MainMenu::Links;
    EXPECT_EQ(opened, (std::vector<std::string>{Links::kItch, Links::kNewsletter, Links::kEmail, Links::kWebsite,
                                                Links::kDiscord, Links::kFacebook, Links::kBluesky}));
}

// The save is removed while the popup is open, so a file found afterwards must have been written
// by the OK. The result of the removal is ignored, because there may be no file yet.
TEST_F(MenuLayerTest, ExitAsksFirstAndOkSavesAndQuits) {
    start();
    play("widget exit\nexpect popup confirmQuit\n");
    (void)platform::Storage::remove("game.save", platform::Directory::Documents);
    play("widget ok\n");
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(platform::Storage::isFile("game.save", platform::Directory::Documents));
}

TEST_F(MenuLayerTest, TheCreditsListTheTestersUnderTheirTitleAndBackReturnsToTheMainMenu) {
    start();
    play("widget credits\nexpect screen credits\n");
    auto& credits = front();
    // Two widgets share the id "back": the background and the button.
    ASSERT_EQ(credits.getWidgets("back").size(), 2u);
    vantor::Widget& title = widget("testers-title");
    vantor::Widget& people = widget("testers-people");
    // Positions are centres, so half of each height lies between them when the edges touch. A
    // title 20 high at y 0 with people 40 high puts the people at 0 + 10 + 20 = 30.
    EXPECT_NEAR(people.getPosition().y, title.getPosition().y + title.getHeight() / 2 + people.getHeight() / 2, 0.01);
    play("widget back\nexpect screen mainMenu\n");
}

// The credits document is given as JSON text and parsed by the test; "line" is what must come out,
// bullets included.
struct TestersCase {
    const char* name;
    const char* credits;
    const char* line;
};

// No menu world is needed: testersLine is called on the class itself with a parsed document,
// without a running game.
class TestersLineTest : public ::testing::TestWithParam<TestersCase> {};

TEST_P(TestersLineTest, JoinsTheNamesWithBulletsBetweenThem) {
    EXPECT_EQ(vantor::Credits::testersLine(Json::parse(GetParam().credits)), GetParam().line);
}

// Whatever is not a list of names gives an empty line and no exception. In the last row 3 and null
// are dropped before the joining, so one bullet stands between Ann and Cy and not three.
INSTANTIATE_TEST_SUITE_P(
    Credits, TestersLineTest,
    ::testing::Values(TestersCase{"Empty", R"({"testers": []})", ""},
                      TestersCase{"Missing", R"({})", ""},
                      TestersCase{"NotAnObject", R"([1, 2])", ""},
                      TestersCase{"NotAList", R"({"testers": "Ann"})", ""},
                      TestersCase{"One", R"({"testers": ["Ann"]})", "Ann"},
                      TestersCase{"Three", R"({"testers": ["Ann", "Bo", "Cy"]})", "Ann \u2022 Bo \u2022 Cy"},
                      TestersCase{"OddEntriesSkipped", R"({"testers": ["Ann", 3, null, "Cy"]})", "Ann \u2022 Cy"}),
    [](const ::testing::TestParamInfo<TestersCase>& info) { return info.param.name; });

}  // namespace
