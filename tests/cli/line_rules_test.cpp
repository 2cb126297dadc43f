// tests/cli/line_rules_test.cpp: how the command line splits its input into lines.
// By default LF and CR LF end a line, as grep reads it, a lone CR stays inside the
// line, and a line is written back with the end it had: `replace ^ >` marks where each line starts
// and shows the ends kept. With --template-lines the input is split as mirev-local reads a
// template: `replace` with an expression that never matches writes each line followed by CR LF,
// which makes that split visible.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

struct LineCase {
    const char* Name;
    std::string Input;
    std::string Output;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.Name;
}

// The reader fetches 64 KiB at a time; these put a line end across that boundary.
const std::string LongLine(65535, 'x');

std::string WithCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

const LineCase TextCases[] = {
    {"LfEndsALine", "one\ntwo\n", ">one\n>two\n"},
    {"CrLfEndsALine", "one\r\ntwo", ">one\r\n>two"},
    {"LoneCrStaysInside", "one\rtwo\r", ">one\rtwo\r"},
    {"MixedEndsKeptOneByOne", "a\nb\r\nc\rd", ">a\n>b\r\n>c\rd"},
    {"EmptyLines", "\n\r\n\r", ">\n>\r\n>\r"},
    {"CrBeforeCrLfIsText", "a\r\r\nb", ">a\r\r\n>b"},
    {"CrAfterLfBeginsALine", "a\n\rb", ">a\n>\rb"},
    {"CtrlZIsAnOrdinaryByte",
     "a\x1A"
     "b\n\x1A",
     ">a\x1A"
     "b\n>\x1A"},
    {"EmptyInput", "", ""},
    {"HighBytesPass", "\xE0\xFF\x80\n", ">\xE0\xFF\x80\n"},
    {"CrLfSplitAcrossReads", LongLine + "\r\nyz", ">" + LongLine + "\r\n>yz"},
    {"LfAtReadBoundary", LongLine + "\nq", ">" + LongLine + "\n>q"},
    {"CrAtReadBoundaryThenLf", LongLine + "x\r\nq", ">" + LongLine + "x\r\n>q"},
};

class TextLines : public testing::TestWithParam<LineCase> {};

TEST_P(TextLines, FromStandardInput) {
    const LineCase& c = GetParam();
    const Outcome result = RunCli({"replace", "^", ">"}, c.Input);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, c.Output);
}

TEST_P(TextLines, FromAFile) {
    const LineCase& c = GetParam();
    const ScratchDir dir;
    const Outcome result = RunCli({"replace", "^", ">", dir.Write("in.txt", c.Input)});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, c.Output);
}

INSTANTIATE_TEST_SUITE_P(Cli, TextLines, testing::ValuesIn(TextCases),
                         [](const auto& info) { return std::string(info.param.Name); });

const LineCase TemplateCases[] = {
    {"CrLfEndsALine", "one\r\ntwo", WithCrLf({"one", "two"})},
    {"LoneCrEndsALine", "one\rtwo", WithCrLf({"one", "two"})},
    {"LoneLfStaysInside", "one\ntwo\n", WithCrLf({"one\ntwo\n"})},
    {"FinalCrLfAddsNoEmptyLine", "one\r\n", WithCrLf({"one"})},
    {"EmptyLines", "\r\n\r\n", WithCrLf({"", ""})},
    {"CrCrLfIsTwoLineEnds", "a\r\r\nb", WithCrLf({"a", "", "b"})},
    {"LfCrIsLfInsideThenLineEnd", "a\n\rb", WithCrLf({"a\n", "b"})},
    {"CtrlZEndsTheInput",
     "a\x1A"
     "b\r\nc",
     WithCrLf({"a"})},
    {"CtrlZAfterLineEnd", "a\r\n\x1A\r\nb", WithCrLf({"a"})},
    {"CtrlZFirst",
     "\x1A"
     "abc",
     ""},
    {"EmptyInput", "", ""},
    {"NulStaysInTheLine", std::string("a\0b\r\n", 5), WithCrLf({std::string("a\0b", 3)})},
    {"HighBytesPass", "\xE0\xFF\x80", WithCrLf({"\xE0\xFF\x80"})},
    {"CrLfSplitAcrossReads", LongLine + "\r\nyz", WithCrLf({LongLine, "yz"})},
    {"CrAtReadBoundaryThenText", LongLine + "\rq", WithCrLf({LongLine, "q"})},
};

class TemplateLines : public testing::TestWithParam<LineCase> {};

TEST_P(TemplateLines, FromStandardInput) {
    const LineCase& c = GetParam();
    const Outcome result = RunCli({"replace", "--template-lines", "QQQ", "unused"}, c.Input);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, c.Output);
}

TEST_P(TemplateLines, FromAFile) {
    const LineCase& c = GetParam();
    const ScratchDir dir;
    const Outcome result =
        RunCli({"replace", "--template-lines", "QQQ", "unused", dir.Write("in.txt", c.Input)});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, c.Output);
}

INSTANTIATE_TEST_SUITE_P(Cli, TemplateLines, testing::ValuesIn(TemplateCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Line numbers count the lines as each set of rules splits them.
TEST(LineNumbers, FollowTheLineRules) {
    const std::string input = "a\nb\r\nc\rz\n\r\nz";
    const Outcome text = RunCli({"match", "-n", "z"}, input);
    EXPECT_EQ(text.Err, "");
    EXPECT_EQ(text.ExitCode, 0);
    EXPECT_EQ(text.Out, "3:c\rz\n5:z\n");
    const Outcome templated = RunCli({"match", "--template-lines", "--details", "z"}, input);
    EXPECT_EQ(templated.Err, "");
    EXPECT_EQ(templated.ExitCode, 0);
    EXPECT_EQ(templated.Out,
              "3: z\\x0A\n"
              "  match at 0, length 1: \"z\"\n"
              "4: z\n"
              "  match at 0, length 1: \"z\"\n");
}

// The engine never sees a line end, so $ holds before it and . never takes it.
TEST(LineEnds, AreNotPartOfTheSubject) {
    const Outcome result = RunCli({"match", "-o", "o.?$"}, "foo\r\nno\nx\ro\r\n");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out, "oo\no\no\n");
}

}  // namespace
}  // namespace cli_test
