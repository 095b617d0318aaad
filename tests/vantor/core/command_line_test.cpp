/*
 * Checks how a list of argument strings becomes a CommandLine and then platform options. The tests
 * go through the parse helper, which hands back the optional result and, on request, the error
 * message. An accepted line is compared field by field, and the settings the platform needs are
 * compared again after platformOptions(). Refused lines sit in a parameter table, with one test
 * run per row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantor/core/CommandLine.h"

using vantor::CommandLine;

namespace {

// The message is copied out after a success as well as a failure, so a caller that passes a string
// gets whatever the parser left in it.
std::optional<CommandLine> parse(const std::vector<std::string>& args, std::string* error = nullptr) {
    std::string message;
    auto line = CommandLine::parse(args, message);
    if (error) *error = message;
    return line;
}

TEST(CommandLine, NoArgumentsRunsTheGameWithDefaults) {
    auto line = parse({});
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->headless);
    // An fps that was not given tests false on the parsed line; the 60 appears only in
    // platformOptions().
    EXPECT_FALSE(line->fps);
    EXPECT_FALSE(line->seed);
    EXPECT_FALSE(line->help);
    auto options = line->platformOptions();
    EXPECT_EQ(options.fps, 60);
    EXPECT_EQ(options.device, "desktop");
    EXPECT_TRUE(options.documentsDir.empty());
}

TEST(CommandLine, EveryOptionReachesItsField) {
    // --screenshot-after-frames takes two values, so 10 and /tmp/shot.png both belong to it.
    // --testcard behind them shows that parsing goes on at the right argument.
    auto line =
        parse({"--headless", "--seed", "12345678901", "--fps", "30", "--documents", "/tmp/docs",
               "--fresh-documents", "--device", "phone", "--resources", "/tmp/res", "--quit-after-frames",
               "30", "--screenshot-after-frames", "10", "/tmp/shot.png", "--testcard"});
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->headless);
    // 12345678901 is larger than 4294967295, the highest 32-bit value, so a seed cut to 32 bits on
    // the way would fail here.
    EXPECT_EQ(line->seed, 12345678901u);
    EXPECT_EQ(line->fps, 30);
    EXPECT_EQ(line->documentsDir, "/tmp/docs");
    EXPECT_TRUE(line->freshDocuments);
    EXPECT_EQ(line->device, "phone");
    EXPECT_EQ(line->resourcesDir, "/tmp/res");
    EXPECT_EQ(line->quitAfterFrames, 30u);
    EXPECT_EQ(line->screenshotAfterFrames, 10u);
    EXPECT_EQ(line->screenshotFile, "/tmp/shot.png");
    EXPECT_TRUE(line->testcard);

    auto options = line->platformOptions();
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.fps, 30);
    EXPECT_EQ(options.seed, 12345678901u);
    EXPECT_EQ(options.documentsDir, "/tmp/docs");
    EXPECT_EQ(options.resourceDir, "/tmp/res");
    EXPECT_EQ(options.device, "phone");
}

TEST(CommandLine, HelpIsNotAnError) {
    auto line = parse({"--help"});
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->help);
    EXPECT_NE(CommandLine::usage().find("--quit-after-frames"), std::string::npos);
    // The two help switches set separate fields, although one begins with the whole of the other.
    auto autoplay = parse({"--help-autoplay"});
    ASSERT_TRUE(autoplay);
    EXPECT_TRUE(autoplay->helpAutoplay);
    EXPECT_FALSE(autoplay->help);
}

struct BadCase {
    std::vector<std::string> args;
    // Searched for as a substring of the message, so the rest of the wording can change without
    // breaking the row.
    std::string mentions;
};

class CommandLineErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(CommandLineErrorTest, RefusesWithAMessageNamingTheProblem) {
    std::string error;
    EXPECT_FALSE(parse(GetParam().args, &error));
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
    EXPECT_NE(error.find("--help"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLineErrorTest,
    ::testing::Values(BadCase{{"--frobnicate"}, "unknown option \"--frobnicate\""},
                      BadCase{{"save.json"}, "unexpected argument"}, BadCase{{"--seed"}, "--seed"},
                      BadCase{{"--seed", "-4"}, "--seed"}, BadCase{{"--seed", "12x"}, "--seed"},
                      BadCase{{"--fps", "45"}, "30 or 60"}, BadCase{{"--fps"}, "--fps"},
                      BadCase{{"--device", "fridge"}, "fridge"}, BadCase{{"--documents"}, "--documents"},
                      // Emptying the player's real documents folder would lose their save.
                      BadCase{{"--fresh-documents"}, "--fresh-documents needs --documents"},
                      BadCase{{"--quit-after-frames", "soon"}, "--quit-after-frames"},
                      BadCase{{"--screenshot-after-frames", "10"}, "file"},
                      BadCase{{"--autoplay"}, "--autoplay"}));

}  // namespace
