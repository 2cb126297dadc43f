// tests/cli/line_rules_test.cpp: the command line splits its input into lines as
// mirev-local reads a template. `replace` with an expression that never matches
// writes each line back followed by CR LF, which makes the split visible.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

struct LineCase {
    const char* Name;
    std::string Input;
    std::vector<std::string> Lines;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.Name;
}

std::string WithCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

// The reader fetches 64 KiB at a time; these put a line end across that boundary.
const std::string LongLine(65535, 'x');

const LineCase LineCases[] = {
    {"CrLfEndsALine", "one\r\ntwo", {"one", "two"}},
    {"LoneCrEndsALine", "one\rtwo", {"one", "two"}},
    {"LoneLfStaysInside", "one\ntwo\n", {"one\ntwo\n"}},
    {"FinalCrLfAddsNoEmptyLine", "one\r\n", {"one"}},
    {"EmptyLines", "\r\n\r\n", {"", ""}},
    {"CrCrLfIsTwoLineEnds", "a\r\r\nb", {"a", "", "b"}},
    {"LfCrIsLfInsideThenLineEnd", "a\n\rb", {"a\n", "b"}},
    {"CtrlZEndsTheInput",
     "a\x1A"
     "b\r\nc",
     {"a"}},
    {"CtrlZAfterLineEnd", "a\r\n\x1A\r\nb", {"a"}},
    {"CtrlZFirst",
     "\x1A"
     "abc",
     {}},
    {"EmptyInput", "", {}},
    {"NulStaysInTheLine", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
    {"HighBytesPass", "\xE0\xFF\x80", {"\xE0\xFF\x80"}},
    {"CrLfSplitAcrossReads", LongLine + "\r\nyz", {LongLine, "yz"}},
    {"CrAtReadBoundaryThenText", LongLine + "\rq", {LongLine, "q"}},
};

class LineRules : public testing::TestWithParam<LineCase> {};

TEST_P(LineRules, FromStandardInput) {
    const LineCase& c = GetParam();
    const Outcome result = RunCli({"replace", "QQQ", "unused"}, c.Input);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, WithCrLf(c.Lines));
}

TEST_P(LineRules, FromAFile) {
    const LineCase& c = GetParam();
    const ScratchDir dir;
    const Outcome result = RunCli({"replace", "QQQ", "unused", dir.Write("in.txt", c.Input)});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, WithCrLf(c.Lines));
}

INSTANTIATE_TEST_SUITE_P(Cli, LineRules, testing::ValuesIn(LineCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Line numbers count the lines as split above: LF does not start a line, CR does.
TEST(LineNumbers, FollowTheLineRules) {
    const Outcome result = RunCli({"match", "z"}, "a\nb\r\nc\rz\n\r\nz");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out,
              "3: z\\x0A\n"
              "  match at 1, length 1: \"z\"\n"
              "4: z\n"
              "  match at 1, length 1: \"z\"\n");
}

}  // namespace
}  // namespace cli_test
