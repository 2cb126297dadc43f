// tests/cli/replace_test.cpp: `regexpr replace` rewrites every line, keeping the line
// end it had, or as mirev-local does (CR LF after each line) with --template-lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

struct ReplaceCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    std::string Output;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.Name;
}

const ReplaceCase ReplaceCases[] = {
    {"EveryMatch", {"b", "X"}, "abcabc", "aXcaXc"},
    {"NoMatchKeepsTheLine", {"z", "X"}, "abc\r\n", "abc\r\n"},
    {"EachLineOnItsOwnWithItsEnd", {"b", "X"}, "a\nb\r\nbc\rb", "a\nX\r\nXc\rX"},
    {"ReplacementIsLiteral", {"(b)", "<\\1$0&>"}, "abc", "a<\\1$0&>c"},
    {"EmptyReplacement", {"b+", ""}, "abbbc\n", "ac\n"},
    {"CaretPrefixesEveryLine", {"^", ">"}, "ab\r\n\r\ncd", ">ab\r\n>\r\n>cd"},
    {"DollarAloneChangesNothing", {"$", "!"}, "ab", "ab"},
    {"StarOnlyWhereItsCharacterStands", {"x*", "-"}, "axxbx\n", "a-b-\n"},
    {"IgnoreCase", {"-i", "B", "X"}, "abBc", "aXXc"},
    // --template-lines: mirev-local's rewrite, CR LF after every line.
    {"TemplateLfStaysInside", {"--template-lines", "b", "X"}, "a\nb\r\nbc", "a\nX\r\nXc\r\n"},
    {"TemplateTextAfterNulCopiedUnchanged",
     {"--template-lines", "a", "X"},
     std::string("a\0a\r\n", 5),
     std::string("X\0a\r\n", 5)},
    {"TemplateDotWithoutLineFeed", {"--template-lines", "--no-s", "a.", "X"}, "a\na-", "a\nX\r\n"},
    {"TemplateCtrlZEndsTheInput",
     {"--template-lines", "b", "X"},
     "ab\x1A"
     "b",
     "aX\r\n"},
    {"TemplateRewrite",
     {"--template-lines", "%ROOT%", "C:\\Tools\\App"},
     "root=%ROOT%;log=%ROOT%\\log\r\nplain\n",
     "root=C:\\Tools\\App;log=C:\\Tools\\App\\log\r\nplain\n\r\n"},
};

class Replace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, RewritesLines) {
    const ReplaceCase& c = GetParam();
    std::vector<std::string> args{"replace"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const Outcome result = RunCli(args, c.Input);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, c.Output);
}

INSTANTIATE_TEST_SUITE_P(Cli, Replace, testing::ValuesIn(ReplaceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Replace, SeveralFilesOneAfterTheOther) {
    const ScratchDir dir;
    const Outcome result =
        RunCli({"replace", "o", "0", dir.Write("a.txt", "foo\r\n"), dir.Write("b.txt", "bo")});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "f00\r\nb0");
}

// A line whose search fails is reported and written unchanged; the other lines are
// still rewritten and the exit code tells of the error.
TEST(Replace, SearchErrorKeepsTheLine) {
    const std::string longLine(400, 'a');
    const Outcome result = RunCli({"replace", "--backtrack-limit", "16", "(a|b)*$", "X"},
                                  "ab\r\n" + longLine + "\r\nb");
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "X\r\n" + longLine + "\r\nX");
    EXPECT_EQ(result.Err, "regexpr: (standard input):2: regex(exec): Loop Stack Exceeded\n");
}

}  // namespace
}  // namespace cli_test
