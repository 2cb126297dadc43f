// tests/cli/match_test.cpp: what `regexpr match` prints, as text and as JSON, its
// modifier flags and its exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

TEST(MatchText, LinesMatchesAndGroups) {
    const ScratchDir dir;
    const std::string file = dir.Write("in.txt",
                                       "say abc and abd\r\nnothing here\r\n\xE9"
                                       "ab\tx\r\n");
    const Outcome result = RunCli({"match", "a(b)(c)?", file});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out,
              "1: say abc and abd\n"
              "  match at 5, length 3: \"abc\"\n"
              "    group 1 at 6, length 1: \"b\"\n"
              "    group 2 at 7, length 1: \"c\"\n"
              "  match at 13, length 2: \"ab\"\n"
              "    group 1 at 14, length 1: \"b\"\n"
              "    group 2 unset\n"
              "3: \\xE9ab\\x09x\n"
              "  match at 2, length 2: \"ab\"\n"
              "    group 1 at 3, length 1: \"b\"\n"
              "    group 2 unset\n");
}

// Groups are listed by their number in the expression, also those that never take
// part; comment and modifier groups have no number.
TEST(MatchText, EveryGroupOfTheExpressionIsListed) {
    const Outcome result = RunCli({"match", "(?#c)(?i)(x)|(y)|((z))"}, "Y");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out,
              "1: Y\n"
              "  match at 1, length 1: \"Y\"\n"
              "    group 1 unset\n"
              "    group 2 at 1, length 1: \"Y\"\n"
              "    group 3 unset\n"
              "    group 4 unset\n");
}

TEST(MatchText, EmptyMatch) {
    const Outcome result = RunCli({"match", "^"}, "abc");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "1: abc\n  match at 1, length 0: \"\"\n");
}

// With several inputs every line is prefixed with its input's name; "-" is
// standard input.
TEST(MatchText, SeveralInputsAreNamed) {
    const ScratchDir dir;
    const std::string first = dir.Write("first.txt", "ab");
    const std::string last = dir.Write("last.txt", "none\r\nbb");
    const Outcome result = RunCli({"match", "b", first, "-", last}, "xb");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, first + ":1: ab\n  match at 2, length 1: \"b\"\n" +
                              "(standard input):1: xb\n  match at 2, length 1: \"b\"\n" + last +
                              ":2: bb\n  match at 1, length 1: \"b\"\n" +
                              "  match at 2, length 1: \"b\"\n");
}

TEST(MatchJson, OneObjectPerMatchWithEscapedBytes) {
    const ScratchDir dir;
    // k, quote, backslash, TAB, 01, E9, LF, form feed, DEL, =1
    const std::string file = dir.Write("j.txt", "k\"\\\t\x01\xE9\n\f\x7F=1\r\nq=2");
    const Outcome result = RunCli({"match", "--json", "(\\D+)=(\\d)(x)?", file});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out,
              "{\"file\":\"" + file +
                  R"(","line":1,"position":1,"length":11,"text":"k\"\\\t\u0001\u00e9\n\f\u007f=1",)"
                  R"("groups":[{"position":1,"length":9,"text":"k\"\\\t\u0001\u00e9\n\f\u007f"},)"
                  R"({"position":11,"length":1,"text":"1"},null]})"
                  "\n"
                  "{\"file\":\"" +
                  file +
                  R"(","line":2,"position":1,"length":3,"text":"q=2",)"
                  R"("groups":[{"position":1,"length":1,"text":"q"},)"
                  R"({"position":3,"length":1,"text":"2"},null]})"
                  "\n");
}

// Standard input is named as in the text output.
constexpr const char* StdinLine1 = R"json({"file":"(standard input)","line":1,)json";

TEST(MatchJson, NoGroupsAndStandardInput) {
    const Outcome result = RunCli({"match", "--json", "o"}, "foo");
    EXPECT_EQ(result.ExitCode, 0);
    const std::string first = R"("position":2,"length":1,"text":"o","groups":[]})";
    const std::string second = R"("position":3,"length":1,"text":"o","groups":[]})";
    EXPECT_EQ(result.Out, StdinLine1 + first + "\n" + StdinLine1 + second + "\n");
}

