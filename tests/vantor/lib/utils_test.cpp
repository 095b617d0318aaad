/*
 * Checks the helpers of Utils for text, shuffling, JSON and files against fixed results. Text and
 * JSON cases are plain calls, while the file cases run in a fixture that collects console lines
 * and removes its folder in Documents afterwards. Bad input is expected to come back as an empty
 * optional or false, and in the file cases with one console line for each failure. The shuffle
 * case reseeds the shared random generator, so its results repeat from run to run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/storage/Storage.h"
#include "vantor/lib/Utils.h"

using platform::Directory;
using vantor::Json;
using vantor::Utils;

namespace {

// One split with its expected result. PrintTo must stay in the same namespace as this type, since
// googletest finds it through the argument's type.
struct SplitCase {
    std::string text;
    char separator;
    std::vector<std::string> fields;
};

// Readable case names in test listings instead of the struct's bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.text << "\" at '" << c.separator << "'"; }

class SplitStringTest : public ::testing::TestWithParam<SplitCase> {};

// Text made only of separators gives an empty list, not a list of empty fields, so callers cannot
// rely on a field's position when one before it may be empty.
TEST_P(SplitStringTest, DropsEmptyFields) {
    EXPECT_EQ(Utils::splitString(GetParam().text, GetParam().separator), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(Utils, SplitStringTest,
                         ::testing::Values(SplitCase{"playSound~~door", '~', {"playSound", "door"}},
                                           SplitCase{"~", '~', {}}, SplitCase{"~~~", '~', {}},
                                           SplitCase{"", ':', {}}, SplitCase{"a:b:c", ':', {"a", "b", "c"}},
                                           SplitCase{":a:", ':', {"a"}},
                                           SplitCase{"goToChapter~3", '~', {"goToChapter", "3"}},
                                           SplitCase{"no separator", '~', {"no separator"}}));

TEST(UtilsText, TrimWhitespace) {
    EXPECT_EQ(Utils::trimWhitespace("     "), "");
    EXPECT_EQ(Utils::trimWhitespace(""), "");
    // Only the ends are trimmed; the space between the words stays.
    EXPECT_EQ(Utils::trimWhitespace(" \t towel rack \r\n"), "towel rack");
    EXPECT_EQ(Utils::trimWhitespace("x"), "x");
}

TEST(UtilsText, CapitaliseFirstLetterOnlyTouchesAToZ) {
    EXPECT_EQ(Utils::capitaliseFirstLetter("towels"), "Towels");
    EXPECT_EQ(Utils::capitaliseFirstLetter("Towels"), "Towels");
    EXPECT_EQ(Utils::capitaliseFirstLetter("9 towels"), "9 towels");
    EXPECT_EQ(Utils::capitaliseFirstLetter(""), "");
    // The text starts with a two-byte UTF-8 letter whose first byte is not in a to z, so it passes
    // through unchanged. In such literals a hex escape runs on over following hex digits; here the
    // l ends it.
    EXPECT_EQ(Utils::capitaliseFirstLetter("\xC3\xA9lan"), "\xC3\xA9lan");
}

TEST(UtilsText, SplitStringIntoCharactersGivesOneElementPerByte) {
    auto bytes = Utils::splitStringIntoCharacters("caf\xC3\xA9");
    // Three ASCII letters and one letter of two bytes make 5. The last two elements are halves of
    // one character and not valid UTF-8 by themselves.
    ASSERT_EQ(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], "c");
    EXPECT_EQ(bytes[3], "\xC3");
    EXPECT_EQ(bytes[4], "\xA9");
    EXPECT_TRUE(Utils::splitStringIntoCharacters("").empty());
}

TEST(UtilsText, CountWords) {
    EXPECT_EQ(Utils::countWords(""), 0u);
    EXPECT_EQ(Utils::countWords("   "), 0u);
    EXPECT_EQ(Utils::countWords("one"), 1u);
    // Space, tab and newline all separate words, and runs of them count once. The bars belong to
    // the word they touch and add none.
    EXPECT_EQ(Utils::countWords("  the |door|\tis\nlocked  "), 4u);
}

TEST(UtilsShuffle, SameSeedGivesSameOrderAndEveryPermutationCanOccur) {
    std::vector<int> original{1, 2, 3, 4, 5, 6, 7, 8};
    auto first = original, second = original;
    platform::Random::seed(42);
    Utils::shuffleTable(first);
    // The same seed again restarts the sequence, so the second shuffle draws the same numbers as
    // the first.
    platform::Random::seed(42);
    Utils::shuffleTable(second);
    EXPECT_EQ(first, second);
    // Sorting brings back the original only if the shuffle neither lost nor doubled an element.
    auto sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, original);

    // A shuffle that never leaves an element in place (or never moves the last) misses some
    // of the six orders of three.
    std::set<std::vector<int>> seen;
    // An even shuffle gives each of the six orders about 100 times in 600 tries, so missing one by
    // chance is practically impossible. The draws continue from seed 42 and are therefore
    // repeatable.
    for (int i = 0; i < 600; ++i) {
        std::vector<int> three{1, 2, 3};
        // shuffleTable works in place and also returns the table.
        seen.insert(Utils::shuffleTable(three));
    }
    EXPECT_EQ(seen.size(), 6u);

    std::vector<int> empty, single{9};
    EXPECT_TRUE(Utils::shuffleTable(empty).empty());
    EXPECT_EQ(Utils::shuffleTable(single), std::vector<int>{9});
}

TEST(UtilsJson, DecodeAndEncode) {
    EXPECT_FALSE(Utils::jsonDecode(""));
    EXPECT_FALSE(Utils::jsonDecode("{\"a\": "));
    // A bare word is not JSON; a text needs its quotes.
    EXPECT_FALSE(Utils::jsonDecode("towel"));
    auto value = Utils::jsonDecode(" [1, \"two\", {\"three\": true}] ");
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, Json::parse(R"([1, "two", {"three": true}])"));
    // The encoder writes compact text without spaces.
    EXPECT_EQ(Utils::jsonEncode(*value), R"([1,"two",{"three":true}])");
    // Bytes that are not UTF-8 must not throw out of the encoder.
    EXPECT_NO_THROW((void)Utils::jsonEncode(Json("\xFF\xFE")));
}

// For example nested(3) is [[[1]]], three levels deep.
std::string nested(std::size_t depth, const std::string& inside = "1") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

// Too deep a document would be read and then overflow the stack wherever it is copied or
// encoded (the save writes it out at every trigger).
TEST(UtilsJson, DocumentsNestedTooDeeplyReadAsNothing) {
    // Taken from Utils, so the cases move along when the limit changes.
    const std::size_t limit = Utils::kMaxJsonDepth;
    struct Case {
        const char* name;
        std::string text;
        bool readable;
    };
    // The mixed case has `limit` arrays, then an object and one more array, so it lies two levels
    // too deep. In the last case the escaped quote does not end the text, so the brackets and
    // braces all stay inside it and the depth is 1.
    const std::vector<Case> cases = {
        {"at the limit", nested(limit), true},
        {"one beyond", nested(limit + 1), false},
        {"objects count too", std::string(limit, '[') + "{\"a\": [1]}" + std::string(limit, ']'), false},
        {"seventy thousand deep", "{\"flags\": {\"a\": " + nested(70000) + "}}", false},
        {"unclosed", std::string(200000, '['), false},
        {"brackets inside texts do not count", "[\"" + std::string(500, '[') + "\\\"{{\"]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = Utils::jsonDecode(c.text);
        EXPECT_EQ(value.has_value(), c.readable);
        // What may be read must also survive encoding, above all the document exactly at the
        // limit.
        if (value) {
            EXPECT_NO_THROW((void)Utils::jsonEncode(*value));
        }
    }
    // The object is level 1, its list 2, the empty list and the inner object 3; the brackets in
    // the text do not count.
    EXPECT_EQ(Utils::jsonNestingDepth("{\"a\": [[], {\"b\": \"]]]\"}]}"), 3u);
    EXPECT_EQ(Utils::jsonNestingDepth("42"), 0u);
}

class UtilsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous sink is kept, so TearDown can put it back before `lines` is destroyed.
        _oldSink = platform::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        platform::setLogSink(_oldSink);
        // With an error code remove_all does not throw, so a cleanup problem cannot end a test
        // with an exception.
        std::error_code ec;
        std::filesystem::remove_all(platform::Storage::directory(Directory::Documents) + "/utils", ec);
    }
    std::vector<std::string> lines;

private:
    platform::LogSink _oldSink;
};

TEST_F(UtilsFileTest, WriteThenReadBackInTheDocumentsDirectory) {
    // writeOutFile does not create missing folders, as the failure case below shows, so the folder
    // comes first.
    ASSERT_TRUE(platform::Storage::makeDirectory("utils", Directory::Documents));
    EXPECT_TRUE(Utils::writeOutFile("line one\nline two", "utils/text.txt"));
    EXPECT_EQ(Utils::readInFile("utils/text.txt", Directory::Documents), "line one\nline two");
    // Truncates rather than appends.
    EXPECT_TRUE(Utils::writeOutFile("short", "utils/text.txt"));
    EXPECT_EQ(Utils::readInFile("utils/text.txt", Directory::Documents), "short");
    EXPECT_TRUE(Utils::writeOutFile("", "utils/empty.txt"));
    // An empty file is an empty text, which differs from the empty optional of a missing file.
    EXPECT_EQ(Utils::readInFile("utils/empty.txt", Directory::Documents), std::optional<std::string>(""));

    // Numbers are written as plain text, a whole one without a decimal point.
    EXPECT_TRUE(Utils::writeOutFile(30, "utils/fps"));
    EXPECT_EQ(Utils::readInFile("utils/fps", Directory::Documents), "30");
    EXPECT_TRUE(Utils::writeOutFile(2.5, "utils/half"));
    EXPECT_EQ(Utils::readInFile("utils/half", Directory::Documents), "2.5");

    EXPECT_TRUE(Utils::fileExists("utils/text.txt"));
    EXPECT_FALSE(Utils::fileExists("utils/missing.txt"));
    EXPECT_FALSE(Utils::fileExists("utils"));  // a directory is not a file
    // Asking for a missing file through fileExists is no failure and logs nothing.
    EXPECT_TRUE(lines.empty());
}

TEST_F(UtilsFileTest, FailuresReadAsNothingWithOneConsoleLine) {
    EXPECT_FALSE(Utils::readInFile("utils/missing.txt", Directory::Documents));
    EXPECT_EQ(lines.size(), 1u);
    lines.clear();
    // A path that climbs out of the directory is refused like a missing file.
    EXPECT_FALSE(Utils::readInFile("../outside.txt", Directory::Documents));
    EXPECT_EQ(lines.size(), 1u);
    lines.clear();
    EXPECT_FALSE(Utils::writeOutFile("x", "no-such-folder/file.txt"));
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(UtilsFileTest, DecodeJsonFileOfMissingOrInvalidFilesIsNothing) {
    ASSERT_TRUE(platform::Storage::makeDirectory("utils", Directory::Documents));
    ASSERT_TRUE(Utils::writeOutFile("{\"id\": ", "utils/broken.json"));
    EXPECT_FALSE(Utils::decodeJsonFile("utils/broken.json", Directory::Documents));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("File error"), std::string::npos);
    EXPECT_FALSE(Utils::decodeJsonFile("utils/missing.json", Directory::Documents));
    // The list was not cleared, so this is the broken file's line plus one for the missing file.
    EXPECT_EQ(lines.size(), 2u);

    Json value = {{"id", "lidomere"}, {"list", {1, 2, 3}}};
    EXPECT_TRUE(Utils::jsonEncodeFile(value, "utils/value.json"));
    EXPECT_EQ(Utils::decodeJsonFile("utils/value.json", Directory::Documents), value);
}

TEST_F(UtilsFileTest, ATooDeepFileIsNothingWithOneLineSayingWhy) {
    ASSERT_TRUE(platform::Storage::makeDirectory("utils", Directory::Documents));
    ASSERT_TRUE(Utils::writeOutFile(nested(5000), "utils/deep.json"));
    EXPECT_FALSE(Utils::decodeJsonFile("utils/deep.json", Directory::Documents));
    ASSERT_EQ(lines.size(), 1u);
    // The reason must name the depth, to tell this apart from a file with broken syntax.
    EXPECT_NE(lines[0].find("nested deeper than"), std::string::npos) << lines[0];
}

TEST_F(UtilsFileTest, ReadsTheShippedDataFilesFromTheResourceDirectory) {
    // No directory is passed: shipped data is read from the resources by default, unlike the files
    // above, which name Documents.
    auto build = Utils::decodeJsonFile("game/data/build.json");
    ASSERT_TRUE(build) << "the resource tree lacks game/data/build.json";
    EXPECT_TRUE(build->contains("version"));
    auto game = Utils::decodeJsonFile("game/data/game.json");
    ASSERT_TRUE(game);
    // value() gives the empty default if the key is missing, so the comparison fails without
    // throwing.
    EXPECT_EQ(game->value("id", ""), "lidomere");
}

}  // namespace
