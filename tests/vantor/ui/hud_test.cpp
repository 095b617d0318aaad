// The HUD in a running game: placement by the safe area, the visibility rules of every frame,
// the "h" key, and clicks through the real input path with their sounds and "hud" events.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Window.h"
#include "platform/display/Image.h"
#include "platform/storage/Storage.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Captions.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/content/Hotspot.h"
#include "vantor/ui/HUD.h"
#include "vantor/ui/HudButton.h"
#include "vantor/ui/InventoryView.h"
#include "vantor/ui/UiWorld.h"

using uitest::UiWorld;
using vantor::Vantor;

namespace {

// The keys that getButton takes; they are also part of the picture file names. A button has to be
// listed here for visibleButtons to report it. The closed and open forms of a button are two
// buttons with keys of their own, though a click sends an id without that ending.
const std::vector<std::string> kAllButtons = {"menu",
                                              "hints",
                                              "back",
                                              "inventory-closed",
                                              "inventory-open",
                                              "camera",
                                              "photoAlbum-closed",
                                              "photoAlbum-open",
                                              "previousPage",
                                              "nextPage"};

class HudTest : public UiWorld {
protected:
    // Hotspot events are recorded as well, so that a test can show that a click on the HUD did not
    // reach the scene behind it.
    void SetUp() override {
        UiWorld::SetUp();
        startGame();
        record("hud");
        record("hotspot");
    }

    // Asks each button for its own visibility, not for the transparency of the group, so a HUD
    // that is merely transparent still reports its buttons. A set makes the comparison independent
    // of the order of the keys.
    static std::set<std::string> visibleButtons() {
        std::set<std::string> out;
        for (const auto& key : kAllButtons)
            if (hud().getButton(key)->isVisible()) out.insert(key);
        return out;
    }

    // Keeps order and repeats: a click that sent its event twice would give two entries and fail
    // the comparisons with a single id.
    std::vector<std::string> sentButtons() const {
        std::vector<std::string> out;
        for (const auto& e : recorded("hud", "buttonPressed")) out.push_back(e.text("button"));
        return out;
    }
};

TEST_F(HudTest, ButtonsSitInsideTheSafeAreaAtTheirOffsets) {
    struct Case {
        std::string key;
        std::string edgeX;  // "left", "right" or "centre"
        std::string edgeY;  // "top", "bottom" or "centre"
        // Distances inwards from the named edges, so they are positive on the right and at the
        // bottom too. With "centre" the vertical one is not used.
        float ox, oy;
    };
    const std::vector<Case> cases = {
        {"menu", "left", "top", 20, 10},
        {"hints", "right", "top", 10, 10},
        {"back", "left", "bottom", 25, 75},
        {"inventory-closed", "left", "bottom", 15, 10},
        {"inventory-open", "left", "bottom", 15, 10},
        {"camera", "right", "bottom", 20, 10},
        {"photoAlbum-closed", "right", "bottom", 20, 70},
        {"photoAlbum-open", "right", "bottom", 14, 70},
        {"previousPage", "left", "centre", 20, 10},
        {"nextPage", "right", "centre", 20, 10},
    };
    const platform::Rect safe = platform::Window::safeArea();
    const float left = safe.x, top = safe.y;
    // The safe area is taken to leave the same margin on both sides: content 480 wide with safe.x
    // = 10 has its right edge at 470, and an offset of 20 then puts the button's right side at
    // 450.
    const float right = platform::Window::contentWidth() - safe.x;
    const float bottom = platform::Window::contentHeight() - safe.y;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const vantor::HudButton* button = hud().getButton(c.key);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->defaultImage(), nullptr) << "the HUD art is missing";
        float naturalW = 0, naturalH = 0;
        ASSERT_TRUE(platform::ImageNode::naturalSize("vantor/images/hud/button-" + c.key + "-default.png",
                                                     platform::Directory::Resource, naturalW, naturalH));
        const platform::Bounds b = button->defaultImage()->contentBounds();
        // Buttons are drawn at 0.6 of their natural size: a picture 100 wide covers 60 units.
        EXPECT_NEAR(b.width(), naturalW * 0.6f, 0.01f);
        EXPECT_NEAR(b.height(), naturalH * 0.6f, 0.01f);
        if (c.edgeX == "left") {
            EXPECT_NEAR(b.xMin - left, c.ox, 0.01f);
        }
        if (c.edgeX == "right") {
            EXPECT_NEAR(right - b.xMax, c.ox, 0.01f);
        }
        if (c.edgeY == "top") {
            EXPECT_NEAR(b.yMin - top, c.oy, 0.01f);
        }
        if (c.edgeY == "bottom") {
            EXPECT_NEAR(bottom - b.yMax, c.oy, 0.01f);
        }
        if (c.edgeY == "centre") {
            // The middle of the picture is compared with the middle of the content, not with an
            // offset from an edge.
            EXPECT_NEAR((b.yMin + b.yMax) / 2, platform::Window::contentCentreY(), 0.01f);
        }
    }
}

