/*
 * Checks the autoplay script language at two levels. The first half calls parse and load inside
 * the test process and compares exact error texts and the fields of the commands read. The second
 * half starts the real game binary headless in a child process, feeds it a script file, and judges
 * the run by its exit status, its captured output and the JSON or picture files the script made it
 * write. Those game tests share one pattern: a fresh temporary folder per test is the working
 * folder, holds the documents, and is deleted afterwards. Expected line numbers there include the
 * lines put in front of each script.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Headless.h"
#include "vantor/autoplay/Autoplay.h"

namespace fs = std::filesystem;
using vantor::Autoplay;
using vantor::Json;

namespace {

// --- Reading scripts ---

struct BadLine {
    // The full script text, given to parse as it stands. It may hold several lines, and the last
    // one needs no newline.
    std::string script;
    std::string message;  // the whole message after "test.play:"
};

// GoogleTest finds this through the argument's type, so it has to stay in the same namespace as
// BadLine. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadLine& bad, std::ostream* out) {
    *out << bad.script;
}

// Adds no members; it only binds the parameter type, and the test body gets its case from
// GetParam.
class AutoplayParseErrorTest : public ::testing::TestWithParam<BadLine> {};

// The script name passed to parse is just a label for messages: no file called test.play is opened
// here.
TEST_P(AutoplayParseErrorTest, NamesTheLineWhatWasExpectedAndWhatWasFound) {
    std::string error;
    EXPECT_FALSE(Autoplay::parse(GetParam().script, "test.play", error));
    // Compares the whole message, so the line number, the expectation, the word found and the
    // usage text are all pinned. Rewording any of them in the parser means changing the cases
    // below.
    EXPECT_EQ(error, "test.play:" + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Autoplay, AutoplayParseErrorTest,
    ::testing::Values(
        // Comments and blank lines count as lines.
        BadLine{
            "# a comment\n\nwait 1\ntpa notice\n",
            "4: expected a command (wait, frames, tap, tapat, move, press, release, key, pad, select, use, drag, "
            "widget, goto, flag, setting, give, photo, print, expect, until, random, screenshot, dump, include), got \"tpa\""},
        BadLine{"wait soon", "1: expected a number of seconds from 0 to 3600, got \"soon\" (usage: wait SECONDS)"},
        BadLine{"wait -1", "1: expected a number of seconds from 0 to 3600, got \"-1\" (usage: wait SECONDS)"},
        // Far out of range: once an endless wait, or a count that wrapped round to one frame.
        BadLine{"wait 1e308", "1: expected a number of seconds from 0 to 3600, got \"1e308\" (usage: wait SECONDS)"},
        BadLine{"frames 1e30", "1: expected a whole number of frames from 0 to 216000, got \"1e30\" (usage: frames N)"},
        BadLine{"wait", "1: expected a number of seconds after wait, got the end of the line (usage: wait SECONDS)"},
        BadLine{"frames 1.5", "1: expected a whole number of frames from 0 to 216000, got \"1.5\" (usage: frames N)"},
        BadLine{"tapat 10", "1: expected X and Y after tapat, got the end of the line (usage: tapat X Y)"},
        BadLine{"move 10 down", "1: expected a number for Y, got \"down\" (usage: move X Y)"},
        BadLine{"tap notice now", "1: expected the end of the line after an id, got \"now\" (usage: tap ID)"},
        BadLine{"use poolKey", "1: expected an item id and a hotspot id after use, got the end of the line (usage: use ITEM HOTSPOT)"},
        BadLine{"flag code [1, 2", "1: expected a JSON value, got \"[1, 2\" (usage: flag NAME JSON)"},
        BadLine{"flag", "1: expected a flag name after flag, got the end of the line (usage: flag NAME JSON)"},
        BadLine{"setting", "1: expected a setting name after setting, got the end of the line (usage: setting NAME JSON)"},
        BadLine{"setting access-keyboardPlay on", "1: expected a JSON value, got \"on\" (usage: setting NAME JSON)"},
        BadLine{"pad", "1: expected a controller button after pad, got the end of the line (usage: pad BUTTON)"},
        BadLine{"expect focus",
                "1: expected a focused id or none after expect focus, got the end of the line (usage: expect focus "
                "ID|none)"},
        BadLine{"screenshot", "1: expected a file after screenshot, got the end of the line (usage: screenshot FILE)"},
        BadLine{"expect colour red",
                "1: expected scene, flag, item, puzzle, caption, text, object, hud, chapter, card, frontend, "
                "screen, focus, popup, photos, "
                "notes, album, prints, save, setting, reveal, hint or log after expect, got \"colour\""},
        BadLine{"expect photos many", "1: expected a whole number of photos, got \"many\" (usage: expect photos N)"},
        BadLine{"expect photos -1", "1: expected a whole number of photos, got \"-1\" (usage: expect photos N)"},
        BadLine{"expect photos", "1: expected a number of photos after expect photos, got the end of the line (usage: expect photos N)"},
        BadLine{"expect object button1Lit lit", "1: expected visible, hidden, on or off, got \"lit\" (usage: expect object ID visible|hidden|on|off)"},
        BadLine{"expect text", "1: expected an element id after expect text, got the end of the line (usage: expect text ID [TEXT])"},
        BadLine{"expect chapter two", "1: expected a whole number after expect chapter, got \"two\" (usage: expect chapter INDEX)"},
        BadLine{"expect card up", "1: expected shown or hidden, got \"up\" (usage: expect card shown|hidden)"},
        BadLine{"expect item poolKey lost", "1: expected held, notheld, collected or dropped, got \"lost\" (usage: expect item ID held|notheld|collected|dropped)"},
        BadLine{"expect puzzle sampleLocker",
                "1: expected a puzzle name and solved or unsolved after expect puzzle, "
                "got the end of the line (usage: expect puzzle NAME solved|unsolved)"},
        BadLine{"expect hud back shown", "1: expected visible or hidden, got \"shown\" (usage: expect hud KEY visible|hidden)"},
        BadLine{"expect frontend ajar", "1: expected open or closed, got \"ajar\" (usage: expect frontend open|closed)"},
        BadLine{"expect flag seen yes", "1: expected a JSON value, got \"yes\" (usage: expect flag NAME JSON)"},
        BadLine{"expect caption",
                "1: expected a caption text or none after expect caption, got the end of the line (usage: expect caption TEXT|none)"},
        BadLine{"expect scene a b", "1: expected the end of the line after a scene name, got \"b\" (usage: expect scene NAME)"},
        BadLine{"until scene a", "1: expected a number of seconds above 0 and at most 600, got \"scene\" (usage: until SECONDS CHECK)"},
        BadLine{"until 0 scene a", "1: expected a number of seconds above 0 and at most 600, got \"0\" (usage: until SECONDS CHECK)"},
        BadLine{"until 1e308 scene a",
                "1: expected a number of seconds above 0 and at most 600, got \"1e308\" (usage: until SECONDS CHECK)"},
        BadLine{"until 5", "1: expected " + std::string("scene, flag, item, puzzle, caption, text, object, hud, ") +
                               "chapter, card, frontend, screen, focus, popup, photos, notes, album, prints, save, setting, "
                               "reveal, hint or log after expect, got the end of the line (usage: until SECONDS CHECK)"},
        BadLine{"until 5 card up", "1: expected shown or hidden, got \"up\" (usage: expect card shown|hidden)"},
        BadLine{"random 0 1", "1: expected a whole number of actions from 1 to 100000, got \"0\" (usage: random ACTIONS SEED)"},
        BadLine{"random 10", "1: expected a number of actions and a seed after random, got the end of the line (usage: random ACTIONS SEED)"},
        BadLine{"random 10 -3", "1: expected a whole number seed from 0 to 4294967295, got \"-3\" (usage: random ACTIONS SEED)"},
        BadLine{"expect save broken", "1: expected valid, got \"broken\" (usage: expect save valid)"}));

// One malformed line for every command of the table: a command added without one fails here.
TEST(Autoplay, EveryCommandOfTheTableHasAUsageLineAndAMistakeNamesIt) {
    // Keyed by the name of the table row, which can be two words. "print x delete" has to fail in
    // the row "print", but "print 1 move 2" in the row "print move", so each form needs its own
    // entry.
    const std::map<std::string, std::string> malformed = {
        {"wait", "wait"}, {"frames", "frames x"}, {"tap", "tap"}, {"tapat", "tapat 1"}, {"move", "move"},
        {"press", "press 1 y"}, {"release", "release"}, {"key", "key"}, {"pad", "pad a b"}, {"select", "select"}, {"use", "use a"},
        {"drag", "drag a b c"}, {"widget", "widget"}, {"goto", "goto"}, {"flag", "flag"}, {"setting", "setting x"}, {"give", "give"},
        {"photo", "photo 0 delete"}, {"print", "print x delete"}, {"print move", "print 1 move 2"},
        {"print turn", "print 1 turn"}, {"print resize", "print 1 resize big"}, {"expect scene", "expect scene"},
        {"expect flag", "expect flag seen"}, {"expect item", "expect item torch"},
        {"expect puzzle", "expect puzzle a maybe"}, {"expect caption", "expect caption"},
        {"expect text", "expect text"}, {"expect object", "expect object lamp dim"},
        {"expect hud", "expect hud back"}, {"expect chapter", "expect chapter 1.5"},
        {"expect card", "expect card"}, {"expect frontend", "expect frontend half"},
        {"expect screen", "expect screen a b"}, {"expect focus", "expect focus a b"}, {"expect popup", "expect popup"},
        {"expect photos", "expect photos some"}, {"expect notes", "expect notes 0 1"},
        {"expect album", "expect album page"}, {"expect prints", "expect prints -2"},
        {"expect save", "expect save now"}, {"expect setting", "expect setting access-reveal"},
        {"expect reveal", "expect reveal few"}, {"expect hint", "expect hint a b c"}, {"expect log", "expect log -1"}, {"until", "until soon scene a"}, {"random", "random 1"},
        {"screenshot", "screenshot"}, {"dump", "dump"}, {"include", "include"}};
    const std::string help = Autoplay::help();
    for (const auto& entry : Autoplay::table()) {
        // Copied into strings because the row's name is a C string, and the checks below need
        // find, size and concatenation.
        const std::string name = entry.name, usage = entry.usage;
        SCOPED_TRACE(name);
        // The usage line names the command's words and says something about it.
        std::istringstream nameWords(name);
        // Splits a two-word name and looks for each word by itself, so "print turn" still matches
        // a usage line that has an argument between the two words.
        for (std::string word; nameWords >> word;) {
            EXPECT_NE(usage.find(word), std::string::npos) << usage;
        }
        // A usage line that only repeats the name fails here; "wait SECONDS" passes with 12
        // characters against 4.
        EXPECT_GT(usage.size(), name.size());
        EXPECT_GT(std::string(entry.help).size(), 0u);
        // The leading two spaces and the trailing one tie the match to a help entry that starts
        // with exactly this usage text, followed by more on the same line.
        EXPECT_NE(help.find("  " + usage + " "), std::string::npos);
        // These two rows may lack a play function because neither ends up as a command of its own:
        // an until becomes its check with a time limit, and an include is replaced by the commands
        // of the other script.
        EXPECT_TRUE(entry.play || name == "until" || name == "include");

        auto line = malformed.find(name);
        // Has to be an ASSERT, as the iterator is dereferenced just below.
        ASSERT_NE(line, malformed.end()) << "no malformed line for " << name;
        std::string error;
        EXPECT_FALSE(Autoplay::parse(line->second + "\n", "bad.play", error));
        // The usage suffix shows which row rejected the line. If "print 1 turn" were read by the
        // plain "print" row, the message would end in another usage text and the check would fail.
        const std::string suffix = " (usage: " + usage + ")";
        EXPECT_TRUE(error.starts_with("bad.play:1: expected ")) << error;
        EXPECT_TRUE(error.ends_with(suffix)) << error;
    }
    // The loop proves that every row has an entry; equal sizes then catch the reverse, an entry
    // left in the map after its row was removed or renamed.
    EXPECT_EQ(malformed.size(), Autoplay::table().size());
}

// A well-formed line of every command reads into a command of its own row.
TEST(Autoplay, EachLineIsReadByItsOwnRowOfTheTable) {
    std::string error;
    // The until line leaves out the word "expect": "until 3 card shown" is read as the check "card
    // shown" with 3 seconds to come true.
    auto play = Autoplay::parse("print 2 turn 45\nprint 2 delete\nphoto 1 edit\nuntil 3 card shown\n", "t.play", error);
    ASSERT_TRUE(play) << error;
    const auto& c = play->commands();
    ASSERT_EQ(c.size(), 4u);
    // Each command points back to its table row. STREQ compares the characters; a plain EQ on C
    // strings would compare addresses.
    EXPECT_STREQ(c[0].entry->name, "print turn");
    // The angle of "print 2 turn 45" is kept in x, the same field that holds the first coordinate
    // of a tapat.
    EXPECT_FLOAT_EQ(c[0].x, 45);
    EXPECT_STREQ(c[1].entry->name, "print");
    EXPECT_STREQ(c[2].entry->name, "photo");
    // An until is its check, given a time to come true in.
    EXPECT_STREQ(c[3].entry->name, "expect card");
    EXPECT_DOUBLE_EQ(c[3].within, 3);
}

// Covers the successful reading of arguments. The commands are picked out by position, so a line
// inserted into the script shifts every index after it.
TEST(Autoplay, ReadsEveryCommandWithItsArguments) {
    const std::string script =
        "  # indented comment\n"
        "wait 0.5\nframes 3\ntap notice\ntapat -12.5 40\nmove 1 2\npress 3 4\nrelease 5 6\nkey deleteback\n"
        "select poolKey\nuse poolKey gate\ndrag poolKey gate\nwidget play\ngoto sample/pool\n"
        "flag sample-lockerCode [3, 1, 2]\nflag seen null\ngive poolKey\n"
        "expect scene sample/pool\nexpect flag sample-lockerCode [3,1,2]\nexpect item poolKey dropped\n"
        "expect puzzle samplePoolGate solved\nexpect caption |A locked gate.|   Shaped for a key.\n"
        "expect caption none\nexpect hud back visible\nexpect frontend closed\nexpect screen options\n"
        "expect popup none\nscreenshot shots/pool view.png\ndump state.json\n";
    std::string error;
    auto play = Autoplay::parse(script, "all.play", error);
    ASSERT_TRUE(play) << error;
    const auto& commands = play->commands();
    // One command per line except the first, which is an indented comment: 29 lines give 28
    // commands.
    ASSERT_EQ(commands.size(), 28u);

    EXPECT_EQ(commands[0].name, "wait");
    EXPECT_EQ(commands[0].line, 2);
    EXPECT_DOUBLE_EQ(commands[0].number, 0.5);
    // The whole count of frames is stored in the same double field as the seconds of a wait.
    EXPECT_DOUBLE_EQ(commands[1].number, 3);
    // Coordinates may be negative and fractional.
    EXPECT_FLOAT_EQ(commands[3].x, -12.5f);
    EXPECT_FLOAT_EQ(commands[3].y, 40);
    // An item comes before its hotspot in words, in the order they were written.
    EXPECT_EQ(commands[9].words, (std::vector<std::string>{"poolKey", "gate"}));
    // Compared as JSON values, not as text. The expect flag line writes the same array without
    // spaces and still has to give an equal value.
    EXPECT_EQ(commands[13].value, Json::parse("[3, 1, 2]"));
    // A written null is a value in its own right, not a missing argument; a bare "flag seen" is a
    // parse error.
    EXPECT_TRUE(commands[14].value.is_null());
    // The name of a check includes its second word, matching the two-word rows of the table.
    EXPECT_EQ(commands[16].name, "expect scene");
    EXPECT_EQ(commands[17].value, Json::parse("[3, 1, 2]"));
    // A caption keeps its inner spacing and marks; they are compared as shown on screen.
    EXPECT_EQ(commands[20].name, "expect caption");
    // Kept in rest rather than words, because splitting at spaces would lose the three spaces
    // before "Shaped".
    EXPECT_EQ(commands[20].rest, "|A locked gate.|   Shaped for a key.");
    // A file name is the rest of the line.
    EXPECT_EQ(commands[26].rest, "shots/pool view.png");
}

// Only a readable regular file of a sane size is a script: a directory once played as "0
// commands" and passed, /dev/zero was read until memory ran out.
TEST(Autoplay, OnlyRegularFilesOfASaneSizeAreScripts) {
    const std::string dir = testsupport::makeTempDir("autoplay-files");
    const std::string big = dir + "/big.play";
    {
        // The inner block closes the stream, and so flushes it, before the size is read and the
        // script is loaded.
        std::ofstream out(big);
        const std::string line = "wait 0\n";
        // Stops at the first size above the limit. With 7 bytes a line and the 1048576 bytes named
        // in the message below, that takes 149797 lines, or 1048579 bytes. The lines are valid
        // commands, so only the size can be the reason for the refusal.
        for (std::uintmax_t written = 0; written <= Autoplay::kLargestScript; written += line.size()) out << line;
    }
    // The temporary stream is destroyed at the end of the statement, which writes the file out;
    // the other one-line writes in these tests rely on the same.
    std::ofstream(dir + "/includes-zero.play") << "include /dev/zero\n";
    struct Case {
        std::string file;
        std::string error;
    };
    // A script named directly is reported with its path and the reason. One reached by include is
    // reported at the including line instead, with the reason in brackets, which shows that the
    // same limits hold for included files.
    const std::vector<Case> cases = {
        {"/nonexistent/walkthrough.play", "/nonexistent/walkthrough.play: cannot read the autoplay script: no such file"},
        {dir, dir + ": cannot read the autoplay script: a directory"},
        {"/dev/zero", "/dev/zero: cannot read the autoplay script: not a regular file"},
        {big, big + ": cannot read the autoplay script: a file of " + std::to_string(fs::file_size(big)) +
                  " bytes, more than 1048576"},
        {dir + "/includes-zero.play", dir + "/includes-zero.play:1: expected a readable script to include, got "
                                            "\"/dev/zero\" (not a regular file)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Autoplay::load(c.file, error)) << c.file;
        // The error is compared whole, so the reasons "no such file", "a directory" and "not a
        // regular file" cannot be mixed up.
        EXPECT_EQ(error, c.error);
    }
    fs::remove_all(dir);
}

// Builds a chain of three scripts, main to room to more, then rewrites only the innermost one to
// bring out different errors through the same chain.
TEST(Autoplay, IncludesPlayAnotherScriptInPlaceAndNameItsLines) {
    const std::string dir = testsupport::makeTempDir("autoplay-include");
    fs::create_directories(dir + "/parts");
    std::ofstream(dir + "/main.play") << "wait 1\ninclude parts/room.play\nexpect scene sample/pool\n";
    // A relative include is taken from the including script's own folder.
    std::ofstream(dir + "/parts/room.play") << "# the room\ntap doorPool\ninclude more.play\n";
    std::ofstream(dir + "/parts/more.play") << "wait 0.5\n";
    std::string error;
    auto script = Autoplay::load(dir + "/main.play", error);
    ASSERT_TRUE(script) << error;
    const auto& commands = script->commands();
    // The include lines leave no command behind. The order is wait 1, tap doorPool, wait 0.5,
    // expect scene, so the included commands stand exactly where the include was.
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].name, "wait");
    EXPECT_EQ(commands[1].name, "tap");
    EXPECT_EQ(commands[1].file, dir + "/parts/room.play");
    EXPECT_EQ(commands[1].line, 2);
    EXPECT_EQ(commands[2].file, dir + "/parts/more.play");
    EXPECT_EQ(commands[3].name, "expect scene");
    EXPECT_EQ(commands[3].file, dir + "/main.play");
    // Counting in the main script goes on after the include as if it were a single line, however
    // many commands it brought in.
    EXPECT_EQ(commands[3].line, 3);

    // A mistake inside an included script names that script and its line.
    std::ofstream(dir + "/parts/more.play") << "wait 0.5\njump\n";
    EXPECT_FALSE(Autoplay::load(dir + "/main.play", error));
    // rfind with position 0 tests for a prefix; the long list of commands that follows is left to
    // the parse error cases.
    EXPECT_EQ(error.rfind(dir + "/parts/more.play:2: expected a command", 0), 0u) << error;

    std::ofstream(dir + "/parts/more.play") << "include nowhere.play\n";
    EXPECT_FALSE(Autoplay::load(dir + "/main.play", error));
    // The path shown is the one tried: the relative name already joined to the folder of
    // more.play, the script that asked for it.
    EXPECT_EQ(error, dir + "/parts/more.play:1: expected a readable script to include, got \"" + dir +
                         "/parts/nowhere.play\" (no such file)");

    // A script that includes itself has no end of its own. The limit on nesting is what turns it
    // into an error instead of endless recursion.
    std::ofstream(dir + "/parts/more.play") << "include more.play\n";
    EXPECT_FALSE(Autoplay::load(dir + "/main.play", error));
    EXPECT_NE(error.find("expected includes nested at most 8 deep"), std::string::npos) << error;

    EXPECT_FALSE(Autoplay::parse("include", "test.play", error));
    EXPECT_EQ(error, "test.play:1: expected a file after include, got the end of the line (usage: include FILE)");
    fs::remove_all(dir);
}

// --- Playing scripts in the real game ---

struct GameRun {
    // Stays -1 unless the process exited normally, so it cannot be confused with the game's own
    // codes of 0 and 1.
    int status = -1;
    // Standard output and standard error together, in the order they reached the file.
    std::string output;
};

// Wraps the text in single quotes, inside which the shell leaves everything alone but the quote
// itself. A quote in the text closes the string, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
    std::string out = "'";
    // Both branches build a std::string because the two sides of the conditional must have a
    // common type.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the game binary headless on `script` inside `dir`, which is also its current folder.
// A new game opens on the intro under the prologue's title card, which takes no input; every
// script starts once it has gone, so the lines of the script proper count from 2.
// A player starts the game on its main menu, then the prologue's card goes by.
constexpr const char* kStartAndWaitForTheCard = "widget play\nwait 9\n";

GameRun play(const std::string& dir, const std::string& script, const std::vector<std::string>& extra = {}) {
    const std::string file = dir + "/test.play";
    std::ofstream(file) << kStartAndWaitForTheCard << script;
    // The cd comes first so that the relative names in scripts, such as state.json, land in the
    // test's own folder. The dummy drivers let SDL run without a display or sound device, and the
    // fixed seed keeps runs comparable.
    std::string command = "cd " + shellQuote(dir) + " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          shellQuote(std::string(LIDOMERE_TEST_BINARY_DIR) + "/lidomere") +
                          " --headless --seed 1 --documents " + shellQuote(dir + "/documents") +
                          " --fresh-documents";
    // Quoted one by one, so an option and its value must be passed as two elements, as in
    // {"--device", "phone"}.
    for (const auto& arg : extra) command += " " + shellQuote(arg);
    // The order of the redirections matters: standard error is joined to standard output after
    // that already points at the file. The other way round, messages on standard error would miss
    // output.txt.
    command += " --autoplay test.play > output.txt 2>&1";
    GameRun run;
    const int raw = std::system(command.c_str());
    // system returns a wait status, not the exit code, so it has to be unpacked before it can be
    // compared with 0 or 1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(dir + "/output.txt");
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

// With exceptions turned off, a missing, empty or broken file gives a discarded value instead of a
// throw. Callers therefore check is_object before they index into the result.
Json readJson(const std::string& file) {
    std::ifstream in(file);
    return Json::parse(in, nullptr, false);
}

// Gives each game test its own folder, so that scripts, documents and dumps of different tests
// never meet.
class AutoplayGameTest : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::makeTempDir("autoplay"); }
    void TearDown() override {
        // The error_code form keeps a failed clean-up from throwing out of TearDown. Symbolic
        // links in the folder are removed as links and not followed, which matters for the linked
        // resource tree built further down.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string dir;
};

TEST_F(AutoplayGameTest, PlaysTapsKeysAndSetUpCommandsThroughTheRealInputPath) {
    // One long run, where each step builds on the state left by the one before. A plain expect
    // checks only once, so the waits after the door taps and the back key give the scene change
    // time to finish.
    const GameRun run =
        play(dir,
             "expect hud back hidden\n"
             "goto sample/hall\n"
             "expect scene sample/hall\n"
             "tap doorLockers\n"
             "wait 0.5\n"
             "expect scene sample/lockers\n"
             "expect hud back visible\n"
             // The keypad's digits arrive through the script's hotspot callbacks.
             "tap button3\ntap button1\ntap button2\n"
             "expect flag sample-lockerCode [3, 1, 2]\n"
             "expect puzzle sampleLocker solved\n"
             "tap poolKey\n"
             "expect item poolKey held\n"
             "expect caption |I picked up a |small brass key.\n"
             // The "." key stops a caption.
             "key .\n"
             "expect caption none\n"
             // The back key walks the history the taps made.
             "key deleteback\n"
             "wait 0.5\n"
             "expect scene sample/hall\n"
             // Raw pointer commands: a press and a release on the notice.
             "move 0 -30\npress 0 -30\nframes 1\nrelease 0 -30\n"
             "expect caption The notice says the pool closes at dusk. Outside it is always dusk.\n"
             "tapat 150 -10\nwait 0.5\nexpect scene sample/pool\n"
             "flag seen {\"times\": 2}\nexpect flag seen {\"times\": 2}\n"
             "flag seen null\nexpect flag seen null\n"
             "give torch\nexpect item torch held\n"
             "expect frontend closed\nexpect popup none\n"
             "dump state.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    // The count includes the two start-up lines: 37 commands here and 2 from play make 39. Adding
    // or removing a line in the script changes it.
    EXPECT_NE(run.output.find("autoplay: test.play: 39 commands played in "), std::string::npos)
        << run.output;

    const Json state = readJson(dir + "/state.json");
    ASSERT_TRUE(state.is_object()) << run.output;
    // The last move was the tapat at (150, -10), which leads from the hall to the pool.
    EXPECT_EQ(state["scene"], "sample/pool");
    // Every move left the scene behind on the history, but the one undone by the back key; the
    // game opened on its intro.
    EXPECT_EQ(state["history"], Json::parse(R"(["intro", "sample/hall"])"));
    EXPECT_TRUE(state["puzzles"].contains("sampleLocker"));
    EXPECT_FALSE(state["puzzles"].contains("samplePoolGate"));
    EXPECT_EQ(state["flags"]["sample-lockerCode"], Json::parse("[3, 1, 2]"));
    // Setting a flag to null removes it, so the key is gone from the dump rather than present with
    // a null value.
    EXPECT_FALSE(state["flags"].contains("seen"));
    EXPECT_EQ(state["inventory"]["collected"]["poolKey"], true);
    // Start closed the menu; its main menu stays current for the next opening.
    EXPECT_EQ(state["menu"], Json::parse(R"({"open": false, "screen": "mainMenu", "popup": null})"));
    EXPECT_EQ(state["hud"]["buttons"]["back"], true);
    // Only their presence is checked here.
    for (const char* key : {"caption", "chapter", "visited", "frame", "timeMs"})
        EXPECT_TRUE(state.contains(key)) << key;
}

// The last line is wrong on purpose: two photos are taken and three expected, so a single run
// covers both the counting and the failure message.
TEST_F(AutoplayGameTest, TakesPhotosWithTheSpaceKeyAndTheHudsCameraButton) {
    const GameRun run = play(dir,
                             "goto sample/hall\n"
                             "expect photos 0\n"
                             "expect hud photoAlbum-closed hidden\n"
                             "key space\n"
                             "expect photos 1\n"
                             "wait 1\n"
                             "tap camera\n"
                             "expect photos 2\n"
                             "expect hud photoAlbum-closed visible\n"
                             "dump state.json\n"
                             "expect photos 3\n");
    // A failed expect ends the run with status 1. The dump stands before it, so state.json is
    // there to read all the same.
    ASSERT_EQ(run.status, 1) << run.output;
    // The failing check is the 11th line of the script, which the two start-up lines push to 13.
    EXPECT_NE(run.output.find("test.play:13: expected 3 photos, got 2 photos"), std::string::npos) << run.output;
    const Json state = readJson(dir + "/state.json");
    ASSERT_TRUE(state.is_object()) << run.output;
    const Json& photos = state["camera"]["photos"];
    // Has to stop the test on failure: with an empty list the loop below would pass without
    // checking anything.
    ASSERT_EQ(photos.size(), 2u) << state["camera"];
    for (const auto& photo : photos) {
        EXPECT_EQ(photo["scene"], "sample/hall");
        // File names in the state are relative to the documents folder that play hands to the
        // game.
        EXPECT_TRUE(fs::is_regular_file(dir + "/documents/" + photo["filename"].get<std::string>())) << photo;
    }
}

TEST_F(AutoplayGameTest, UntilPlaysOnUntilTheCheckHoldsAndNoFurther) {
    // The three dumps act as clocks: each records the frame number at its point in the script, and
    // the differences show how long each until played.
    const GameRun run = play(dir,
                             "goto sample/hall\n"
                             "tap notice\n"
                             "dump before.json\n"
                             "until 30 caption none\n"
                             "dump after.json\n"
                             "until 30 scene sample/hall\n"
                             "dump again.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const Json before = readJson(dir + "/before.json"), after = readJson(dir + "/after.json"),
               again = readJson(dir + "/again.json");
    // Makes sure there was a caption to wait for; otherwise the first until would hold at once and
    // prove nothing.
    EXPECT_FALSE(before["caption"].is_null());
    EXPECT_TRUE(after["caption"].is_null());
    // It waited for the caption, well short of its limit; a check that already holds costs no frame.
    EXPECT_GT(after["frame"].get<int>(), before["frame"].get<int>());
    // The limit of 30 seconds at 60 frames a second is 1800 frames. Reaching it would mean that
    // the time ran out, not that the caption ended.
    EXPECT_LT(after["frame"].get<int>() - before["frame"].get<int>(), 30 * 60);
    // Equal numbers also show that writing a dump takes no frame.
    EXPECT_EQ(again["frame"], after["frame"]);
}

TEST_F(AutoplayGameTest, ReadsTextsAndLightsOfSceneElements) {
    // Visible or hidden and on or off are separate questions: before the tap, button1Lit is both
    // visible and off, being there but almost transparent. The wait of 0.3 s is chosen to outlast
    // the 0.2 s of light. The display fills from the left, from "- - -" to "1 - -".
    const GameRun run = play(dir,
                             "goto sample/lockers\n"
                             "expect text display - - -\n"
                             "expect object button1Lit off\n"
                             "expect object button1Lit visible\n"
                             "expect object poolKey hidden\n"
                             // A pressed key lights for 0.2 s.
                             "tap button1\n"
                             "expect object button1Lit on\n"
                             "expect text display 1 - -\n"
                             "wait 0.3\n"
                             "expect object button1Lit off\n");
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(AutoplayGameTest, UsesAndDragsItemsThroughTheInventoryBar) {
    // The torch goes first so that its failure can be seen to change nothing, and then the key
    // opens the same gate. This covers both ways to apply an item, use and drag.
    const GameRun run = play(dir,
                             "goto sample/pool\n"
                             "give torch\n"
                             "give poolKey\n"
                             "select torch\n"
                             "expect hud inventory-open visible\n"
                             "expect puzzle samplePoolGate unsolved\n"
                             // A wrong item leaves the gate shut and keeps the item.
                             "use torch gate\n"
                             "expect puzzle samplePoolGate unsolved\n"
                             "expect item torch held\n"
                             "drag poolKey gate\n"
                             "expect puzzle samplePoolGate solved\n"
                             "expect item poolKey dropped\n"
                             "wait 1\n"
                             "dump state.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const Json state = readJson(dir + "/state.json");
    ASSERT_TRUE(state.is_object()) << run.output;
    EXPECT_EQ(state["scene"], "sample/pool");
    EXPECT_TRUE(state["puzzles"].contains("samplePoolGate"));
    // The torch is still held and the key is not, though both were given: using up the key moved
    // it to the dropped items.
    EXPECT_EQ(state["inventory"]["heldNow"], Json::parse(R"(["torch"])"));
    EXPECT_EQ(state["inventory"]["dropped"]["poolKey"], true);
    // The open gate replaced the shut one.
    const auto& hotspots = state["visibleHotspots"];
    // Both checks are needed. An open gate added while the shut one stayed would pass the first
    // alone.
    EXPECT_NE(std::find(hotspots.begin(), hotspots.end(), "gateOpen"), hotspots.end());
    EXPECT_EQ(std::find(hotspots.begin(), hotspots.end(), "gate"), hotspots.end());
}

TEST_F(AutoplayGameTest, ATapRightAfterASceneLinkWaitsForTheCrossFade) {
    // The scene manager takes no press while scenes change; the driver waits for the new one.
    const GameRun run = play(
        dir, "goto sample/hall\ntap doorPool\ntap water\nexpect caption The water is perfectly still.\n");
    // The water's caption can only appear if the second tap reached the pool scene, although the
    // script has no wait between the two taps.
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(AutoplayGameTest, TouchProfilesTapWithAFinger) {
    // Judged by the outcome: with the phone profile the door has to lead to the pool just as it
    // does without the option.
    const GameRun run = play(dir, "goto sample/hall\ntap doorPool\nwait 0.5\nexpect scene sample/pool\n",
                             {"--device", "phone"});
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(AutoplayGameTest, ScreenshotsSaveWhatTheScreenShowsRelativeToTheCurrentFolder) {
    // The folder shots does not exist in the fresh test folder, so the screenshot command has to
    // create it.
    const GameRun run = play(dir, "goto sample/lockers\nscreenshot shots/lockers.png\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string file = dir + "/shots/lockers.png";
    ASSERT_TRUE(fs::is_regular_file(file)) << run.output;
    std::ifstream in(file, std::ios::binary);
    // Zeroed first, so a file that is too short compares as different instead of leaving stray
    // bytes in the check.
    char signature[8] = {};
    in.read(signature, 8);
    // A PNG file starts with one non-text byte followed by the letters P, N and G, so the
    // comparison skips the first character.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    // A picture of a scene, not an empty frame: far more than a blank image compresses to.
    EXPECT_GT(fs::file_size(file), 2000u);
}

// The game's resources with one more scene beside the sample ones: every entry of the real
// tree is linked, so nothing is copied.
std::string resourcesWithScene(const std::string& dir, const std::string& name,
                               const std::string& sceneJson) {
    // The real resource tree, named by a macro; it is only read and linked to, and must not be
    // written to.
    const fs::path real = LIDOMERE_TEST_RESOURCES;
    const fs::path root = fs::path(dir) / "res";
    // Makes a real folder and links each direct child of the source into it, apart from the one
    // named. The excluded child is the one the next call rebuilds as a real folder.
    auto linkAllBut = [](const fs::path& from, const fs::path& to, const std::string& except) {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from))
            if (entry.path().filename() != except)
                fs::create_symlink(entry.path(), to / entry.path().filename());
    };
    // Each level on the way down to scenes has to be a real folder. If game or scenes were itself
    // a link, the new scene would be written into the real resources.
    linkAllBut(real, root, "game");
    linkAllBut(real / "game", root / "game", "scenes");
    linkAllBut(real / "game" / "scenes", root / "game" / "scenes", "");
    // The name may have several parts, as in "autoplay/overlap". Its first part must not be a
    // folder of the real scenes: that would be a link here, and the new folder would be created
    // through it in the real tree.
    fs::create_directories(root / "game" / "scenes" / name);
    std::ofstream(root / "game" / "scenes" / name / "scene.json") << sceneJson;
    return root.string();
}

// Both hotspots share the position (0, 0), so the small one lies over the very point where a tap
// on the large one lands.
TEST_F(AutoplayGameTest, ATapOnAHotspotCoveredByAnotherFailsInsteadOfClickingTheWrongOne) {
    const std::string resources = resourcesWithScene(dir, "autoplay/overlap", R"({
        "hotspots": [
            { "id": "under", "x": 0, "y": 0, "width": 100, "height": 100, "fillColour": [0.2, 0.2, 0.2] },
            { "id": "over", "x": 0, "y": 0, "width": 40, "height": 40, "fillColour": [0.8, 0.8, 0.8],
              "description": "|The wrong one.|" }
        ]
    })");
    const GameRun run =
        play(dir, "goto autoplay/overlap\ntap over\nkey .\ntap under\n", {"--resources", resources});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(
                  "test.play:6: expected the pointer on hotspot \"under\" at (0, 0), got hotspot \"over\" "
                  "over it\n"),
              std::string::npos)
        << run.output;
}

struct FailingScript {
    // Used as the test's name by the generator at the end of the list, so it must be unique and
    // contain only letters, digits and underscores.
    std::string name;
    std::string script;
    std::string message;  // after "test.play:"
};

// Prints the short name in place of the script, which often spans several lines.
void PrintTo(const FailingScript& failing, std::ostream* out) {
    *out << failing.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from AutoplayGameTest.
class AutoplayFailureTest : public AutoplayGameTest, public ::testing::WithParamInterface<FailingScript> {};

TEST_P(AutoplayFailureTest, StopsWithStatusOneAndNamesTheLine) {
    // Whatever follows the failing line is never played.
    const GameRun run = play(dir, GetParam().script + "\ndump after.json\n");
    EXPECT_EQ(run.status, 1) << run.output;
    // The newline at the end makes sure that the message stops there, so extra text after the
    // expected words fails the test.
    EXPECT_NE(run.output.find("test.play:" + GetParam().message + "\n"), std::string::npos) << run.output;
    // Matters for the case that dumps before.json ahead of an unknown command: the whole script is
    // read before the first command is played, so even that earlier dump must not appear.
    EXPECT_FALSE(fs::exists(dir + "/before.json"));
    EXPECT_FALSE(fs::exists(dir + "/after.json"));
}

// Line numbers count the two start-up lines and any comments: in the first case the expect is the
// third line and is reported as 5. Start-up also leaves the menu closed, so cases about the menu
// open it with "key escape" first. Captions are compared whole and without their marks: "|The
// notice| says" becomes "The notice says" and does not match the longer text.
INSTANTIATE_TEST_SUITE_P(
    Autoplay, AutoplayFailureTest,
    ::testing::Values(
        FailingScript{"WrongScene", "goto sample/hall\n# where are we?\nexpect scene sample/pool",
                      "5: expected scene \"sample/pool\", got scene \"sample/hall\""},
        // An unknown command stops the run before anything is played.
        FailingScript{
            "UnknownCommand", "dump before.json\njump doorPool",
            "4: expected a command (wait, frames, tap, tapat, move, press, release, key, pad, select, use, drag, "
            "widget, goto, flag, setting, give, photo, print, expect, until, random, screenshot, dump, include), got \"jump\""},
        FailingScript{"WrongFlag", "flag sample-lockerCode [1]\nexpect flag sample-lockerCode [3, 1, 2]",
                      "4: expected flag \"sample-lockerCode\" [3,1,2], got [1]"},
        FailingScript{
            "HiddenHotspot", "goto sample/lockers\ntap poolKey",
            "4: expected a visible hotspot \"poolKey\" in scene \"sample/lockers\", got only hidden ones"},
        FailingScript{"NoSuchHotspot", "goto sample/hall\ntap trapdoor",
                      "4: expected a visible hotspot \"trapdoor\" in scene \"sample/hall\", got none"},
        FailingScript{"ItemNotHeld", "goto sample/pool\nuse poolKey gate",
                      "4: expected \"poolKey\" held, got never collected"},
        FailingScript{"UnknownItem", "give lantern",
                      "3: expected an item of game/data/inventory.json, got \"lantern\""},
        FailingScript{"ItemState", "expect item poolKey held",
                      "3: expected item \"poolKey\" held, got never collected"},
        FailingScript{
            "Caption", "goto sample/hall\ntap notice\nexpect caption |The notice| says",
            "5: expected caption \"The notice says\", got \"The notice says the pool closes at dusk. Outside "
            "it is always dusk.\""},
        FailingScript{
            "HudKey", "expect hud map visible",
            "3: expected a HUD button (menu, hints, back, inventory-closed, inventory-open, camera, "
            "photoAlbum-closed, photoAlbum-open, previousPage, nextPage, reveal), got \"map\""},
        FailingScript{"HudButton", "goto sample/hall\nexpect hud back hidden",
                      "4: expected HUD button \"back\" hidden, got visible"},
        FailingScript{"UnknownPuzzle", "expect puzzle sampleLoker solved",
                      "3: expected a puzzle of game/data/puzzles.json, got \"sampleLoker\""},
        FailingScript{"NoSuchScene", "goto sample/attic",
                      "3: expected a scene with game/scenes/sample/attic/scene.json, got no such file"},
        FailingScript{"Screen", "expect screen mainMenu", "3: expected screen \"mainMenu\", got the menu layer closed"},
        FailingScript{"Widget", "widget play",
                      "3: expected widget \"play\" on the menu layer, got the menu layer closed"},
        FailingScript{"Frontend", "expect frontend open", "3: expected the menu layer open, got closed"},
        FailingScript{"OtherScreen", "key escape\nwidget credits\nexpect screen mainMenu",
                      "5: expected screen \"mainMenu\", got screen \"credits\""},
        FailingScript{"NoPopup", "key escape\nexpect popup confirmQuit",
                      "4: expected popup \"confirmQuit\", got no popup"},
        FailingScript{"PopupInFront", "key escape\nwidget exit\nexpect popup none",
                      "5: expected no popup, got popup \"confirmQuit\""},
        FailingScript{"TapUnderTheMenu", "goto sample/hall\nkey escape\ntap notice",
                      "5: expected in-game input for tap \"notice\", got the menu layer open (the game starts on "
                      "the main menu: `widget play` closes it)"},
        FailingScript{"ValueForAButton", "key escape\nwidget play 3",
                      "4: expected a slider, selector or text box for a value, got widget \"play\" of another type"},
        FailingScript{"Text", "goto sample/lockers\nexpect text display 3 1 2",
                      "4: expected text \"3 1 2\", got \"- - -\""},
        FailingScript{"LightOff", "goto sample/lockers\nexpect object button1Lit on",
                      "4: expected element \"button1Lit\" on, got visible at alpha 0.01"},
        FailingScript{"NoElement", "goto sample/hall\nexpect object screen off",
                      "4: expected an element \"screen\" in the current scene, got none in scene "
                      "\"sample/hall\""},
        // A caption that lasts longer than the wait.
        FailingScript{"UntilRunsOut", "goto sample/hall\ntap notice\nuntil 0.5 caption none",
                      "5: expected no caption, got \"The notice says the pool closes at dusk. Outside it is "
                      "always dusk.\" after 0.5 s"},
        FailingScript{"NotText", "goto sample/lockers\nexpect text button1Lit",
                      "4: expected a text element \"button1Lit\", got an element without text"}),
    [](const ::testing::TestParamInfo<FailingScript>& info) { return info.param.name; });

// A game killed with -9 in the middle of play, again and again on the same documents: every
// restart must find a whole save of the right types and resume in the scene it names.
TEST_F(AutoplayGameTest, AGameKilledDuringPlayAlwaysRestartsFromItsLastSave) {
    // All rounds use this one folder, so each game starts from what the last killed one left
    // behind. The play helper does not fit here, since it waits for the end of the run and passes
    // --fresh-documents.
    const std::string documents = dir + "/documents";
    const std::string binary = std::string(LIDOMERE_TEST_BINARY_DIR) + "/lidomere";
    // This script has no start-up lines, so the dump shows the state right after the save was
    // loaded.
    std::ofstream(dir + "/check.play") << "expect save valid\ndump state.json\n";
    // Moments of the kill, in milliseconds after the start: early (start-up, first saves) to
    // well into random play.
    const int killAfterMs[] = {700, 1500, 2300, 3100};
    // The cast keeps the comparison between two signed numbers, as std::size returns an unsigned
    // one.
    for (int round = 0; round < static_cast<int>(std::size(killAfterMs)); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Asks for the largest number of actions that random accepts, so that the game is still
        // busy when the kill comes. The seed is the round plus one, so the four rounds play
        // differently.
        std::ofstream(dir + "/play.play") << "wait 8.2\nrandom 100000 " << round + 1 << "\n";
        // fork and exec give the process id of the game itself. Through std::system the id would
        // stay hidden behind a shell, and there would be nothing to aim the signal at.
        const pid_t game = ::fork();
        // A failed fork returns -1 and must not get as far as kill, which takes -1 to mean every
        // process it may signal.
        ASSERT_GE(game, 0);
        if (game == 0) {
            ::chdir(dir.c_str());
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            // The path is absolute, and exec keeps the new folder, environment and redirected
            // stream. If exec fails, _exit ends the child at once with 127, so it never runs on
            // into the rest of the test or its clean-up.
            std::freopen((dir + "/play.txt").c_str(), "w", stderr);
            ::execl(binary.c_str(), binary.c_str(), "--headless", "--seed", "1", "--documents", documents.c_str(),
                    "--autoplay", "play.play", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The time counts from the fork, so it includes the start of the program.
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs[round]));
        ::kill(game, SIGKILL);
        // waitpid collects the child, so no zombie is left, and tells how it ended.
        int status = 0;
        ::waitpid(game, &status, 0);
        // A game that had already ended by itself takes no harm from the signal and reports a
        // normal exit, which would make the round meaningless. Its messages are shown, and FAIL
        // ends the whole test, not just this round.
        if (!WIFSIGNALED(status)) {
            std::ifstream output(dir + "/play.txt");
            std::stringstream text;
            text << output.rdbuf();
            FAIL() << "the game ended before it was killed, status " << WEXITSTATUS(status) << ": " << text.str();
        }
        if (!fs::exists(documents + "/game.save")) continue;  // killed before its first save

        // Read before the restart, so the comparison at the end uses what the killed game wrote
        // and not anything saved later.
        const Json saved = readJson(documents + "/game.save");
        ASSERT_TRUE(saved.is_object()) << "the save after the kill is not a whole document";
        // Removes the dump of the round before; otherwise a restart that wrote none could pass on
        // the old one.
        fs::remove(dir + "/state.json");
        // Much like the command in play, but without --fresh-documents, because this run has to
        // find and load the save.
        std::string command = "cd " + shellQuote(dir) + " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                              shellQuote(binary) + " --headless --seed 1 --documents " + shellQuote(documents) +
                              " --autoplay check.play > check.txt 2>&1";
        const int raw = std::system(command.c_str());
        std::ifstream output(dir + "/check.txt");
        std::stringstream text;
        text << output.rdbuf();
        // "expect save valid" is a command of check.play, so an invalid save shows up here as a
        // nonzero status.
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << text.str();
        // Looked for separately, since a message in the output does not have to change the exit
        // status.
        EXPECT_EQ(text.str().find("Save error"), std::string::npos) << text.str();
        const Json state = readJson(dir + "/state.json");
        ASSERT_TRUE(state.is_object()) << text.str();
        // Both levels are tested first because indexing a const JSON object with a missing key is
        // undefined. A save without a current scene skips the comparison.
        if (saved.contains("scene") && saved["scene"].contains("current")) {
            EXPECT_EQ(state["scene"], saved["scene"]["current"]) << "resumed elsewhere than the save says";
        }
    }
}

}  // namespace
