// The story's end in the whole running game, for what the walkthrough cannot see: the epilogue
// card leading into the hall, the switches of the falling scenes (no cross-fade, the scene
// gone black on its own first, each with its sound), the menu holding the credits' last steps,
// and what the credits' reset keeps and throws away.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ContentWorld.h"
#include "platform/display/Node.h"
#include "platform/storage/Storage.h"
#include "vantor/core/Vantor.h"
#include "vantor/core/managers/SaveManager.h"
#include "vantor/core/managers/AudioManager.h"
#include "vantor/core/managers/SceneManager.h"
#include "vantor/frontend/Frontend.h"
#include "vantor/frontend/Screen.h"
#include "vantor/frontend/screens/MainMenu.h"
#include "vantor/frontend/widgets/Button.h"
#include "vantor/game/Camera.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Puzzles.h"
#include "vantor/game/Settings.h"
#include "vantor/game/content/Object.h"
#include "vantor/game/content/Scene.h"
#include "vantor/ui/Cursor.h"

namespace {

using vantor::Json;

constexpr int kEpilogue = 8;

class EndingTest : public contenttest::WholeGame {
protected:
    [[nodiscard]] std::string requiredFile() const override { return "game/scenes/end/10/10.jpg"; }

    static vantor::Vantor& app() { return vantor::Vantor::instance(); }

