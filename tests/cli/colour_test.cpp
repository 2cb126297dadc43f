// tests/cli/colour_test.cpp: output is coloured as grep colours it (GREP_COLORS,
// file names, numbers, separators) on a terminal, never in a pipe or file, never
// when NO_COLOR is set, and as --color asks; --details gives each group a colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

constexpr const char* Plain = "abcb\n";
// grep's sequences: SGR and erase-to-end-of-line before, reset and erase after.
constexpr const char* Coloured = "a\x1b[01;31m\x1b[Kb\x1b[m\x1b[Kc\x1b[01;31m\x1b[Kb\x1b[m\x1b[K\n";

TEST(Colour, ForcedByAlways) {
    EXPECT_EQ(RunCli({"match", "--color=always", "b"}, "abcb").Out, Coloured);
}

TEST(Colour, NoneInAPipeByDefault) {
    EXPECT_EQ(RunCli({"match", "b"}, "abcb").Out, Plain);
}

// Each form highlights what it shows of a match: the raw bytes, each -o text, or
// the escaped form of --details; an empty match has nothing to wrap. The byte E9 is
// searched as a byte (--no-utf8): in UTF-8 mode \xE9 is the character é.
TEST(Colour, EveryFormHighlightsWhatItShows) {
    EXPECT_EQ(RunCli({"match", "-o", "--colour=always", "b+"}, "abbcb").Out,
              "\x1b[01;31m\x1b[Kbb\x1b[m\x1b[K\n\x1b[01;31m\x1b[Kb\x1b[m\x1b[K\n");
    EXPECT_EQ(
        RunCli({"match", "--no-utf8", "-n", "--colour=always", "\\xE9"}, "\xE9x").Out,
        "\x1b[32m\x1b[K1\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K\x1b[01;31m\x1b[K\xE9\x1b[m\x1b["
        "Kx\n");
    EXPECT_EQ(
        RunCli({"match", "--no-utf8", "--details", "--colour=always", "\\xE9|^"}, "\xE9x\xE9").Out,
        "\x1b[32m\x1b[K1\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K "
        "\x1b[01;31m\x1b[K\\xE9\x1b[m\x1b[Kx\x1b[01;31m\x1b[K\\xE9\x1b[m\x1b[K\n"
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

// Every piece as grep colours it, under grep's defaults and under GREP_COLORS with
// line colours, mt=, ms=, mc=, rv and ne: the bytes must be grep's own. Skipped without GNU grep.
TEST(Colour, AsGrepColoursIt) {
    const ScratchDir dir;
    if (RunShell(dir.Path(), "grep --version | grep -q GNU").ExitCode != 0) {
        GTEST_SKIP() << "GNU grep is not installed";
    }
    dir.Write("f", "one abc\nabc abx\nzzz\nfoo\nbar\nqux\nquux\nabc end\r\n");
    dir.Write("g", "abc\n");
    // -v makes the matching lines the context ones (mc), and rv swaps the line
    // colours then; the context after -m shows no match even where there is one.
    const std::vector<std::string> flagSets{"-n ab f g",  "-n -C1 ab f g", "-c ab f g",
                                            "-l ab f g",  "-o -n ab f",    "-v -n ab f",
                                            "-H -A1 b f", "-v -C1 ab f",   "-m1 -A2 -n ab f"};
    const std::vector<std::string> colourSets{"",
                                              "sl=1:cx=2:mt=4",
                                              "ne:fn=:se=33:ln=7",
                                              "ms=4:mc=5:sl=1:cx=2",
                                              "rv:ms=4:mc=5:sl=1:cx=2",
                                              "rv:sl=1",
                                              "mc=:cx=2"};
    for (const std::string& flags : flagSets) {
        for (const std::string& colours : colourSets) {
            SCOPED_TRACE(flags + " GREP_COLORS=" + colours);
            const std::string environment = "GREP_COLORS='" + colours + "' ";
            const Outcome grep = RunShell(dir.Path(), environment + "grep --color=always " + flags);
            const Outcome ours =
                RunShell(dir.Path(), environment + "regexpr match --color=always " + flags);
            EXPECT_NE(grep.Out, "");
            EXPECT_EQ(ours.Out, grep.Out);
        }
    }
}

// Under --details each group has its colour, in the line (the innermost group
// wins) and on its own line below; the rest of the match is the match colour.
TEST(Colour, DetailsGroupsInTheirOwnColours) {
    const Outcome result =
        RunCli({"match", "--details", "--color=always", "--no-notes", "(a)x(b(c))"}, "-axbcd");
    EXPECT_EQ(result.Out,
              "\x1b[32m\x1b[K1\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K -"
              "\x1b[32m\x1b[Ka\x1b[m\x1b[K\x1b[01;31m\x1b[Kx\x1b[m\x1b[K\x1b[33m\x1b[Kb\x1b[m\x1b[K"
              "\x1b[34m\x1b[Kc\x1b[m\x1b[Kd\n"
              "  match at 1, length 4: \"axbc\"\n"
              "    \x1b[32m\x1b[Kgroup 1\x1b[m\x1b[K at 1, length 1: \"a\"\n"
              "    \x1b[33m\x1b[Kgroup 2\x1b[m\x1b[K at 3, length 2: \"bc\"\n"
              "    \x1b[34m\x1b[Kgroup 3\x1b[m\x1b[K at 4, length 1: \"c\"\n");
}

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
