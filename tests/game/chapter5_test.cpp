// Chapter 5 on the build's resource tree, for what its walkthrough scripts cannot see or hear:
// the dark room's beeps and what a photo's flash shows (on screen and in the capture itself),
// the held buttons' three seconds, the plates' sounds, and a saved game restarted mid-chapter.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/ContentWorld.h"
#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Image.h"
#include "platform/display/Node.h"
#include "platform/display/Shapes.h"
#include "support/Headless.h"
#include "vantor/core/EventBus.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Inventory.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/content/Scene.h"

namespace {

// Two kinds of fixture drive the chapter. The dark room and the plates start directly in their
// scene, and their tests handle its objects, flags and sounds from C++. The held buttons and the
// restart run the whole game through text scripts given to play(). The photo tests first ask which
// star is showing, then turn its number into a place to sample in the pixels read back from the
// screen. Frame drawing is a switch on the runtime, not on a fixture, so a test that changes it
// keeps the old value and puts it back.
constexpr const char* kDark = "chapter5/corridor/storage/dark";

// The star shown now: the one of "1" to "3" that is visible.
int shownStar(vantor::Scene& scene) {
    int shown = 0;
    for (int star = 1; star <= 3; ++star) {
        auto* object = scene.getObject(std::to_string(star));
        // A second visible star turns the result into -1, and a third keeps it there, while no
        // visible star leaves 0. A caller's check for at least 1 therefore refuses both "none" and
        // "several".
        if (object && object->isVisible().value_or(false)) shown = shown ? -1 : star;
    }
    return shown;
}

// Mean brightness (0 to 255) of the last frame over a square of content units around a point in
// centred coordinates.
float brightness(const std::vector<std::uint8_t>& rgba, int width, int height, float cx, float cy, float half) {
    const float scale = platform::Window::contentScale();
    // Centred coordinates become content coordinates by adding the centre, then frame pixels by
    // taking off the visible origin and scaling. With a centre of 240, an origin of 0 and a scale
    // of 2, x = -130 lands on pixel 220.
    auto px = [&](float x) {
        return static_cast<int>((x + platform::Window::contentCentreX() - platform::Window::visibleOriginX()) * scale);
    };
    auto py = [&](float y) {
        return static_cast<int>((y + platform::Window::contentCentreY() - platform::Window::visibleOriginY()) * scale);
    };
    double sum = 0;
    int n = 0;
    // Both ends are included, so a half size of 20 at scale 1 covers 41 by 41 pixels.
    for (int y = py(cy - half); y <= py(cy + half); ++y)
        for (int x = px(cx - half); x <= px(cx + half); ++x) {
            // Pixels beyond the frame are left out of the sum and the count alike, so they do not
            // darken the mean.
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            // Rows follow one another with four bytes to a pixel; the fourth, alpha, takes no part
            // in the mean.
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
            sum += (rgba[at] + rgba[at + 1] + rgba[at + 2]) / 3.0;
            ++n;
        }
    // A square wholly outside the frame gives 0, the same value as black, instead of a division by
    // zero.
    return n ? static_cast<float>(sum / n) : 0;
}

class DarkRoomTest : public contenttest::ContentWorld {
protected:
    [[nodiscard]] std::optional<std::string> startScene() const override { return kDark; }

    // Beeps heard over the next `s` seconds (they come at least a quarter second apart).
    static int beepsOver(double s) {
        int beeps = 0;
        // A beep from before the call would otherwise be counted in its first frame.
        forget("beep");
        // Time is counted at 60 frames a second, so 1.9 s is 114 frames.
        const int n = static_cast<int>(s * 60);
        for (int i = 0; i < n; ++i) {
            frames(1);
            // The record of a played sound stays until it is forgotten. Clearing it after each
            // count lets the next beep show up and keeps one beep from being counted on every
            // later frame.
            if (played("beep")) ++beeps, forget("beep");
        }
        return beeps;
    }

