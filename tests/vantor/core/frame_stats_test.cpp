// The per-frame statistics of a run (--frame-stats): every frame with the command that was
// playing and what happened in it, and the worst frames picked out, as the file states them.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "support/Headless.h"
#include "vantor/core/FrameStats.h"

namespace {

using vantor::FrameStats;

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A row that ends in a tab gives no last empty field: "7", "1.2" and an empty command, followed by
// a tab and no events, come back as three fields, not four.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

TEST(FrameStats, EachFrameCarriesItsCommandAndItsOwnEventsAndTheFileSaysSo) {
    testsupport::ensureRuntime();
    FrameStats::start();
    platform::Runtime::step();  // before any command
    FrameStats::setCommand("play.play:1 wait 1");
    platform::Runtime::step();
    // A note made between two steps belongs to the frame that the next step runs, so both notes
    // land in frames[2] and are joined with "; ".
    FrameStats::note("scene hall");
    FrameStats::note("screen\tmain\nmenu");  // tabs and breaks would split the table
    platform::Runtime::step();
    FrameStats::setCommand("play.play:2 tap door");
    platform::Runtime::step();
    FrameStats::setCommand("play.play:2 tap door");  // the same again: one command
    FrameStats::note("scene lobby");
    platform::Runtime::step();
    // The frame timer sits in the static Runtime and not in this test, so it is emptied before the
    // results are read.
    platform::Runtime::setFrameTimer({});

    const auto frames = FrameStats::frames();
    ASSERT_EQ(frames.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"", ""},
        {"play.play:1 wait 1", ""},
        {"play.play:1 wait 1", "scene hall; screen\tmain\nmenu"},
        {"play.play:2 tap door", ""},
        {"play.play:2 tap door", "scene lobby"},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].command, expected[i].first) << "frame " << i;
        EXPECT_EQ(frames[i].events, expected[i].second) << "frame " << i;
        // Only the distance between neighbours is checked, so the numbering may begin at any
        // value.
        if (i > 0) {
            EXPECT_EQ(frames[i].number, frames[i - 1].number + 1);
        }
    }

    const std::string path = testsupport::makeTempDir("frame-stats") + "/frames.txt";
    ASSERT_TRUE(FrameStats::write(path));
    const auto lines = linesOf(path);
    ASSERT_GE(lines.size(), 5u + 5u);
    EXPECT_EQ(lines[0], "# frames\t5");
    // The rows are found from their header line, so the summary above it can grow without moving
    // these checks.
    const auto header = std::find(lines.begin(), lines.end(), "frame\tms\tcommand\tevents");
    ASSERT_NE(header, lines.end());
    ASSERT_EQ(lines.end() - header, 6) << "the header and a row a frame";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto row = fieldsOf(*(header + 1 + static_cast<std::ptrdiff_t>(i)));
        // Three is enough because fieldsOf drops an empty events cell at the end; the check of
        // row[3] below allows for that.
        ASSERT_GE(row.size(), 3u) << i;
        EXPECT_EQ(row[0], std::to_string(frames[i].number));
        EXPECT_EQ(row[2], expected[i].first);
        // In memory the note keeps its tab and line break, as frames[2] showed above. Only the
        // written row has them turned into spaces.
        EXPECT_EQ(row.size() > 3 ? row[3] : std::string(), i == 2 ? "scene hall; screen main menu" : expected[i].second);
    }
    // The worst scene change is one of the two frames that changed scene, named with its command.
    const auto change = std::find_if(lines.begin(), header, [](const std::string& l) {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        return l.rfind("# worst scene change\t", 0) == 0;
    });
    ASSERT_NE(change, header);
    const auto fields = fieldsOf(*change);
    ASSERT_EQ(fields.size(), 5u);
    // Which of the two frames took longer depends on the machine, so either is accepted, but the
    // command must be the one of the frame named.
    const bool hall = fields[1] == std::to_string(frames[2].number), lobby = fields[1] == std::to_string(frames[4].number);
    EXPECT_TRUE(hall || lobby) << *change;
    EXPECT_EQ(fields[3], std::string("command: ") + (hall ? "play.play:1 wait 1" : "play.play:2 tap door"));
}

}  // namespace
