// tests/cli/replace_test.cpp: `regexpr replace` rewrites every line, keeping the line
// end it had, or as mirev-local does (CR LF after each line) with --template-lines;
// $ references are expanded unless --literal is given.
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
    {"LiteralInsertsAsItStands", {"--literal", "(b)", "<\\1$0&$9>"}, "abc", "a<\\1$0&$9>c"},
    {"NulIsAnOrdinaryByte", {"a", "X"}, std::string("a\0a\n", 4), std::string("X\0X\n", 4)},
    {"EmptyReplacement", {"b+", ""}, "abbbc\n", "ac\n"},
    {"CaretPrefixesEveryLine", {"^", ">"}, "ab\r\n\r\ncd", ">ab\r\n>\r\n>cd"},
    {"DollarAloneChangesNothing", {"$", "!"}, "ab", "ab"},
    {"StarOnlyWhereItsCharacterStands", {"x*", "-"}, "axxbx\n", "a-b-\n"},
    {"IgnoreCase", {"-i", "B", "X"}, "abBc", "aXXc"},
    // --template-lines: mirev-local's rewrite, CR LF after every line.
    {"TemplateLfStaysInside", {"--template-lines", "b", "X"}, "a\nb\r\nbc", "a\nX\r\nXc\r\n"},
    {"TemplateTextAfterNulCopiedUnchanged",
     {"--template-lines", "a", "$0$0"},
     std::string("a\0a\r\n", 5),
     std::string("aa\0a\r\n", 6)},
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
    std::vector<std::string> args{"replace", "-G"};  // written for the classic dialect
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const Outcome result = RunCli(args, c.Input);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, c.Output);
}

INSTANTIATE_TEST_SUITE_P(Cli, Replace, testing::ValuesIn(ReplaceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct ReferenceCase {
    std::string Expression;
    std::string Replacement;
    std::string Output;  // of the line "key=value; k2=; x"
};

void PrintTo(const ReferenceCase& c, std::ostream* os) {
    *os << Printable({c.Expression, c.Replacement});
}

// $0 and $& the whole match, $1 to $9 and ${n} a group (empty when it took no part),
// $$ a dollar sign; anything else, a backslash too, stands as it is.
const ReferenceCase ReferenceCases[] = {
    {"([a-z0-9]+)=([a-z]*)", "$2=$1", "value=key; =k2; x"},
    {"([a-z0-9]+)=([a-z]*)", "[$0|$&]", "[key=value|key=value]; [k2=|k2=]; x"},
    {"([a-z0-9]+)=([a-z]*)", "${1}_${2}0", "key_value0; k2_0; x"},
    {"([a-z0-9]+)=([a-z]*)", "$10", "key0; k20; x"},
    {"([a-z0-9]+)=(x)?", "<$2>", "<>value; <>; x"},
    {"=", "$$", "key$value; k2$; x"},
    {"x$", "\\q {}", "key=value; k2=; \\q {}"},
    {"(;) ", "$1$1", "key=value;;k2=;;x"},
};

class References : public testing::TestWithParam<ReferenceCase> {};

TEST_P(References, ExpandedInEachMatch) {
    const ReferenceCase& c = GetParam();
    const Outcome result = RunCli({"replace", c.Expression, c.Replacement}, "key=value; k2=; x\n");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, c.Output + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cli, References, testing::ValuesIn(ReferenceCases));

struct BadReferenceCase {
    std::string Replacement;
    std::string Err;
};

void PrintTo(const BadReferenceCase& c, std::ostream* os) {
    *os << Printable({c.Replacement});
}

constexpr const char* MissingGroup =
    "regexpr: regex(subst): Reference To A Group The Expression Does Not Have";
constexpr const char* MissingGroupHelp =
    "  help: the expression has no group of that number; write $$ for a dollar sign\n";
constexpr const char* InvalidDollar = "regexpr: regex(subst): Invalid $ Reference";
constexpr const char* InvalidDollarHelp =
    "  help: a '$' begins $0 to $9, ${n}, $& or $$ (a dollar sign); --literal takes the text as "
    "it stands\n";

// Checked before any input is read: the report shows the replacement with a caret.
const BadReferenceCase BadReferenceCases[] = {
    {"$2", std::string(MissingGroup) + " (pos 0)\n  $2\n  ^\n" + MissingGroupHelp},
    {"ab${15}", std::string(MissingGroup) + " (pos 2)\n  ab${15}\n    ^\n" + MissingGroupHelp},
    {"x$", std::string(InvalidDollar) + " (pos 1)\n  x$\n   ^\n" + InvalidDollarHelp},
    {"$q", std::string(InvalidDollar) + " (pos 0)\n  $q\n  ^\n" + InvalidDollarHelp},
    {"${1", std::string(InvalidDollar) + " (pos 0)\n  ${1\n  ^\n" + InvalidDollarHelp},
};

class BadReferences : public testing::TestWithParam<BadReferenceCase> {};

TEST_P(BadReferences, ReportedWithACaret) {
    const BadReferenceCase& c = GetParam();
    const Outcome result = RunCli({"replace", "(a)", c.Replacement}, "abc\n");
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(RunCli({"replace", "--literal", "(a)", c.Replacement}, "abc\n").Out,
              c.Replacement + "bc\n");
}

INSTANTIATE_TEST_SUITE_P(Cli, BadReferences, testing::ValuesIn(BadReferenceCases));

TEST(Replace, SeveralFilesOneAfterTheOther) {
    const ScratchDir dir;
    const Outcome result =
        RunCli({"replace", "o", "0", dir.Write("a.txt", "foo\r\n"), dir.Write("b.txt", "bo")});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "f00\r\nb0");
}

// A line whose search fails is reported and written unchanged; the other lines are
// still rewritten and the exit code tells of the error. The back-reference keeps the
// search with the backtracking matcher, whose stack is bounded.
TEST(Replace, SearchErrorKeepsTheLine) {
    const std::string longLine(400, 'a');
    const Outcome result = RunCli({"replace", "-G", "--backtrack-limit", "16", "(a|b)*()\\2$", "X"},
                                  "ab\r\n" + longLine + "\r\nb");
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "X\r\n" + longLine + "\r\nX");
    EXPECT_EQ(result.Err,
              "regexpr: (standard input):2: regex(exec): Loop Stack Exceeded\n"
              "  help: the search passed the bound on its backtracking stack; raise it with "
              "--backtrack-limit N\n");
}

}  // namespace
}  // namespace cli_test