    static float lightAlpha(int star) { return alphaOf("light" + std::to_string(star)); }
};

TEST_F(DarkRoomTest, TheFirstStarIsSilentAndEachLaterOneBeepsItsNumberEveryTwoSeconds) {
    // Sounds only: no frame needs drawing.
    const bool drawing = platform::Runtime::headlessFrameDrawing();
    platform::Runtime::setHeadlessFrameDrawing(false);
    // The starting star is read from the scene, not assumed, so the test holds whichever of the
    // three comes first.
    const int first = shownStar(scene());
    ASSERT_GE(first, 1);
    // Entering: the first star shows without a beep.
    EXPECT_EQ(beepsOver(1.9), 0);
    int star = first;
    for (int step = 0; step < 4; ++step) {
        // The stars go round: 1 leads to 2, 2 to 3, and 3 back to 1.
        const int next = star % 3 + 1;
        // The two calls cover 12 and 102 frames, 114 together, against 120 between stars. Each
        // window thus opens 6 frames earlier relative to the change: about 6 frames before it in
        // the first round and 24 in the fourth, which still leaves room for three beeps. More
        // rounds or slower beeps would use that room up.
        EXPECT_EQ(beepsOver(0.2) + beepsOver(1.7), next) << "star " << next;
        EXPECT_EQ(shownStar(scene()), next);
        star = next;
    }
    platform::Runtime::setHeadlessFrameDrawing(drawing);
}

TEST_F(DarkRoomTest, APhotoLightsTheStarShowingAndTheCaptureCarriesItsLetters) {
    const bool drawing = platform::Runtime::headlessFrameDrawing();
    platform::Runtime::setHeadlessFrameDrawing(false);
    seconds(0.5);
    platform::Runtime::setHeadlessFrameDrawing(drawing);
    const int star = shownStar(scene());
    ASSERT_GE(star, 1);
    // Stars 1, 2 and 3 stand at x = -130, 0 and 130.
    const float starX = -130.0f + 130.0f * static_cast<float>(star - 1);
    // The letters sit 44 units under the star; in the dark they cannot be told from the wall.
    frames(1);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::Capture::screenPixels(rgba, w, h));
    // The square reaches from -46 to -6 in height, around the letters. This reading is the
    // baseline for the lit wall further down.
    const float darkWall = brightness(rgba, w, h, starX, -26, 20);
    EXPECT_LT(darkWall, 20);

    auto capture = vantor::Scene::captureScreen();
    ASSERT_TRUE(capture);
    // The lights are read with no frame run since the capture, so the fade has not begun: the
    // showing star's light is at exactly 1 and the other two rest at 0.01.
    for (int s = 1; s <= 3; ++s) EXPECT_FLOAT_EQ(lightAlpha(s), s == star ? 1.0f : 0.01f) << "light " << s;

    // What the camera keeps: the capture alone, drawn over a black screen.
    auto cover = platform::RectNode::create(2000, 2000);
    cover->setFillColour({0, 0, 0, 1});
    cover->x = platform::Window::contentCentreX();
    cover->y = platform::Window::contentCentreY();
    // The cover goes in before the capture, so the capture is drawn over it and the live room adds
    // nothing to the pixels.
    platform::Stage::root()->insert(cover);
    // The capture is placed around a centre of 0, while the stage root counts from its corner.
    // Adding the centre keeps the offset the capture already has.
    capture->x += platform::Window::contentCentreX();
    capture->y += platform::Window::contentCentreY();
    platform::Stage::root()->insert(capture);
    frames(1);
    ASSERT_TRUE(platform::Capture::screenPixels(rgba, w, h));
    const float litWall = brightness(rgba, w, h, starX, -26, 20);
    // The comparison is with a neighbouring star: the one to the right, or for star 3, which has
    // none there, the middle one at x = 0.
    const float otherWall = brightness(rgba, w, h, starX + (star == 3 ? -130.0f : 130.0f), -26, 20);
    cover->removeSelf();
    capture->removeSelf();
    // The limit is relative to the same spot before the flash: a dark reading of 10 asks for more
    // than 50 here.
    EXPECT_GT(litWall, darkWall + 40) << "the flash shows the painted wall in the photo";
    EXPECT_LT(otherWall, 20) << "the other stars stay dark";