TEST_F(HudTest, EachPictureOfAButtonKeepsItsOwnNaturalSize) {
    // A button whose "over" picture is narrower than its default one.
    namespace fs = std::filesystem;
    const fs::path hudArt = fs::path(platform::Storage::directory(platform::Directory::Resource)) / "vantor/images/hud";
    // The copies take the "button-<key>-<state>.png" names that the key "uneven" leads to. They
    // are left in the resource directory, and without overwrite_existing copy_file would fail on
    // the next run when it finds them there.
    fs::copy_file(hudArt / "button-menu-default.png", hudArt / "button-uneven-default.png",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(hudArt / "button-nextPage-over.png", hudArt / "button-uneven-over.png",
                  fs::copy_options::overwrite_existing);
    float defaultW = 0, defaultH = 0, overW = 0, overH = 0;
    ASSERT_TRUE(platform::ImageNode::naturalSize("vantor/images/hud/button-uneven-default.png",
                                                 platform::Directory::Resource, defaultW, defaultH));
    ASSERT_TRUE(platform::ImageNode::naturalSize("vantor/images/hud/button-uneven-over.png",
                                                 platform::Directory::Resource, overW, overH));
    // With two pictures of the same size the checks below would pass even if one size were used
    // for both.
    ASSERT_NE(defaultW, overW) << "the fixture needs pictures of two sizes";

    // Built directly in the HUD's group, with the same 0.6 scale as the game's own buttons.
    vantor::HudButton button("uneven", "", vantor::HudButton::Place::top_left, hud().group(), 0.6f);
    ASSERT_NE(button.overImage(), nullptr);
    // The pictures report their unscaled width, the button its scaled one: a default picture 50
    // wide gives 50 here and 30 for the button.
    EXPECT_FLOAT_EQ(button.defaultImage()->width(), defaultW);
    EXPECT_FLOAT_EQ(button.overImage()->width(), overW);
    EXPECT_FLOAT_EQ(button.overImage()->height(), overH);
    EXPECT_FLOAT_EQ(button.width(), defaultW * 0.6f) << "the place and area follow the default picture";
}

TEST_F(HudTest, VisibilityFollowsTheStateOfTheGameEveryFrame) {
    struct Case {
        const char* name;
        // What is done to a fresh game before the buttons are looked at: a scene change, a
        // caption, the open bar, a photo.
        bool history, talking, barOpen, photo;
        std::set<std::string> visible;
    };
    // Without photos the album buttons stay hidden; the page turners need the open album;
    // "hints" is hidden on every frame.
    const std::vector<Case> cases = {
        {"new game", false, false, false, false, {"menu", "inventory-closed", "camera"}},
        {"after a scene change", true, false, false, false, {"back", "menu", "inventory-closed", "camera"}},
        {"while a caption shows", false, true, false, false, {"inventory-closed", "camera"}},
        {"bar open", false, false, true, false, {"menu", "inventory-open", "camera"}},
        {"after a photo", false, false, false, true, {"menu", "inventory-closed", "camera", "photoAlbum-closed"}},
        {"all at once", true, true, true, true, {"back", "inventory-open", "camera", "photoAlbum-closed"}},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has started the game for the first case. The others need a new one, because a
        // visited scene, a caption or an open bar would carry over.
        if (!first) {
            stopGame();
            startGame();
        }
        first = false;
        auto& app = Vantor::instance();
        if (c.history) app.SceneManager->goToScene("ui/hall");
        if (c.talking) app.Captions->speak("|The tiles are still wet.|");
        if (c.barOpen) app.Inventory->open();
        if (c.photo) {
            app.Camera->takePhoto();
            frames(1);  // the file is written
        }
        // The buttons are brought up to date by a frame and not by the calls above, so at least
        // one has to run before they are read.
        frames(1);
        EXPECT_EQ(visibleButtons(), c.visible);
    }
}

TEST_F(HudTest, ButtonsFollowWhenTheStateChangesBack) {
    auto& app = Vantor::instance();
    app.Inventory->open();
    frames(1);
    EXPECT_TRUE(hud().getButton("inventory-open")->isVisible());
    // The bar's state changes at once, but its buttons follow in the next frame, hence a frame
    // after each change in this test.
    app.Inventory->close();
    frames(1);
    EXPECT_FALSE(hud().getButton("inventory-open")->isVisible());
    EXPECT_TRUE(hud().getButton("inventory-closed")->isVisible());

    app.Captions->speak("|Drip.|");
    frames(1);
    EXPECT_FALSE(hud().getButton("menu")->isVisible());
    app.Captions->stopTalking();
    frames(1);
    EXPECT_TRUE(hud().getButton("menu")->isVisible());
}

TEST_F(HudTest, ClicksSendTheButtonIdWithTheClickSoundExceptForTheCamera) {
    struct Case {
        std::string key, id;
        bool clickSound;
    };
    // All cases share one game, so the inventory comes last: its click opens the bar, which
    // replaces the closed button by the open one.
    const std::vector<Case> cases = {
        {"menu", "menu", true},
        {"camera", "camera", false},
        {"inventory-closed", "inventory", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Without these two, the event and the sound of the case before would count for this one.
        clearRecorded();
        silence();
        const platform::Point at = buttonCentre(c.key);
        hover(at.x, at.y);
        press(at.x, at.y);
        EXPECT_TRUE(hud().getButton(c.key)->overImage()->isVisible) << "pressed shows the over image";
        EXPECT_TRUE(sentButtons().empty()) << "nothing is sent on the press";
        release(at.x, at.y);
        EXPECT_FALSE(hud().getButton(c.key)->overImage()->isVisible);
        EXPECT_EQ(sentButtons(), std::vector<std::string>{c.id});
        // Checks both ways: the sound must play for the other buttons and must be missing for the
        // camera, which has a shutter sound of its own.
        EXPECT_EQ(isPlaying("hud-pressButton"), c.clickSound);
        if (c.clickSound) {
            EXPECT_EQ(playedVolume("hud-pressButton"), 0.5);
        }
    }
    // The inventory's answer to its button.
    EXPECT_TRUE(Vantor::instance().Inventory->isOpen());
}

TEST_F(HudTest, PressElsewhereAndReleaseOverAButtonSendsWithoutTheSound) {
    const platform::Point at = buttonCentre("menu");
    silence();
    // The event depends only on where the pointer is let go, while the click sound also needs the
    // press to have begun on the button.
    press(0, 20);
    moveTo(at.x, at.y);
    release(at.x, at.y);
    EXPECT_EQ(sentButtons(), std::vector<std::string>{"menu"});
    EXPECT_FALSE(isPlaying("hud-pressButton"));
}

TEST_F(HudTest, PressOnAButtonAndReleaseElsewhereSendsNothingAndLetsTheButtonGo) {
    const platform::Point at = buttonCentre("menu");
    silence();
    hover(at.x, at.y);
    press(at.x, at.y);
    moveTo(0, 20);
    release(0, 20);
    EXPECT_TRUE(sentButtons().empty());
    // The release happened off the button and still has to clear its pressed state. If that state
    // stayed, the release at the end of this test would pass for the end of a real click and play
    // the sound.
    EXPECT_FALSE(hud().getButton("menu")->isPressed());
    EXPECT_FALSE(hud().getButton("menu")->overImage()->isVisible);
    // A later click that starts elsewhere is not heard as this one's release.
    press(0, 20);
    moveTo(at.x, at.y);
    release(at.x, at.y);
    EXPECT_FALSE(isPlaying("hud-pressButton"));
}

TEST_F(HudTest, HiddenHudStillTakesClicksButHiddenButtonsNever) {
    // Hiding lowers the alpha of the group and leaves the buttons visible, which is why the menu
    // button can still be clicked.
    hud().hide();
    frames(1);
    EXPECT_FLOAT_EQ(hud().group()->alpha, vantor::HUD::kHiddenAlpha);
    const platform::Point menu = buttonCentre("menu");
    click(menu.x, menu.y);
    EXPECT_EQ(sentButtons(), std::vector<std::string>{"menu"});

    clearRecorded();
    // Three buttons that a new game does not show: "hints" is hidden on every frame, the album
    // button waits for a photo and the page turner for an open album.
    for (const char* key : {"hints", "photoAlbum-closed", "nextPage"}) {
        const platform::Point at = buttonCentre(key);
        click(at.x, at.y);
    }
    EXPECT_TRUE(sentButtons().empty());
}

TEST_F(HudTest, BackButtonGoesToThePreviousScene) {
    const platform::Point door = hotspotCentre("door");
    click(door.x, door.y);
    // 20 frames, a third of a second, give the scene change time to finish before the scene's name
    // is read.
    frames(20);
    auto& scenes = *Vantor::instance().SceneManager;
    ASSERT_EQ(scenes.getCurrentSceneName(), "ui/hall");
    EXPECT_TRUE(hud().getButton("back")->isVisible());
    const platform::Point back = buttonCentre("back");
    click(back.x, back.y);
    frames(20);
    EXPECT_EQ(scenes.getCurrentSceneName(), "ui/room");
    // Going back uses up the history entry. If it counted as one more visit, the button would show
    // again in the first room.
    EXPECT_FALSE(hud().getButton("back")->isVisible());
}

TEST_F(HudTest, AHotspotUnderAButtonCannotBePicked) {
    // The room's "corner" hotspot lies partly under the menu button.
    const platform::Point menu = buttonCentre("menu");
    const platform::Point corner = hotspotCentre("corner");
    // The point of the hotspot nearest to the middle of the button, kept inside a box of 29 by 19
    // around the hotspot's centre. With the corner at x = -150 and the button at x = -200, it is
    // -179.
    const float x = std::clamp(menu.x, corner.x - 29, corner.x + 29);
    const float y = std::clamp(menu.y, corner.y - 19, corner.y + 19);
    // A single button is asked in content coordinates, so the content's centre is added, while the
    // HUD's positionInBounds takes centred points as they are.
    ASSERT_TRUE(hud().getButton("menu")->isPositionInBounds(x + platform::Window::contentCentreX(),
                                                            y + platform::Window::contentCentreY()))
        << "the fixture's corner hotspot should overlap the menu button";
    click(x, y);
    EXPECT_EQ(sentButtons(), std::vector<std::string>{"menu"});
    EXPECT_TRUE(recorded("hotspot").empty());
}

TEST_F(HudTest, DraggingAPressedHotspotOntoAButtonDropsItButLeavesItPressed) {
    auto& scenes = *Vantor::instance().SceneManager;
    const platform::Point menu = buttonCentre("menu");
    const platform::Point corner = hotspotCentre("corner");
    // The corner's far end lies clear of the menu button.
    const platform::Point clear{corner.x + 25, corner.y + 15};
    ASSERT_FALSE(hud().positionInBounds(clear.x, clear.y));
    hover(clear.x, clear.y);
    press(clear.x, clear.y);
    // Kept because primaryHotspot gives null as soon as the pointer is over the HUD, and the
    // pressed state is still to be checked then. The pointer serves only while this scene stays.
    vantor::Hotspot* pressed = scenes.primaryHotspot();
    ASSERT_NE(pressed, nullptr);
    ASSERT_EQ(pressed->getID(), "corner");

    moveTo(menu.x, menu.y);
    frames(1);
    EXPECT_EQ(scenes.primaryHotspot(), nullptr) << "over the HUD nothing is picked, held or not";
    EXPECT_TRUE(pressed->isPressed());
    release(menu.x, menu.y);
    EXPECT_TRUE(recorded("hotspot", "released").empty()) << "let go over the HUD: no release";
    EXPECT_TRUE(pressed->isPressed()) << "it stays pressed";

    // Only pressing and releasing it again lets it go, with its release.
    click(clear.x, clear.y);
    // One release in the whole test: the drop over the HUD added none, and this click adds its
    // own.
    ASSERT_EQ(recorded("hotspot", "released").size(), 1u);
    EXPECT_EQ(recorded("hotspot", "released")[0].text("id"), "corner");
    EXPECT_FALSE(pressed->isPressed());
}

TEST_F(HudTest, HKeyForceHidesAndShowsAgain) {
    key("h");
    EXPECT_TRUE(hud().isForceHidden());
    EXPECT_FLOAT_EQ(hud().group()->alpha, vantor::HUD::kHiddenAlpha);
    EXPECT_TRUE(hud().getButton("menu")->isVisible()) << "force-hiding only makes the HUD transparent";
    // What shows the HUD from outside (after a photo, say) leaves it transparent.
    hud().show();
    EXPECT_FLOAT_EQ(hud().group()->alpha, vantor::HUD::kHiddenAlpha);
    key("h");
    EXPECT_FALSE(hud().isForceHidden());
    EXPECT_FLOAT_EQ(hud().group()->alpha, 1.0f);
}

TEST_F(HudTest, WhileForceHiddenEveryButtonAreaCountsAsHud) {
    const platform::Point hints = buttonCentre("hints");
    const platform::Point menu = buttonCentre("menu");
    EXPECT_FALSE(hud().positionInBounds(hints.x, hints.y)) << "a hidden button is not HUD";
    EXPECT_TRUE(hud().positionInBounds(menu.x, menu.y));

    // While the HUD is hidden as well, the usual rule holds and only visible buttons count. The
    // last part of the test ends the hiding but not the force-hiding, and then the invisible
    // "hints" counts too.
    key("h");  // force-hidden, and hidden by it
    EXPECT_FALSE(hud().positionInBounds(hints.x, hints.y));
    EXPECT_TRUE(hud().positionInBounds(menu.x, menu.y));

    hud().show();  // force-hidden but not hidden
    EXPECT_TRUE(hud().positionInBounds(hints.x, hints.y));
    // Even then only the button areas count; the middle of the screen stays free for the scene.
    EXPECT_FALSE(hud().positionInBounds(0, 0));
}

TEST_F(HudTest, HKeyWorksUnderTheTitleCardWhileClicksAreIgnored) {
    auto& app = Vantor::instance();
    app.Chapters->goTo(0);
    frames(1);
    ASSERT_TRUE(app.Chapters->beingShown());

    // The key is obeyed while the card is up, but the click after it must leave no trace: neither
    // an event nor a pressed button.
    key("h");
    EXPECT_TRUE(hud().isForceHidden());
    const platform::Point menu = buttonCentre("menu");
    click(menu.x, menu.y);
    EXPECT_TRUE(sentButtons().empty());
    EXPECT_FALSE(hud().getButton("menu")->isPressed());
}

}  // namespace
