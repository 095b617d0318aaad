/*
 * Checks which puzzle a hint is offered for, how the hints already seen are counted, and whether
 * the data file is sound. No game is started: the fixture loads the game's own hint file, and the
 * tests stand in for the game's state with the callbacks of Hints::Progress. Hints::choose() walks
 * a chapter's entries in order and gives the first that is not done and whose needs hold, so the
 * order of entries in the data matters as much as their content. The last test uses a small file
 * full of mistakes instead.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vantor/game/Hints.h"
#include "vantor/game/Puzzles.h"

using vantor::Hints;
using vantor::Json;

namespace {

// The game's own data files, read from the source tree.
Json gameData(const std::string& name) {
    // The source directory comes in as a macro from the build, so the tests read the same files
    // the game uses, not copies.
    std::ifstream in(std::string(LIDOMERE_TEST_SOURCE_DIR) + "/game/data/" + name);
    // With exceptions off, a missing or broken file gives a discarded value instead of throwing.
    // It is not an object, so a check with is_object() catches it.
    return Json::parse(in, nullptr, false);
}

class HintsTest : public ::testing::Test {
protected:
    // Loaded afresh for each test, so counts of hints seen in one test do not reach another.
    void SetUp() override { _hints.load(gameData("hints.json")); }
    Hints& hints() { return _hints; }

private:
    Hints _hints;
};

// The game's own data: the chosen puzzle over a chapter's progress. A puzzle counts as solved
// when its flag holds its value (item-rule puzzles are listed as solved directly).
TEST_F(HintsTest, TheLadderPicksTheFirstUnsolvedPuzzleWhoseNeedsAreMet) {
    const Json puzzles = gameData("puzzles.json");
    // Without this stop, a file that failed to load would make each puzzle look unsolved and blur
    // the real cause.
    ASSERT_TRUE(puzzles.is_object());
    struct Case {
        const char* chapter;
        // Flags as the save would hold them; a value that is only partly entered, such as "MCMLX"
        // for "MCMLXI", leaves the puzzle unsolved.
        std::map<std::string, Json> flags;
        // Puzzles solved by using an item have no flag to look up here, so a case names them
        // outright.
        std::set<std::string> solvedByItem;
        const char* expected;  // "" for none
    };
    // Within a chapter the cases mostly follow the player's progress, each adding a solved puzzle
    // and expecting the next entry. When an entry is added to or moved in the hint file, the
    // expected names here have to move with it.
    const std::vector<Case> cases = {
        {"chapter1", {}, {}, "storageRoomKeypad"},
        {"chapter1", {{"corridorKeypadSequence", "MCMLXI"}}, {}, "keypadNearPool"},
        {"chapter1", {{"corridorKeypadSequence", "MCMLX"}}, {}, "storageRoomKeypad"},
        {"chapter1", {{"corridorKeypadSequence", "MCMLXI"}, {"keypadSequence", "7391"}}, {}, "chapter1Door"},
        {"chapter1", {{"corridorKeypadSequence", "MCMLXI"}, {"keypadSequence", "7391"}}, {"chapter1Door"}, ""},
        // The keypad needs nothing, so a solved door does not skip it.
        {"chapter1", {{"keypadSequence", "7391"}}, {}, "storageRoomKeypad"},
        {"chapter2", {}, {}, "chapter2-doorRightKeypad"},
        {"chapter2", {{"chapter2-rightDoorKeypadSequence", "MCMLXVII"}}, {}, "chapter2-seatingAreaPuzzle"},
        // The prize machine first: the door is still open to do, and the pads wait for both.
        {"chapter2", {{"chapter2-seatingAreaSequence", "241342"}}, {}, "chapter2-doorRightKeypad"},
        {"chapter2", {{"chapter2-rightDoorKeypadSequence", "MCMLXVII"}, {"chapter2-seatingAreaSequence", "241342"}},
         {}, "chapter2-lockerPads"},
        {"chapter3", {{"chapter3-lockerSequenceCorrect", true}}, {}, "chapter3-corridor-keypadRight"},
        {"chapter3",
         {{"chapter3-lockerSequenceCorrect", true},
          {"chapter3-corridorRightKeypadSequence", "110001100011"},
          {"chapter3-changingRoom-hatchUnlocked", true}},
         {}, "chapter3-corridorPads"},
        {"chapter4", {{"chapter4-dryerOpen", true}}, {}, "chapter4-laserDoorKeypad"},
        {"chapter4", {{"chapter4-dryerOpen", true}, {"chapter4-laserKeypadComplete", true}}, {}, "chapter4-cage"},
        // Steps without a puzzle of their own end when what they lead to has come about.
        {"chapter4",
         {{"chapter4-dryerOpen", true}, {"chapter4-laserKeypadComplete", true}, {"chapter4-cageOpen", true}},
         {}, "chapter4-frontDoors"},
        {"chapter4",
         {{"chapter4-dryerOpen", true},
          {"chapter4-laserKeypadComplete", true},
          {"chapter4-cageOpen", true},
          {"chapter4-corridor-mainDoorUnlocked", true}},
         {}, ""},
        {"chapter5", {{"chapter5-foodOrder", Json::array({"fish", "egg", "beans", "bread"})}}, {}, "chapter5Shirt"},
        {"chapter5",
         {{"chapter5-foodOrder", Json::array({"fish", "egg", "beans", "bread"})},
          {"chapter5ButtonPressed", true},
          {"chapter5-mateCubeOrder", Json::array({2, 1, 3, 1, 2})}},
         {}, "chapter5RoomKeypad"},
        {"chapter5",
         {{"chapter5-foodOrder", Json::array({"fish", "egg", "beans", "bread"})},
          {"chapter5ButtonPressed", true},
          {"chapter5-mateCubeOrder", Json::array({2, 1, 3, 1, 2})},
          {"chapter5KeypadSequence", "MCCCLXXXVII"}},
         {}, "chapter5Showers"},
        {"chapter6", {{"chapter6-leftBird-stonePlaced", true}}, {}, "chapter6-rightBird"},
        {"chapter6",
         {{"chapter6-leftBird-stonePlaced", true},
          {"chapter6-rightBird-stonePlaced", true},
          {"chapter6-showers-bothCubesPlaced", true}},
         {}, "chapter6-star"},
        {"intro", {}, {}, ""},
    };
    for (const auto& c : cases) {
        // Only solved and flag are filled in, so these cases tell progress through puzzles and
        // flags and not through items held or rooms visited. The callbacks refer to c and puzzles,
        // and progress does not outlive the pass through the loop.
        Hints::Progress progress;
        progress.solved = [&](const std::string& name) {
            if (c.solvedByItem.count(name)) return true;
            // A name that is no puzzle counts as unsolved; at() below would throw for it.
            if (!puzzles.contains(name)) return false;
            const Json& puzzle = puzzles.at(name);
            auto flag = c.flags.find(puzzle.value("flag", ""));
            // The order matters: the flag is looked up first, and flag->second and the puzzle's
            // "value" are read only if it was found.
            return flag != c.flags.end() && vantor::Puzzles::valueMatches(puzzle["value"], flag->second);
        };
        // An unset flag gives no value, which is not the same as a flag that holds false.
        progress.flag = [&](const std::string& name) -> std::optional<Json> {
            auto it = c.flags.find(name);
            return it == c.flags.end() ? std::nullopt : std::optional<Json>(it->second);
        };
        // A chapter missing from the file reads as an empty list, where at() would throw.
        const Json entries = hints().data().value("chapters", Json::object()).value(c.chapter, Json::array());
        EXPECT_EQ(Hints::choose(entries, progress).value_or(""), c.expected) << c.chapter << " " << Json(c.flags).dump();
    }
}

TEST_F(HintsTest, NeedsOfEveryKindMustAllHold) {
    // "a" has one need of each kind, "b" has needs that cannot be read, "c" has none and "d" comes
    // too late to be reached. So "c" is the answer until "a" opens up.
    const Json entries = Json::parse(R"([
        {"puzzle": "a", "needs": {"collected": ["key"], "visited": ["room"], "flags": {"lit": true}}},
        {"puzzle": "b", "needs": "not an object"},
        {"puzzle": "c"},
        {"step": "d", "doneWhen": {}}
    ])");
    // The callbacks below hold references to these, so changing them between calls changes the
    // progress without building it again.
    std::set<std::string> items, rooms;
    std::optional<Json> lit;
    Hints::Progress progress;
    progress.collected = [&](const std::string& id) { return items.count(id) > 0; };
    progress.visited = [&](const std::string& name) { return rooms.count(name) > 0; };
    // Ignores the name, which is enough as "lit" is the only flag the entries ask for.
    progress.flag = [&](const std::string&) { return lit; };
    // "a" fails for want of the key, and "b" is passed over: needs that are not an object count as
    // not met, not as no needs.
    EXPECT_EQ(Hints::choose(entries, progress), "c");
    items = {"key"};
    rooms = {"room"};
    EXPECT_EQ(Hints::choose(entries, progress), "c");
    // The flag is now set but to the wrong value, so being set is not enough.
    lit = false;
    EXPECT_EQ(Hints::choose(entries, progress), "c");
    lit = true;
    // With the key, the room and the right flag value all in place, the earlier entry wins over
    // "c".
    EXPECT_EQ(Hints::choose(entries, progress), "a");
    EXPECT_EQ(Hints::choose(Json("no list"), progress), std::nullopt);
    // A step is done once its doneWhen holds; an empty one never is.
    const Json steps = Json::parse(R"([
        {"step": "open", "doneWhen": {"collected": ["key"]}},
        {"step": "never", "doneWhen": {}}
    ])");
    items = {};
    // Without the key "open" is not done, so it comes first. With the key it is done and the
    // choice moves on to "never", whose empty doneWhen would count as met if it were read like
    // empty needs.
    EXPECT_EQ(Hints::choose(steps, progress), "open");
    items = {"key"};
    EXPECT_EQ(Hints::choose(steps, progress), "never");
}

TEST_F(HintsTest, TheGamesHintsNameRealPuzzlesAndCoverEveryChapterWithPuzzles) {
    const Json puzzles = gameData("puzzles.json"), items = gameData("inventory.json").value("items", Json());
    // ADD_FAILURE does not end the test, so one run lists all the problems in the data.
    for (const auto& problem : hints().problems(puzzles, items)) ADD_FAILURE() << problem;
    // Every puzzle of a chapter of the game has its ladder (the sample scenes are no chapter).
    std::set<std::string> laddered;
    // Steps land in this set too, which does no harm, since it is only asked for names of puzzles.
    for (const auto& [chapter, entries] : hints().data().at("chapters").items())
        for (const auto& entry : entries) laddered.insert(Hints::nameOf(entry).value_or(""));
    for (const auto& [name, puzzle] : puzzles.items()) {
        // rfind with position 0 can match only at the start, so this asks whether the name begins
        // with "sample".
        if (name.rfind("sample", 0) != 0) {
            EXPECT_TRUE(laddered.count(name)) << name << " has no hints";
        }
    }
}

// Kept in the save: see the "hints" resume walkthrough.
TEST_F(HintsTest, HintsSeenAreCountedUpToTheLast) {
    const std::string puzzle = "storageRoomKeypad";
    ASSERT_EQ(hints().hintsFor(puzzle).size(), 3u);
    EXPECT_EQ(hints().shown(puzzle), 0);
    // Puzzles without a hint seen are left out of the save instead of being written as 0.
    EXPECT_TRUE(hints().exportData().empty());
    // The puzzle has three hints, so the fourth call stays at 3 and repeats the last one.
    for (int expected : {1, 2, 3, 3}) EXPECT_EQ(hints().showNext(puzzle), expected);
    EXPECT_EQ(hints().exportData(), Json({{puzzle, 3}}));
    // What a save holds comes back; counts past the ladder or of the wrong type are read safely.
    hints().import(Json({{puzzle, 1}, {"keypadNearPool", 99}, {"chapter1Door", "two"}}));
    EXPECT_EQ(hints().shown(puzzle), 1);
    // 99 is cut to the number of hints the puzzle has, and the text "two" below counts as none
    // seen.
    EXPECT_EQ(hints().shown("keypadNearPool"), 3);
    EXPECT_EQ(hints().shown("chapter1Door"), 0);
    hints().import(std::nullopt);  // no part in the save: the counts stay
    // Chapters treat a missing part the other way round and go back to the index of a new game.
    EXPECT_EQ(hints().shown(puzzle), 1);
    hints().reset();
    EXPECT_EQ(hints().shown(puzzle), 0);
}

}  // namespace

namespace {

TEST(HintsData, EachMistakeOfTheFileIsNamed) {
    Hints hints;
    // Only "real" is a known puzzle and "key" a known item, so the other names must be reported.
    // Entries two and three sit on either side of the allowed one to three hints, with none and
    // with four.
    hints.load(Json::parse(R"({"chapters": {
        "one": [
            {"puzzle": "ghost", "hints": ["a"]},
            {"puzzle": "real", "hints": []},
            {"puzzle": "real", "hints": ["a", "b", "c", "d"]},
            {"step": "open", "hints": ["a"]},
            {"puzzle": "real", "needs": {"solved": ["ghost"], "collected": ["spoon"]}, "hints": ["a", 3]},
            {"hints": ["a"]}
        ],
        "two": "not a list"
    }})"));
    const auto problems = hints.problems(Json({{"real", Json::object()}}), Json({{"key", Json::object()}}));
    // The order is part of the check: chapters by name, then entries as listed. The fifth entry
    // gives three messages, first the hint that is a number and then its needs, so one mistake
    // does not hide the next.
    const std::vector<std::string> expected = {
        "chapter \"one\": \"ghost\" is not a puzzle",
        "\"real\": wants one to three hints",
        "\"real\": wants one to three hints",
        "chapter \"one\": step \"open\" has no \"doneWhen\"",
        "\"real\": a hint that is not a text",
        "\"real\": \"needs\" names an unknown puzzle \"ghost\"",
        "\"real\": \"needs\" names an unknown item \"spoon\"",
        "chapter \"one\": an entry without a puzzle or step name",
        "chapter \"two\": the chain is not a list",
    };
    EXPECT_EQ(problems, expected);
}

}  // namespace