    // The light fades by 0.001 a frame: about a thousand frames from full to off.
    platform::Runtime::setHeadlessFrameDrawing(false);
    frames(100);
    platform::Runtime::setHeadlessFrameDrawing(drawing);
    // One frame ran for the pixel reading and 100 more here, so the light is near 1 - 101 x 0.001
    // = 0.899. The tolerance allows for that extra frame.
    EXPECT_NEAR(lightAlpha(star), 0.9f, 0.002f);
}

TEST_F(DarkRoomTest, TheCamerasPhotoFileShowsTheStarItsFlashLit) {
    const bool drawing = platform::Runtime::headlessFrameDrawing();
    platform::Runtime::setHeadlessFrameDrawing(false);
    seconds(0.5);
    const int star = shownStar(scene());
    ASSERT_GE(star, 1);
    const float starX = -130.0f + 130.0f * static_cast<float>(star - 1);
    auto& camera = *vantor::Vantor::instance().Camera;
    camera.takePhoto();
    frames(1);  // the file is written
    ASSERT_EQ(camera.countPhotos(), 1);
    EXPECT_EQ(camera.getPhotos()[0].scene, kDark);

    // The JPEG alone, over a black screen.
    auto cover = platform::RectNode::create(2000, 2000);
    cover->setFillColour({0, 0, 0, 1});
    cover->x = platform::Window::contentCentreX();
    cover->y = platform::Window::contentCentreY();
    platform::Stage::root()->insert(cover);
    auto photo = platform::ImageNode::create(camera.getPhotos()[0].filename, platform::Window::visibleContentWidth(),
                                             platform::Window::visibleContentHeight(), platform::Directory::Documents);
    ASSERT_TRUE(photo);
    // The image is placed by its centre, so half the visible size is added to the visible origin
    // to make it fill the view.
    photo->x = platform::Window::visibleOriginX() + platform::Window::visibleContentWidth() / 2;
    photo->y = platform::Window::visibleOriginY() + platform::Window::visibleContentHeight() / 2;
    platform::Stage::root()->insert(photo);
    // Only this frame has to be drawn, because the pixel reading below takes what the last drawn
    // frame left.
    platform::Runtime::setHeadlessFrameDrawing(true);
    frames(1);
    platform::Runtime::setHeadlessFrameDrawing(drawing);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::Capture::screenPixels(rgba, w, h));
    const float litWall = brightness(rgba, w, h, starX, -26, 20);
    const float otherWall = brightness(rgba, w, h, starX + (star == 3 ? -130.0f : 130.0f), -26, 20);
    cover->removeSelf();
    photo->removeSelf();
    EXPECT_GT(litWall, 60) << "the photo shows the painted wall the flash lit";
    EXPECT_LT(otherWall, 20) << "the other stars stay dark";
}

TEST_F(DarkRoomTest, TheRoomStopsListeningForPhotosWhenLeft) {
    // After the room is left, this pointer serves only as the key to look up the listener; the
    // test itself never dereferences it.
    const vantor::Script* script = scene().getScript();
    ASSERT_TRUE(script);
    EXPECT_TRUE(vantor::EventBus::hasListener("camera", script));
    manager().goToScene("chapter5/corridor", true);
    frames(2);
    EXPECT_FALSE(vantor::EventBus::hasListener("camera", script));
    // The event is sent by hand, so a handler left behind by the room would run now and could show
    // up in the errors checked below.
    vantor::EventBus::dispatch(vantor::Event("camera", "prePhoto"));
    frames(1);
    EXPECT_TRUE(errors.empty());
}

struct Hold {
    const char* scene;
    // This only names the case in test output; the press itself is aimed by x and y.
    const char* button;
    float x, y;
    double seconds;
    const char* caption;  // "" for none
    // When false, the flag is expected to be null, meaning never set, and not to hold false.
    bool setsFlag;
};

// GoogleTest finds this overload by the argument's type and uses it to describe a case, in place
// of a dump of the struct's bytes.
void PrintTo(const Hold& hold, std::ostream* out) { *out << hold.button << " held " << hold.seconds << " s"; }