// The matched text after a NUL byte is never seen by the engine.
TEST(MatchJson, EngineStopsAtNul) {
    const Outcome result = RunCli({"match", "--json", "b"}, std::string("b\0b", 3));
    const std::string match = R"("position":1,"length":1,"text":"b","groups":[]})";
    EXPECT_EQ(result.Out, StdinLine1 + match + "\n");
}

struct FlagCase {
    std::vector<std::string> Args;
    std::string Input;
    int ExitCode;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << Printable(c.Args);
}

// -i turns modifier i on, --no-r and --no-s turn r and s off; the defaults are i
// off, r on (а-я takes ё, B8), s on (the dot takes LF).
const FlagCase FlagCases[] = {
    {{"match", "ABC"}, "xabc", 1},
    {{"match", "-i", "ABC"}, "xabc", 0},
    {{"match", "--ignore-case", "ABC"}, "xabc", 0},
    {{"match", "a.b"}, "a\nb", 0},
    {{"match", "--no-s", "a.b"}, "a\nb", 1},
    {{"match", "--no-s", "a.b"}, "a-b", 0},
    {{"match", "[\\xE0-\\xFF]"}, "\xB8", 0},
    {{"match", "--no-r", "[\\xE0-\\xFF]"}, "\xB8", 1},
    {{"match", "--no-r", "[\\xE0-\\xFF]"}, "\xE0", 0},
    {{"match", "-i", "--no-s", "A.B"}, "a\nb", 1},
    {{"match", "-i", "--no-s", "A.B"}, "axb", 0},
    {{"match", "(?-i)a", "-i"}, "A", 1},
};

class MatchFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(MatchFlags, MapToModifiers) {
    const FlagCase& c = GetParam();
    const Outcome result = RunCli(c.Args, c.Input);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, c.ExitCode);
}

INSTANTIATE_TEST_SUITE_P(Cli, MatchFlags, testing::ValuesIn(FlagCases));

struct ExitCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    int ExitCode;
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.Name;
}

const ExitCase ExitCases[] = {
    {"Matched", {"match", "b"}, "abc", 0},
    {"NothingMatched", {"match", "z"}, "abc", 1},
    {"EmptyInput", {"match", "z"}, "", 1},
    {"CompileError", {"match", "a("}, "a(", 2},
    {"NoSubcommand", {}, "", 2},
    {"UnknownSubcommand", {"grep", "a"}, "", 2},
    {"MissingExpression", {"match"}, "", 2},
    {"UnknownFlag", {"match", "--frobnicate", "a"}, "a", 2},
    {"BadColourMode", {"match", "--color=sometimes", "a"}, "a", 2},
    {"ReplaceNeedsReplacement", {"replace", "a"}, "a", 2},
    {"DumpTakesNoFile", {"dump", "a", "file"}, "", 2},
    {"ReplaceDone", {"replace", "z", "y"}, "abc", 0},
    {"DumpDone", {"dump", "a"}, "", 0},
};

class ExitCodes : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitCodes, AsGrepHasThem) {
    const ExitCase& c = GetParam();
    EXPECT_EQ(RunCli(c.Args, c.Input).ExitCode, c.ExitCode);
}

INSTANTIATE_TEST_SUITE_P(Cli, ExitCodes, testing::ValuesIn(ExitCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Help, ListsTheSubcommands) {
    const Outcome result = RunCli({"--help"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Err, "");
    for (const char* word : {"match", "replace", "dump", "Exit status"}) {
        EXPECT_NE(result.Out.find(word), std::string::npos) << word;
    }
}

TEST(Help, EachSubcommandDescribesItsFlags) {
    const Outcome result = RunCli({"match", "--help"});
    EXPECT_EQ(result.ExitCode, 0);
    for (const char* word : {"--ignore-case", "--no-r", "--no-s", "--json", "--color", "EXPR"}) {
        EXPECT_NE(result.Out.find(word), std::string::npos) << word;
    }
}

TEST(Version, NamesTheProjectVersion) {
    const Outcome result = RunCli({"--version"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, std::string("regexpr ") + REGEXPR_EXPECTED_VERSION + "\n");
}

}  // namespace
}  // namespace cli_test