    static void forget(const std::string& soundId) {
        app().AudioManager->registerSound(soundId, vantor::AudioManager::soundPathFor(soundId));
    }
    [[nodiscard]] static bool played(const std::string& soundId) {
        const auto* entry = app().AudioManager->getSound(soundId);
        return entry && entry->handle;
    }
    [[nodiscard]] static std::string current() {
        auto* scene = app().SceneManager->getCurrentScene();
        return scene ? scene->getName() : "<none>";
    }
    // Plays frame after frame until `done` holds; the frames it took, or -1 past `most`.
    static int framesUntil(const std::function<bool()>& done, int most) {
        for (int n = 0; n < most; ++n) {
            if (done()) return n;
            play("frames 1\n");
        }
        return done() ? most : -1;
    }
    [[nodiscard]] static std::string playText() {
        auto* menu = app().Frontend->getScreen("mainMenu");
        auto* button = menu ? dynamic_cast<vantor::Button*>(menu->getWidget("play")) : nullptr;
        return button ? button->getText() : std::string("(no play button)");
    }
};

TEST_F(EndingTest, TheEpilogueCardLeadsIntoTheHallWithEmptyHandsAndNoWayBack) {
    play("wait 8.2\ngive leftTreasure\ngive rightTreasure\ngoto chapter5\n");
    app().Chapters->setNextScene("end");
    app().Chapters->goTo(kEpilogue);
    play("expect card shown\nexpect chapter 8\nuntil 30 scene end\nuntil 30 card hidden\n"
         "expect item leftTreasure notheld\nexpect item rightTreasure notheld\nexpect hud back hidden\n");
    EXPECT_FALSE(app().SceneManager->canGoToPreviousScene());
    // Walking on, the way back leads to the start of the hall and no further.
    play("tap forward\nwait 0.4\nexpect scene end/2\nkey deleteback\nwait 0.4\nexpect scene end\n"
         "expect hud back hidden\n");
}

TEST_F(EndingTest, TheFallSwitchesScenesWithoutACrossFadeEachGoneBlackOnItsOwnFirst) {
    play("wait 8.2\ngoto end/7\ntap forward\nuntil 1 scene end/8\n");
    auto* cursor = vantor::Cursor::of(*app().SceneManager);
    ASSERT_TRUE(cursor);
    play("wait 0.5\n");
    EXPECT_GT(cursor->group()->alpha, 0.5f) << "the player keeps control for the first second";
    play("wait 0.7\n");
    EXPECT_LT(cursor->group()->alpha, 0.02f) << "then the bars close in and input locks";

    forget("outro-retract");
    const int toNine = framesUntil([] { return current() == "end/9"; }, 3 * 60);
    ASSERT_GE(toNine, 0);
    EXPECT_FALSE(app().SceneManager->isChanging());
    EXPECT_EQ(app().SceneManager->previousScene(), nullptr);
    EXPECT_TRUE(played("outro-retract"));

    // The fall: the scene fades itself to black, screams, and 2.5 s later splashes into end/10.
    forget("outro-scream");
    forget("outro-splash");
    vantor::Scene* nine = app().SceneManager->getCurrentScene();
    float lastAlpha = 1;
    const int toTen = framesUntil(
        [&] {
            if (current() != "end/9") return true;
            lastAlpha = nine->getVisual()->alpha;
            return false;
        },
        4 * 60);
    ASSERT_GE(toTen, 0);
    // 0.1 s, the 0.5 s fade, then 2.5 s.
    EXPECT_NEAR(toTen, 186, 3);
    EXPECT_LT(lastAlpha, 0.02f);
    EXPECT_TRUE(played("outro-scream"));
    EXPECT_TRUE(played("outro-splash"));
    EXPECT_FALSE(app().SceneManager->isChanging());
    EXPECT_EQ(app().SceneManager->previousScene(), nullptr);

    // Under the water the ending is marked only once the last picture has gone black.
    vantor::Scene* ten = app().SceneManager->getCurrentScene();
    float alphaWhenSeen = 1;
    const int seen = framesUntil(
        [&] {
            if (!app().Flags->get("endingJustSeen")) return false;
            alphaWhenSeen = ten->getVisual()->alpha;
            return true;
        },
        5 * 60);
    ASSERT_GE(seen, 0);
    EXPECT_LT(alphaWhenSeen, 0.02f);
    // 0.5 s uncovering, nine steps of 0.25 s, the 0.5 s fade.
    EXPECT_NEAR(seen, 195, 4);
    EXPECT_EQ(current(), "end/10");
    play("wait 0.9\nexpect scene end/10\nuntil 0.5 scene intro/inside/computer\n");
}

TEST_F(EndingTest, TheNamesRiseFromBelowTheScreenAndEndEntirelyAboveIt) {
    constexpr float kHalfHeight = 160;  // half the design content height
    play("wait 8.2\nflag endingJustSeen true\ngoto credits\nwait 2\nexpect scene credits\n");
    auto& credits = scene();
    auto* group = credits.getObject("group");
    ASSERT_TRUE(group && group->getVisual());
    // Centred coordinates of the names' drawn extent.
    const auto extent = [&] {
        const auto origin = credits.contentGroup()->localToContent(0, 0);
        const auto box = group->getVisual()->contentBounds();
        return std::pair{box.yMin - origin.y, box.yMax - origin.y};
    };
    EXPECT_GE(extent().first, kHalfHeight) << "the first name starts below the screen";
    // The scroll ends 0.5 s + 2 s + 20 s after the start; the fade-out follows.
    play("wait 20.8\nexpect scene credits\n");
    EXPECT_LE(extent().second, -kHalfHeight) << "the last name has gone above the screen";
}

// The credits have a track of their own: the game's music stops as they start, their track
// follows half a second later and stops again once the scene has faded out; the game's own
// playlist comes back with the main menu.
TEST_F(EndingTest, TheCreditsPlayTheirOwnTrackAndHandTheMusicBackAtTheEnd) {
    auto& audio = *app().AudioManager;
    const auto music = [&] { return audio.currentMusic().value_or("(none)"); };
    play("wait 8.2\n");
    const std::string gameTrack = music();
    ASSERT_NE(gameTrack, "(none)") << "the game's music plays before the credits";
    ASSERT_NE(gameTrack, "credits.mp3");

    play("flag endingJustSeen true\ngoto credits\nwait 0.3\nexpect scene credits\n");
    EXPECT_EQ(music(), "(none)") << "the game's music stops as the credits start";
    play("wait 0.4\n");
    EXPECT_EQ(music(), "credits.mp3");
    EXPECT_EQ(audio.musicPlaylist(), std::vector<std::string>{"credits.mp3"});

    // The logo (0.5 s + 2 s), the names (20 s), the fade (0.5 s): then silence for a second.
    play("wait 22.6\nexpect scene credits\n");
    EXPECT_EQ(music(), "(none)") << "the credits' track stops once the scene has faded out";
    EXPECT_FALSE(app().Frontend->isOpen());
    play("wait 1\nexpect screen mainMenu\n");
    const std::string after = music();
    EXPECT_NE(after, "(none)") << "the game's music starts again with the main menu";
    EXPECT_NE(after, "credits.mp3");
    EXPECT_NE(std::find(audio.musicPlaylist().begin(), audio.musicPlaylist().end(), after), audio.musicPlaylist().end());
    EXPECT_EQ(audio.musicPlaylist().size(), 3u) << "the playlist of music.json again";
}

TEST_F(EndingTest, AMenuOpenedAfterTheNamesHaveScrolledHoldsTheResetUntilItCloses) {
    play("wait 8.2\nflag endingJustSeen true\ngoto credits\n"
         // The logo (0.5 s, 2 s) and the names (20 s) run on the clock; the fade ends at 23 s.
         "wait 23.2\nkey escape\nexpect frontend open\nwait 5\nexpect scene credits\n"
         "expect flag endingJustSeen true\nkey escape\nexpect frontend closed\nwait 0.6\n"
         "expect flag endingJustSeen true\nexpect frontend closed\nwait 0.6\n"
         "expect screen mainMenu\nexpect flag endingJustSeen null\n");
}

TEST_F(EndingTest, TheCreditsWipeProgressAndPhotosButKeepTheSettings) {
    play("wait 8.2\ngoto chapter1\nwait 0.5\nkey space\nexpect photos 1\ngive leftTreasure\n"
         "flag intro-hatchOpen true\n");
    const std::string photo = app().Camera->getPhotos().at(0).filename;
    ASSERT_TRUE(platform::Storage::isFile(photo, platform::Directory::Documents));
    app().Settings->set("volume-music", 0.25);
    app().Settings->set("display-fps", 30);
    app().Flags->set("chapter1-somethingDone", true);
    EXPECT_EQ(vantor::MainMenu::playText(), "Continue");
    EXPECT_GE(app().Chapters->getCurrent(), 0);

    play("flag endingJustSeen true\ngoto credits\nuntil 40 screen mainMenu\nexpect frontend open\n"
         "expect scene intro\nexpect photos 0\nexpect item leftTreasure notheld\nexpect chapter -1\n"
         "expect save valid\n");
    EXPECT_FALSE(platform::Storage::isFile(photo, platform::Directory::Documents)) << photo;
    EXPECT_EQ(app().Settings->get("volume-music"), Json(0.25));
    EXPECT_EQ(app().Settings->get("display-fps"), Json(30));
    EXPECT_FALSE(app().Flags->get("endingJustSeen"));
    EXPECT_FALSE(app().Flags->get("chapter1-somethingDone"));
    EXPECT_FALSE(app().SceneManager->canGoToPreviousScene());
    EXPECT_EQ(playText(), "Start");

    // The file on disk says the same: a new game with the player's settings.
    app().SaveManager->flush();
    const auto text = platform::Storage::read("game.save", platform::Directory::Documents);
    ASSERT_TRUE(text);
    const Json saved = Json::parse(*text, nullptr, false);
    ASSERT_TRUE(saved.is_object());
    EXPECT_TRUE(saved["flags"].empty()) << saved["flags"].dump();
    EXPECT_TRUE(saved["puzzles"].empty()) << saved["puzzles"].dump();
    EXPECT_EQ(saved["chapter"], Json(-1));
    EXPECT_EQ(saved["scene"]["current"], Json("intro"));
    EXPECT_EQ(saved["settings"]["volume-music"], Json(0.25));
    EXPECT_TRUE(saved["camera"].empty() || saved["camera"].value("photos", Json::array()).empty())
        << saved["camera"].dump();
    EXPECT_FALSE(saved["inventory"].value("held", Json::object()).value("leftTreasure", false));

    // Start plays the new game from its first scene.
    play("widget play\nexpect frontend closed\nwait 1\nexpect card shown\nexpect chapter 0\n");
}

}  // namespace