class HeldButtonTest : public contenttest::WholeGame, public ::testing::WithParamInterface<Hold> {
protected:
    [[nodiscard]] std::string requiredFile() const override {
        return "game/scenes/chapter5/corridor/changingRoom/shirt/scene.json";
    }
    void SetUp() override {
        WholeGame::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be asked
        // about here before any script is played.
        if (!IsSkipped()) play("wait 9\nexpect card hidden\n");
    }
};

// A hold counts scene frames from the press: three seconds are the frame rate x 3 of them.
TEST_P(HeldButtonTest, OnlyAHoldOfThreeSecondsCounts) {
    const Hold& hold = GetParam();
    const std::string at = std::to_string(hold.x) + " " + std::to_string(hold.y);
    // The pointer rests on the spot for two frames before the press, and two frames follow the
    // release before the caption and the flag are checked.
    play(std::string("goto ") + hold.scene + "\nmove " + at + "\nframes 2\npress " + at + "\nwait " +
         std::to_string(hold.seconds) + "\nrelease " + at + "\nframes 2\n");
    play(std::string("expect caption ") + (*hold.caption ? hold.caption : "none") + "\n");
    play(std::string("expect flag chapter5ButtonPressed ") + (hold.setsFlag ? "true" : "null") + "\n");
}

constexpr const char* kShirt = "chapter5/corridor/changingRoom/shirt";
constexpr const char* kPanel = "chapter5/corridor/changingRoom/buttons";

// The pairs at 2.9 and 3.0 seconds close in on the limit: at 60 frames a second that is 174 frames
// against 180. The 3.5 second cases show that a long hold on the other buttons still sets nothing.
INSTANTIATE_TEST_SUITE_P(
    Buttons, HeldButtonTest,
    ::testing::Values(Hold{kShirt, "button1", 0, -118, 2.9, "It's just a button, I think?", false},
                      Hold{kShirt, "button1", 0, -118, 3.0, "That did it.", true},
                      Hold{kShirt, "button3", 0, -26, 3.5, "It's just a button, I think?", false},
                      Hold{kPanel, "buttonTop", 0, -80, 3.0, "That didn't seem to do anything.", false},
                      Hold{kPanel, "buttonTop", 0, -80, 2.9, "", false},
                      Hold{kPanel, "buttonLeft", -70, -10, 3.5, "", false}));

TEST_F(HeldButtonTest, TheShirtsButtonSetsItsFlagOnceAndThenIsJustAButton) {
    play("goto chapter5/corridor/changingRoom/shirt\nmove 0 -118\nframes 2\npress 0 -118\nwait 3\nrelease 0 -118\n"
         "frames 2\nexpect caption That did it.\nexpect puzzle chapter5Shirt solved\nexpect object key visible\n"
         "wait 3\npress 0 -118\nwait 3.2\nrelease 0 -118\nframes 2\n"
         "expect caption I guess now it's just back to being a regular button.\nexpect flag chapter5ButtonPressed true\n");
}

class PlatesTest : public contenttest::ContentWorld {
protected:
    [[nodiscard]] std::optional<std::string> startScene() const override {
        return "chapter5/corridor/changingRoom/food";
    }
    static void tapPlate(const std::string& id) {
        press(id);
        release(id);
    }
};

TEST_F(PlatesTest, ASwapSoundsAndASecondTapOnTheSamePlateOnlyDeselects) {
    forget("chapter5-platePlace");
    tapPlate("plate2");
    EXPECT_GT(alphaOf("image2_over"), 0.5f);
    tapPlate("plate2");
    EXPECT_FALSE(played("chapter5-platePlace"));
    // A missing visibility value counts as visible here, so the check fails instead of passing by
    // default.
    EXPECT_FALSE(scene().getObject("image2_over")->isVisible().value_or(true));
    // An unset flag becomes a null Json and fails the comparison. The order is still the starting
    // one, as selecting and deselecting move nothing.
    EXPECT_EQ(flags().get("chapter5-foodOrder").value_or(vantor::Json()),
              (vantor::Json{"bread", "fish", "egg", "beans"}));

    // Plates 1 and 4 trade bread and beans, and the two between them keep their food.
    tapPlate("plate1");
    tapPlate("plate4");
    EXPECT_TRUE(played("chapter5-platePlace"));
    EXPECT_EQ(flags().get("chapter5-foodOrder").value_or(vantor::Json()),
              (vantor::Json{"beans", "fish", "egg", "bread"}));
    // Each plate shows the picture of its food.
    auto* image = scene().getObject("image1");
    ASSERT_TRUE(image && image->getVisual());
    EXPECT_EQ(image->getVisual()->fill.imagePath, "game/scenes/chapter5/corridor/changingRoom/food/beans.png");
    EXPECT_TRUE(errors.empty());
}

