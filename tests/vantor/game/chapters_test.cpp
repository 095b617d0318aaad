/*
 * Checks the chapter title card: its timeline, its texts, the scene it enters on the way, and the
 * index that is saved. A test sets the pending scene first and then moves to a chapter; a later
 * index shows the card and enters the scene while the card covers it, and any other index enters
 * the scene without a card. The current index therefore decides which path a call takes, and tests
 * that want a card must climb from one index to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Chapters.h"
#include "vantor/game/GameWorld.h"

using vantor::Chapters;

namespace {

// A frame is 16.7 ms, so multiples of 50 ms come out whole (50 ms is 3 frames) and the timeline
// steps below add up without loss.
int framesFor(double ms) {
    return static_cast<int>(ms * 60 / 1000);
}

class ChaptersTest : public gametest::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        startFullGame();
        frames(1);
    }
    static Chapters& chapters() { return *vantor::Vantor::instance().Chapters; }
    static vantor::SceneManager& scenes() { return *vantor::Vantor::instance().SceneManager; }
    static std::string current() { return scenes().getCurrentSceneName().value_or("<none>"); }
};

TEST_F(ChaptersTest, TheCardRunsItsTimelineAndEntersThePendingSceneBehindIt) {
    int completions = 0;
    chapters().setNextScene(std::string("fixture/links/b"));
    chapters().next([&] { ++completions; });
    // A new game starts at -1, so the first next() lands on index 0.
    EXPECT_EQ(chapters().getCurrent(), 0);
    EXPECT_TRUE(chapters().beingShown());
    EXPECT_TRUE(chapters().card()->isVisible);
    EXPECT_EQ(chapters().titleNode()->text(), "Prologue");
    EXPECT_EQ(chapters().quoteNode()->text(), "The water waits.");
    EXPECT_EQ(chapters().authorNode()->text(), "A. Keeper");

    auto title = chapters().titleNode(), quote = chapters().quoteNode(), author = chapters().authorNode();
    // Milestones from the start of the card, in ms, checked a frame or so after each.
    frames(framesFor(450));
    EXPECT_LT(title->alpha, 0.05f);
    frames(framesFor(2050 - 450));
    EXPECT_FLOAT_EQ(title->alpha, 1.0f);
    EXPECT_LT(quote->alpha, 0.05f);
    frames(framesFor(4050 - 2050));
    EXPECT_FLOAT_EQ(quote->alpha, 1.0f);
    EXPECT_LT(author->alpha, 0.05f);
    frames(framesFor(5950 - 4050));
    EXPECT_EQ(current(), "fixture/links/a") << "not yet: the author is still fading in";
    frames(framesFor(6050 - 5950));
    EXPECT_FLOAT_EQ(author->alpha, 1.0f);
    // The scene changes once all three texts are full, about 6000 ms in, while the card still
    // hides the switch.
    EXPECT_EQ(current(), "fixture/links/b");
    EXPECT_EQ(scenes().sceneHistory(), std::vector<std::string>{"fixture/links/a"});
    // Entering the scene uses up the pending name, so a later card does not enter it again.
    EXPECT_EQ(chapters().getNextScene(), std::nullopt);
    frames(framesFor(6950 - 6050));
    EXPECT_FLOAT_EQ(title->alpha, 1.0f);
    frames(framesFor(7950 - 6950));
    // At 7950 ms the card is still up and at 8050 it is gone, so the whole run takes about 8000
    // ms. The completion belongs to that end, not to the scene change.
    EXPECT_TRUE(chapters().beingShown());
    EXPECT_EQ(completions, 0);
    frames(framesFor(100));
    EXPECT_FALSE(chapters().beingShown());
    EXPECT_FALSE(chapters().card()->isVisible);
    EXPECT_EQ(completions, 1);
}

TEST_F(ChaptersTest, TitlesComeFromTheIndexThePositionAndTheEntry) {
    struct Case {
        // Cases must rise, as an index not later than the current one shows no card and would
        // leave the earlier texts in place.
        int goTo;
        const char* title;
        const char* quote;
        const char* author;
    };
    // Entry 2 is empty: the title alone, over two empty lines.
    const std::vector<Case> cases = {
        {2, "Chapter 1", "", ""},
        {3, "The Deep End", "Mind the drop.", ""},
        {4, "Epilogue", "Out at last.", "B. Keeper"},
        {7, "Chapter 6", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goTo);
        chapters().goTo(c.goTo);
        EXPECT_EQ(chapters().getCurrent(), c.goTo);
        // A computed title counts one less than the index: 2 gives "Chapter 1" and 7 gives
        // "Chapter 6". A title in the entry wins over it, as with index 3.
        EXPECT_EQ(chapters().titleNode()->text(), c.title);
        EXPECT_EQ(chapters().quoteNode()->text(), c.quote);
        EXPECT_EQ(chapters().authorNode()->text(), c.author);
        // Just past the card's 8000 ms, so each case starts with no card up.
        frames(framesFor(8100));
        EXPECT_FALSE(chapters().beingShown());
    }
    // The quote sits under the title and the author under the quote.
    chapters().goTo(8);
    EXPECT_GT(chapters().quoteNode()->y, chapters().titleNode()->y);
    EXPECT_GT(chapters().authorNode()->y, chapters().quoteNode()->y);
}

TEST_F(ChaptersTest, GoingToAnEarlierChapterEntersThePendingSceneAtOnce) {
    // Sets the index without showing a card, which puts the game at chapter 6 for the call below.
    chapters().import(6);
    chapters().setNextScene(std::string("fixture/links/b"));
    int completions = 0;
    // The same index counts as not later, so this takes the direct path: the completion is called
    // inside goTo() itself, before a frame has run.
    chapters().goTo(6, [&] { ++completions; });
    EXPECT_FALSE(chapters().beingShown());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(chapters().getCurrent(), 6);
    frames(1);
    EXPECT_EQ(current(), "fixture/links/b");

    // A scene set after such a call waits for the next card.
    chapters().goTo(2);
    chapters().setNextScene(std::string("fixture/links/c"));
    // Half a second is plenty for a scene entered directly, so "b" still being current shows that
    // goTo(2) left nothing behind that picks up the new name.
    frames(framesFor(500));
    EXPECT_EQ(current(), "fixture/links/b");
    EXPECT_EQ(chapters().getNextScene(), "fixture/links/c");
    // No index: nothing at all.
    chapters().goTo(std::nullopt, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
}

TEST_F(ChaptersTest, TheGoToChapterActionSetsTheSceneThenShowsTheCard) {
    // The parts between the tildes are the action, the chapter index and the scene to enter behind
    // the card.
    scenes().performAction("goToChapter~2~fixture/links/c");
    EXPECT_TRUE(chapters().beingShown());
    EXPECT_EQ(chapters().getCurrent(), 2);
    frames(framesFor(6100));
    EXPECT_EQ(current(), "fixture/links/c");
    // Not later than the current chapter: straight to the scene.
    scenes().performAction("goToChapter~2~fixture/links/b");
    frames(1);
    EXPECT_EQ(current(), "fixture/links/b");
}

TEST_F(ChaptersTest, TheSavedIndexReadsBackAsSavedOrAsANewGame) {
    struct Case {
        std::optional<vantor::Json> saved;
        int index;
    };
    const std::vector<Case> cases = {
        {vantor::Json(0), 0},      {vantor::Json(5), 5},      {std::nullopt, -1},
        {vantor::Json("two"), -1}, {vantor::Json(1e300), -1}, {vantor::Json(2.5), -1},
    };
    for (const Case& c : cases) {
        // Starts each case from 3, so that -1 must come from the import and cannot be left over
        // from the case before.
        chapters().import(vantor::Json(3));
        // A text, a number too big for an int, a fraction and a missing part all give -1, the
        // index of a new game.
        chapters().import(c.saved);
        EXPECT_EQ(chapters().getCurrent(), c.index) << (c.saved ? c.saved->dump() : "none");
        EXPECT_EQ(chapters().exportData(), vantor::Json(c.index));
    }
}

TEST_F(ChaptersTest, AMissingOrBrokenChapterFileStillShowsComputedTitles) {
    // The empty text stands for no file at all; the other is valid JSON that holds no list of
    // chapters.
    for (const char* contents : {"", "{\"title\": \"x\"}"}) {
        SCOPED_TRACE(contents);
        // SetUp() has already started a game with the good file, so it has to stop before the file
        // changes and a new start can read it.
        stopFullGame();
        if (*contents)
            writeResource("game/data/chapters.json", contents);
        else
            removeResource("game/data/chapters.json");
        startFullGame();
        chapters().goTo(3);
        // With the good file index 3 is "The Deep End"; without it the title is computed, 3 less
        // one.
        EXPECT_EQ(chapters().titleNode()->text(), "Chapter 2");
        EXPECT_EQ(chapters().quoteNode()->text(), "");
        frames(framesFor(8100));
        EXPECT_FALSE(chapters().beingShown());
    }
}

}  // namespace
