/*
 * Checks how puzzles get solved and what follows from it. A table first tries the matching of
 * values on its own, without a running game. The fixture tests then enter a scene with puzzles and
 * drive them by setting flags, using items or importing a solved map. They read the outcome from
 * the solved state, the recorded "puzzle" events and the visibility of the two door ids, which
 * shows the open door only while its puzzle is solved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantor/core/managers/SceneManager.h"
#include "vantor/game/Flags.h"
#include "vantor/game/Puzzles.h"
#include "vantor/scenes/SceneWorld.h"

using vantor::Json;
using vantor::Puzzles;

namespace {

// The comparison is not symmetric: the flag's value decides which keys are looked at. {"a": 1}
// matches a puzzle value of {"a": 1, "b": 2} because "b" is never asked for, while {"c": 1} fails.
// Lists must also agree in length, except that an empty one matches.
TEST(PuzzleMatching, FlagValuesAgainstPuzzleValues) {
    struct Case {
        Json wanted, value;
        bool matches;
        const char* why;
    };
    const Json list = Json::array({1, 2, 3});
    const Json record = {{"a", 1}, {"b", 2}};
    const std::vector<Case> cases = {
        {list, Json::array({1, 2, 3}), true, "the same list"},
        {list, Json::array({1, 2}), false, "a shorter list"},
        {list, Json::array({1, 2, 3, 4}), false, "a longer list"},
        {list, Json::array({3, 2, 1}), false, "order counts"},
        {list, Json::array({1.0, 2.0, 3.0}), true, "numbers compare as numbers"},
        {list, "123", false, "a text is not a list"},
        {list, Json::array(), true, "an empty list sets no keys"},
        {list, Json::object(), true, "an empty object sets no keys"},
        {list, Json{{"a", 1}}, false, "a list has no named keys"},
        {record, Json{{"a", 1}}, true, "only the keys the flag sets are compared"},
        {record, Json{{"a", 1}, {"b", 2}}, true, "all keys"},
        {record, Json{{"a", 2}}, false, "a different value"},
        {record, Json{{"c", 1}}, false, "a key the puzzle lacks"},
        {record, Json::object(), true, "an empty object solves"},
        {record, Json::array({1, 2}), false, "an object has no positions"},
        {Json::array({Json::array({1})}), Json::array({Json::array({1})}), false, "nested lists never equal"},
        {Json{{"a", Json::array({1})}}, Json{{"a", Json::array({1})}}, false, "nested values never equal"},
        {Json::array({"1"}), Json::array({1}), false, "a number never equals a text"},
        {1234, 1234, true, "plain numbers"},
        {1234, "1234", false, "a number is not its text"},
        {"1234", "1234", true, "plain texts"},
        {true, true, true, "booleans"},
        {true, 1, false, "a boolean is not a number"},
        {2, 2.0, true, "integer and real"},
        {list, 1, false, "a list is not a number"},
        {1, list, false, "a number is not a list"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Puzzles::valueMatches(c.wanted, c.value), c.matches)
            << c.why << ": " << c.wanted.dump() << " against " << c.value.dump();
}

class PuzzlesTest : public scenetest::SceneWorld {
protected:
    // Recording starts before the scene is entered, so the tests that expect no "puzzle" events
    // also cover the entry itself.
    void SetUp() override {
        SceneWorld::SetUp();
        startGame();
        record("puzzle");
        manager().goToScene("fixture/puzzles", true);
    }
    static vantor::SceneManager& manager() { return *vantor::Vantor::instance().SceneManager; }
    static Puzzles& puzzles() { return *vantor::Vantor::instance().Puzzles; }
    static vantor::Flags& flags() { return *vantor::Vantor::instance().Flags; }
    static vantor::Scene& scene() { return *manager().getCurrentScene(); }
    // Visibility of every element with the id, as "shown" / "hidden" per element.
    static std::vector<bool> visible(const std::string& id) {
        // One entry per element, in the order getObjects returns them. Each door id has two
        // elements in this scene, hence the pairs in the expectations. An unset visibility counts
        // as hidden.
        std::vector<bool> out;
        for (auto* o : scene().getObjects(id)) out.push_back(o->isVisible().value_or(false));
        return out;
    }
};

TEST_F(PuzzlesTest, EnteringASceneAppliesItsVisibilityOverTheFile) {
    // The file shows both; the unsolved "door" puzzle hides the open door.
    EXPECT_EQ(visible("doorOpen"), (std::vector<bool>{false, false}));
    EXPECT_EQ(visible("doorShut"), (std::vector<bool>{true, true}));
    // Keys of other scenes are left alone.
    manager().goToScene("fixture/links/a", true);
    EXPECT_NE(scene().getObject("toB"), nullptr);
}

TEST_F(PuzzlesTest, AFlagValueSolvesOnceAnnouncesAndRunsTheActions) {
    // The list is too short to match [1, 2, 3], so nothing is solved yet. The third set below
    // repeats the right value to show that a solved puzzle stays quiet.
    flags().set("code", Json::array({1, 2}));
    EXPECT_FALSE(puzzles().isPuzzleSolved("arrayCode"));
    flags().set("code", Json::array({1, 2, 3}));
    EXPECT_TRUE(puzzles().isPuzzleSolved("arrayCode"));
    flags().set("code", Json::array({1, 2, 3}));
    ASSERT_EQ(recorded("puzzle", "solved").size(), 1u) << "never announced twice";
    EXPECT_EQ(recorded("puzzle", "solved")[0].text("puzzle"), "arrayCode");
    // This puzzle has no on-solve actions, and the event then lacks the field instead of carrying
    // an empty list.
    EXPECT_FALSE(recorded("puzzle", "solved")[0].has("actions"));

    flags().set("doorFlag", true);
    ASSERT_EQ(recorded("puzzle", "solved").size(), 2u);
    EXPECT_EQ(recorded("puzzle", "solved")[1].fields["actions"],
              Json::array({"flashScreen~green", "playSound~noSuchSound"}));
    // No frame has run since the flag was set, so the solving, the event and its actions all
    // happen inside that call.
    ASSERT_NE(manager().flash(), nullptr) << "the scene manager performs the on-solve actions";
    EXPECT_FLOAT_EQ(manager().flash()->fill.colour.g, 1);
    EXPECT_EQ(visible("doorOpen"), (std::vector<bool>{true, true}));
    EXPECT_EQ(visible("doorShut"), (std::vector<bool>{false, false}));
    // Only solved puzzles are listed, each with the value 1; the unsolved "token" puzzle of this
    // scene is absent.
    EXPECT_EQ(puzzles().exportData(), (Json{{"arrayCode", 1}, {"door", 1}}));
}

TEST_F(PuzzlesTest, FalseOrClearedFlagsNeitherSolveNorApplyVisibility) {
    // Shown by hand as a marker: the unsolved "door" puzzle would hide these elements as soon as
    // visibility is applied again.
    scene().showObjects("doorOpen");
    flags().set("doorFlag", false);
    // Setting a flag without a value clears it.
    flags().set("doorFlag");
    EXPECT_FALSE(puzzles().isPuzzleSolved("door"));
    EXPECT_EQ(visible("doorOpen"), (std::vector<bool>{true, true})) << "visibility not re-applied";
    flags().set("unrelated", 5);
    EXPECT_EQ(visible("doorOpen"), (std::vector<bool>{false, false})) << "any set with a value re-applies it";
    EXPECT_TRUE(recorded("puzzle").empty());
}

TEST_F(PuzzlesTest, TheItemRuleSolvesForItsHotspotOnly) {
    // getObject returns a general scene object, while item use needs a hotspot. The cast gives
    // null for any other kind, which the assertion below catches.
    auto* door = dynamic_cast<vantor::Hotspot*>(scene().getObject("doorShut"));
    auto* other = dynamic_cast<vantor::Hotspot*>(scene().getObject("doorOpen"));
    ASSERT_TRUE(door && other);
    // Each of these four calls gets one thing wrong: the hotspot, the item, no item, no hotspot.
    // The fifth has the right pair and solves the puzzle.
    EXPECT_FALSE(puzzles().useItemOnHotspot("token", other));
    EXPECT_FALSE(puzzles().useItemOnHotspot("coin", door));
    EXPECT_FALSE(puzzles().useItemOnHotspot(std::nullopt, door));
    EXPECT_FALSE(puzzles().useItemOnHotspot("token", nullptr));
    EXPECT_TRUE(puzzles().useItemOnHotspot("token", door));
    EXPECT_TRUE(puzzles().isPuzzleSolved("token"));
    EXPECT_FALSE(puzzles().useItemOnHotspot("token", door)) << "a solved puzzle solves nothing again";
    EXPECT_EQ(recorded("puzzle", "solved").size(), 1u);
}

TEST_F(PuzzlesTest, EveryItemUseReappliesVisibilityEvenWhenNothingIsSolved) {
    // Has no id, so no puzzle can name it as its target. It is a local object and goes away at the
    // end of the test body, before TearDown stops the game and its scene.
    vantor::Hotspot bare(Json{{"width", 20}, {"height", 20}, {"x", 120}}, &scene(), scene().contentGroup());
    auto* door = dynamic_cast<vantor::Hotspot*>(scene().getObject("doorShut"));
    ASSERT_TRUE(door);
    // A script shows the open door; the unsolved "door" puzzle hides it again at the next use.
    for (vantor::Hotspot* target : {door, &bare}) {
        // Shown again on each pass, since the use in the pass before has hidden it.
        scene().showObjects("doorOpen");
        EXPECT_FALSE(puzzles().useItemOnHotspot("coin", target));
        EXPECT_EQ(visible("doorOpen"), (std::vector<bool>{false, false})) << (target == door ? "door" : "no id");
    }
    EXPECT_TRUE(recorded("puzzle").empty());
}

TEST_F(PuzzlesTest, ImportReplacesTheSolvedMapAndAppliesVisibility) {
    puzzles().import(Json{{"door", 1}});
    EXPECT_TRUE(puzzles().isPuzzleSolved("door"));
    EXPECT_EQ(visible("doorOpen"), (std::vector<bool>{true, true}));
    // An array holds no named puzzles, so importing it leaves nothing solved, and the visibility
    // follows at once.
    puzzles().import(Json::array());
    EXPECT_FALSE(puzzles().isPuzzleSolved("door"));
    EXPECT_EQ(visible("doorOpen"), (std::vector<bool>{false, false}));
    puzzles().import(Json{{"door", 2}});
    EXPECT_FALSE(puzzles().isPuzzleSolved("door")) << "solved means exactly 1";
    EXPECT_FALSE(puzzles().isPuzzleSolved("noSuchPuzzle"));
    // Gives reset a solved puzzle to clear; after the import of 2 none counted as solved.
    puzzles().import(Json{{"door", 1}});
    puzzles().reset();
    EXPECT_EQ(puzzles().exportData(), Json::object());
    EXPECT_TRUE(recorded("puzzle").empty()) << "importing announces nothing";
}

TEST_F(PuzzlesTest, NothingIsSolvedWithoutACurrentScene) {
    // The manager is reset and destroyed while the application object still owns it, and only then
    // released. After that manager() and scene() must not be called, as they would dereference a
    // null pointer; Flags and Puzzles live on.
    manager().reset();
    manager().destroy();
    vantor::Vantor::instance().SceneManager.reset();
    flags().set("doorFlag", true);
    EXPECT_FALSE(puzzles().isPuzzleSolved("door"));
}

}  // namespace