class Chapter5RestartTest : public contenttest::WholeGame {
protected:
    [[nodiscard]] std::string requiredFile() const override { return "game/scenes/chapter5/showers/scene.json"; }

    // Quits and starts the game again on the same documents, as a player closing the window would.
    static void restart() {
        // The old game is destroyed before its instance is dropped. Listeners and stage nodes are
        // held outside that instance, so they are cleared separately, or the new game would start
        // among the old one's. The documents are left alone, since the new game loads its progress
        // from them.
        vantor::Vantor::instance().destroy();
        vantor::Vantor::resetInstance();
        vantor::EventBus::clear();
        platform::Stage::root()->removeAll();
        testsupport::runFrames(1);
        // The frame rate is configured after the reset and before instance() is next called.
        vantor::Vantor::configure(60);
        vantor::Vantor::instance().postInit();
        testsupport::runFrames(3);
    }
};

TEST_F(Chapter5RestartTest, WhatWasSolvedAndPlacedIsThereAfterARestartMidChapter) {
    // Each pair of taps swaps two plates and carries the bread one place right: bread, fish, egg,
    // beans becomes fish, bread, egg, beans, then fish, egg, bread, beans, then fish, egg, beans,
    // bread. That last order solves the puzzle and is the one expected again after the restart.
    play("wait 9\nexpect card hidden\ngoto chapter5/corridor/changingRoom/food\n"
         "tap plate1\ntap plate2\ntap plate2\ntap plate3\ntap plate3\ntap plate4\n"
         "expect puzzle chapter5Food solved\ntap key\nexpect item chapter5Key3 held\nwait 1\n"
         "goto chapter5/computer\ntap tile1\ntap tile4\nwait 0.6\ntap tile3\ntap tile4\nwait 1.2\n"
         "give chapter5Key1\ngoto chapter5/showers\nuse chapter5Key1 shower4\nwait 0.6\n"
         "goto chapter5/seatingArea\ntap pressurePad1\nwait 0.3\nexpect item chapter5_quazzCube_1 held\n");
    restart();
    // The instance is fetched only after restart(), because a reference taken earlier would belong
    // to the game that was destroyed.
    auto& app = vantor::Vantor::instance();
    ASSERT_TRUE(app.SceneManager && app.SceneManager->getCurrentScene());
    EXPECT_EQ(app.SceneManager->getCurrentSceneName().value_or(""), "chapter5/seatingArea");
    EXPECT_TRUE(app.Puzzles->isPuzzleSolved("chapter5Food"));
    EXPECT_TRUE(app.Inventory->isItemCurrentlyHeld("chapter5Key3"));
    EXPECT_TRUE(app.Inventory->isItemCurrentlyHeld("chapter5_quazzCube_1"));
    // This key was used on the shower before the restart, so it must not return to the inventory
    // with the save.
    EXPECT_FALSE(app.Inventory->isItemCurrentlyHeld("chapter5Key1"));
    // The saved game waits behind the main menu; Continue returns to it.
    play("expect screen mainMenu\nwidget play\n"
         "expect flag chapter5-mateCubeOrder [2, 2, 2, 1, 1]\nexpect object 1_3 hidden\nexpect object 1_2 visible\n"
         "goto chapter5/showers\nexpect object key4 visible\nexpect object key4Turn visible\nexpect object key1 hidden\n"
         "goto chapter5/pool\nexpect object iced visible\ngoto chapter5/corridor/changingRoom/food\n"
         "expect object key hidden\ntap plate1\nexpect caption I think I've done enough of that for now.\n"
         "expect flag chapter5-foodOrder [\"fish\", \"egg\", \"beans\", \"bread\"]\n");
}

}  // namespace
