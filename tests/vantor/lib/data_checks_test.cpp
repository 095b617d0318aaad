/*
 * Runs the data checker over small JSON documents and compares both of its results: the document
 * it leaves behind and the lines it logs. Each table row supplies a path, an input, the expected
 * document and the expected lines, and a single test body serves all rows. The path chooses which
 * rules apply, and one without rules leaves its document as it was. A log sink installed before
 * each test gathers the lines in the fixture and is taken out afterwards, so the check must run
 * between those two steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "vantor/lib/DataChecks.h"
#include "vantor/lib/Utils.h"

using vantor::DataChecks;
using vantor::Json;

namespace {

// Rows are filled by position, so a new field belongs at the end or every row must change. A row
// that expects no lines gives an empty list, which also asserts that nothing was logged.
struct DataCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores and needs each name to be unique.
    const char* name;
    // Passed to the checker as text beside a document that is already parsed. It selects the rules
    // and is repeated in every expected line.
    const char* file;
    const char* input;
    const char* checked;               // the document once checked
    // Entry and element numbers in these lines count from 1: in [0, 0, "1", 1] the text is entry
    // 3.
    std::vector<std::string> lines;  // the console lines, in order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// row type. Without it a failing row would be printed as raw bytes.
void PrintTo(const DataCase& c, std::ostream* out) {
    *out << c.name;
}

// A new fixture is built for every row, so the gathered lines start empty and no row sees those of
// another.
class DataChecksTest : public ::testing::TestWithParam<DataCase> {
protected:
    void SetUp() override {
        // The call hands back the sink it replaces. The lambda holds a pointer to this fixture, so
        // it must not stay installed once the test is over.
        _oldSink = platform::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    // Also runs after a failed expectation, so later tests do not log into a destroyed fixture.
    void TearDown() override { platform::setLogSink(_oldSink); }
    std::vector<std::string> lines;

private:
    platform::LogSink _oldSink;
};

TEST_P(DataChecksTest, WrongTypesAreLeftOutWithOneLineNamingFileElementAndField) {
    // Malformed JSON throws here and fails the row, so a typing slip in the table cannot pass for
    // a result of the checker.
    Json value = Json::parse(GetParam().input);
    DataChecks::check(GetParam().file, value);
    // Both sides are parsed values, so spacing and line breaks in the table's text do not matter.
    EXPECT_EQ(value, Json::parse(GetParam().checked));
    // Compares count, order and exact wording. Within one object the order need not follow the
    // input: in HotspotFields "x" is written before "path" and "text" but reported after them.
    EXPECT_EQ(lines, GetParam().lines);
}

// The rows show two ways to treat a wrong list entry. In lists of plain values it goes and the
// rest close up, so [0, 0, "1", 1] becomes [0, 0, 1]. In lists of objects it becomes {}, so the
// later elements keep their numbers. A link such as ["hall", "yes"] is dropped whole, because a
// pair counts only as name and boolean together. A hotspot is named by its id when that is text
// and otherwise by its position, as in hotspot 2, whose id is 9. Null counts as a wrong type.
INSTANTIATE_TEST_SUITE_P(
    DataFiles, DataChecksTest,
    ::testing::Values(
        // The item of an item rule as a number made a chapter unfinishable in silence.
        DataCase{"PuzzleItem", "game/data/puzzles.json",
                 R"({"door": {"item": 5, "hotspot": "door"}, "pad": {"flag": "pad", "value": 5}})",
                 R"({"door": {"hotspot": "door"}, "pad": {"flag": "pad", "value": 5}})",
                 {"Data error: game/data/puzzles.json: puzzle \"door\": \"item\" is a number, expected text; "
                  "left out"}},
        DataCase{"PuzzleActionsAndVisibility", "game/data/puzzles.json",
                 R"({"p": {"flag": "f", "value": 1, "actions": {"onSolve": ["flashScreen~red", 3]},
                          "visibility": {"solved": {"a_b": true, "a_c": "yes"}, "unsolved": []}}})",
                 R"({"p": {"flag": "f", "value": 1, "actions": {"onSolve": ["flashScreen~red"]},
                          "visibility": {"solved": {"a_b": true}}}})",
                 {"Data error: game/data/puzzles.json: puzzle \"p\" \"actions\" \"onSolve\": entry 2 is a "
                  "number, expected text; left out",
                  "Data error: game/data/puzzles.json: puzzle \"p\" \"visibility\": \"unsolved\" is a list, "
                  "expected an object; left out",
                  "Data error: game/data/puzzles.json: puzzle \"p\" \"visibility\" \"solved\": \"a_c\" is text, "
                  "expected true or false; left out"}},
        DataCase{"HotspotFields", "game/scenes/hall/scene.json",
                 R"({"hotspots": [{"id": "door", "x": "10", "y": 4, "path": 7, "text": ["a"], "scene": 42,
                                   "onRelease": ["playSound~beep", {"a": 1}]},
                                  {"id": 9, "width": 10}]})",
                 R"({"hotspots": [{"id": "door", "y": 4, "onRelease": ["playSound~beep"]}, {"width": 10}]})",
                 {"Data error: game/scenes/hall/scene.json: hotspot \"door\": \"path\" is a number, expected "
                  "text; left out",
                  "Data error: game/scenes/hall/scene.json: hotspot \"door\": \"text\" is a list, expected text; "
                  "left out",
                  "Data error: game/scenes/hall/scene.json: hotspot \"door\": \"x\" is text, expected a number; "
                  "left out",
                  "Data error: game/scenes/hall/scene.json: hotspot \"door\": \"scene\" is a number, expected "
                  "text or a list; left out",
                  "Data error: game/scenes/hall/scene.json: hotspot \"door\" \"onRelease\": entry 2 is an "
                  "object, expected text; left out",
                  "Data error: game/scenes/hall/scene.json: hotspot 2: \"id\" is a number, expected text; left "
                  "out"}},
        DataCase{"SceneryListsAndLinks", "game/scenes/a/b/scene.json",
                 R"({"background": 3, "scenery": [{"vertices": [0, 0, "1", 1]}, "lamp"],
                     "hotspots": [{"scene": ["hall", "yes"]}, {"scene": ["hall", true]},
                                  {"bounds": {"x": 1, "width": null}}]})",
                 R"({"scenery": [{"vertices": [0, 0, 1]}, {}],
                     "hotspots": [{}, {"scene": ["hall", true]}, {"bounds": {"x": 1}}]})",
                 {"Data error: game/scenes/a/b/scene.json: the scene: \"background\" is a number, expected "
                  "text; left out",
                  "Data error: game/scenes/a/b/scene.json: \"scenery\": entry 2 is text, expected an object; "
                  "left out",
                  "Data error: game/scenes/a/b/scene.json: scenery element 1 \"vertices\": entry 3 is text, "
                  "expected a number; left out",
                  "Data error: game/scenes/a/b/scene.json: hotspot 1: \"scene\" is a list, expected text or a "
                  "list of a scene name and true or false; left out",
                  "Data error: game/scenes/a/b/scene.json: hotspot 3 \"bounds\": \"width\" is null, expected a "
                  "number; left out"}},
        // A chapter is known by its place, so a wrong entry becomes empty instead of moving the rest.
        DataCase{"Chapters", "game/data/chapters.json", R"([{"quote": "q"}, 5, {"author": false}])",
                 R"([{"quote": "q"}, {}, {}])",
                 {"Data error: game/data/chapters.json: the chapters: entry 2 is a number, expected an object; "
                  "left out",
                  "Data error: game/data/chapters.json: chapter entry 3: \"author\" is true or false, expected "
                  "text; left out"}},
        DataCase{"Playlist", "game/data/music.json", R"(["a.ogg", 2, "b.mp3"])", R"(["a.ogg", "b.mp3"])",
                 {"Data error: game/data/music.json: the playlist: entry 2 is a number, expected text; left out"}},
        DataCase{"SettingsDefaults", "game/data/settings.json",
                 R"({"volume-music": "loud", "music-muted": 0, "volume-sfx": 0.5, "display-fullscreen": "no",
                     "something-else": "kept"})",
                 R"({"volume-sfx": 0.5, "something-else": "kept"})",
                 {"Data error: game/data/settings.json: the defaults: \"display-fullscreen\" is text, expected "
                  "true or false; left out",
                  "Data error: game/data/settings.json: the defaults: \"music-muted\" is a number, expected true "
                  "or false; left out",
                  "Data error: game/data/settings.json: the defaults: \"volume-music\" is text, expected a "
                  "number; left out"}},
        DataCase{"Inventory", "game/data/inventory.json",
                 R"({"items": {"coin": {"name": "coin", "frame": 1, "prefix": 2}}, "initialItems": ["coin", 1],
                     "sheets": [{"path": "a.png", "frameWidth": "32"}]})",
                 R"({"items": {"coin": {"name": "coin", "frame": 1}}, "initialItems": ["coin"],
                     "sheets": [{"path": "a.png"}]})",
                 {"Data error: game/data/inventory.json: item \"coin\": \"prefix\" is a number, expected text; "
                  "left out",
                  "Data error: game/data/inventory.json: the inventory \"initialItems\": entry 2 is a number, "
                  "expected text; left out",
                  "Data error: game/data/inventory.json: sheet 1: \"frameWidth\" is text, expected a number; "
                  "left out"}},
        DataCase{"SmallFiles", "game/data/scenes.json", R"({"initialScene": ["intro"]})", R"({})",
                 {"Data error: game/data/scenes.json: the scenes: \"initialScene\" is a list, expected text; left "
                  "out"}},
        DataCase{"RightTypesPassUntouched", "game/scenes/x/scene.json",
                 R"({"background": "b.jpg", "scenery": [{"id": "a", "x": 1.5, "fillColour": "red",
                     "filter": {"name": "blur"}, "isGroup": true}],
                     "hotspots": [{"scene": "hall", "bounds": {"vertices": [0, 1, 2, 3]}}]})",
                 R"({"background": "b.jpg", "scenery": [{"id": "a", "x": 1.5, "fillColour": "red",
                     "filter": {"name": "blur"}, "isGroup": true}],
                     "hotspots": [{"scene": "hall", "bounds": {"vertices": [0, 1, 2, 3]}}]})",
                 {}},
        DataCase{"BuildNumberAsText", "game/data/build.json",
                 R"({"version": "1.2", "number": "1207", "type": "release"})",
                 R"({"version": "1.2", "number": "1207", "type": "release"})", {}},
        DataCase{"BuildNumberOfAnotherType", "game/data/build.json", R"({"number": [12], "type": 3})",
                 R"({})",
                 {"Data error: game/data/build.json: the build: \"number\" is a list, expected text or a number; "
                  "left out",
                  "Data error: game/data/build.json: the build: \"type\" is a number, expected text; left out"}},
        DataCase{"UnknownFilesAreLeftAlone", "game/data/other.json", R"({"initialScene": 5})",
                 R"({"initialScene": 5})", {}}),
    [](const ::testing::TestParamInfo<DataCase>& info) { return std::string(info.param.name); });

}  // namespace
