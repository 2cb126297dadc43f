// tests/cli/colour_test.cpp: matched text is highlighted on a terminal, never in a
// pipe or file, never when NO_COLOR is set, and as --color asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

constexpr const char* Plain = "abcb\n";
constexpr const char* Coloured = "a\x1b[1;31mb\x1b[0mc\x1b[1;31mb\x1b[0m\n";

TEST(Colour, ForcedByAlways) {
    EXPECT_EQ(RunCli({"match", "--color=always", "b"}, "abcb").Out, Coloured);
}

TEST(Colour, NoneInAPipeByDefault) {
    EXPECT_EQ(RunCli({"match", "b"}, "abcb").Out, Plain);
}

// Each form highlights what it shows of a match: the raw bytes, each -o text, or
// the escaped form of --details; an empty match has nothing to wrap.
TEST(Colour, EveryFormHighlightsWhatItShows) {
    EXPECT_EQ(RunCli({"match", "-o", "--colour=always", "b+"}, "abbcb").Out,
              "\x1b[1;31mbb\x1b[0m\n\x1b[1;31mb\x1b[0m\n");
    EXPECT_EQ(RunCli({"match", "-n", "--colour=always", "\\xE9"}, "\xE9x").Out,
              "1:\x1b[1;31m\xE9\x1b[0mx\n");
    EXPECT_EQ(RunCli({"match", "--details", "--colour=always", "\\xE9|^"}, "\xE9x\xE9").Out,
              "1: \x1b[1;31m\\xE9\x1b[0mx\x1b[1;31m\\xE9\x1b[0m\n"
              "  match at 0, length 1: \"\\xE9\"\n"
              "  match at 2, length 1: \"\\xE9\"\n");
    EXPECT_EQ(RunCli({"match", "--color=always", "^"}, "ab").Out, "ab\n");
}

// As in grep, --color alone means auto and takes no value from the next argument.
TEST(Colour, AloneMeansAuto) {
    const Outcome piped = RunCli({"match", "--color", "b"}, "abc");
    EXPECT_EQ(piped.ExitCode, 0);
    EXPECT_EQ(piped.Out, "abc\n");
    const ScratchDir dir;
    const Outcome onTerminal =
        RunCliOnTerminal({"match", "--colour", "b", dir.Write("in.txt", "abcb")}, nullptr);
    EXPECT_EQ(onTerminal.Out, Coloured);
}

struct TerminalCase {
    const char* Name;
    std::vector<std::string> Flags;
    const char* NoColour;  // null: NO_COLOR not set
    bool ExpectColour;
};

void PrintTo(const TerminalCase& c, std::ostream* os) {
    *os << c.Name;
}

const TerminalCase TerminalCases[] = {
    {"AutoColours", {}, nullptr, true},
    {"NoColorSet", {}, "1", false},
    {"NoColorEmptyIsUnset", {}, "", true},
    {"NeverOnTerminal", {"--color=never"}, nullptr, false},
    {"AlwaysBeatsNoColor", {"--color=always"}, "1", true},
};

class OnTerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(OnTerminal, FollowsModeAndNoColor) {
    const TerminalCase& c = GetParam();
    const ScratchDir dir;
    std::vector<std::string> args{"match"};
    args.insert(args.end(), c.Flags.begin(), c.Flags.end());
    args.push_back("b");
    args.push_back(dir.Write("in.txt", "abcb"));
    const Outcome result = RunCliOnTerminal(args, c.NoColour);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, c.ExpectColour ? Coloured : Plain);
}

INSTANTIATE_TEST_SUITE_P(Cli, OnTerminal, testing::ValuesIn(TerminalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Colour, JsonNeverColoured) {
    const ScratchDir dir;
    const Outcome result =
        RunCliOnTerminal({"match", "--json", "b", dir.Write("in.txt", "ab")}, nullptr);
    EXPECT_EQ(result.Out, "{\"file\":\"" + (dir.Path() / "in.txt").string() +
                              R"(","line":1,"position":1,"length":1,"text":"b","groups":[]})"
                              "\n");
}

}  // namespace
}  // namespace cli_test
