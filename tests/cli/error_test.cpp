// tests/cli/error_test.cpp: how the command line reports compile errors (message,
// expression, caret), search errors and unreadable inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

struct CompileErrorCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Err;
};

void PrintTo(const CompileErrorCase& c, std::ostream* os) {
    *os << c.Name;
}

// The caret stands under the character at the error position as shown: bytes
// outside printable ASCII are shown as \xHH, so everything after one moves right by
// three columns; an error at the end of the text puts the caret one past it, but
// for an unclosed group the caret stands under the '(' that is never closed, found
// as the compiler pairs parentheses: not \(, not inside [...] or a comment.
const CompileErrorCase CompileErrorCases[] = {
    {"QuantifierFollowsNothing",
     {"dump", "*a"},
     "regexpr: regex(comp): ?+*{ Follows Nothing (pos 1)\n"
     "  *a\n"
     "   ^\n"
     "  help: a quantifier needs an item before it; write \\*, \\+ or \\? for the character\n"},
    {"HighByteBeforeUnclosedGroup",
     {"dump", "\xE9("},
     "regexpr: regex(comp): ParseReg Unmatched () (pos 2)\n"
     "  \\xE9(\n"
     "      ^\n"
     "  help: the group this '(' opens is never closed: add a ')', or write \\( for the "
     "character\n"},
    {"UnclosedGroupAtTheStart",
     {"match", "(abc"},
     "regexpr: regex(comp): ParseReg Unmatched () (pos 4)\n"
     "  (abc\n"
     "  ^\n"
     "  help: the group this '(' opens is never closed: add a ')', or write \\( for the "
     "character\n"},
    {"UnclosedGroupPastEscapesBracketsAndComments",
     {"dump", "a\\((?#(x)[(]((c)[]()]"},
     "regexpr: regex(comp): ParseReg Unmatched () (pos 21)\n"
     "  a\\((?#(x)[(]((c)[]()]\n"
     "              ^\n"
     "  help: the group this '(' opens is never closed: add a ')', or write \\( for the "
     "character\n"},
    {"HighByteBeforeReversedRange",
     {"match", "\xE9[z-a]"},
     "regexpr: regex(comp): Invalid [] Range (pos 4)\n"
     "  \\xE9[z-a]\n"
     "         ^\n"
     "  help: a range goes from the lower byte to the higher, as in [a-z]\n"},
    {"ControlByteBeforeBadBraces",
     {"replace",
      "\x01"
      "a{3,2}",
      "X"},
     "regexpr: regex(comp): BRACE Min Param Greater Than Max (pos 6)\n"
     "  \\x01a{3,2}\n"
     "           ^\n"
     "  help: in {n,m} the first bound cannot be greater than the second\n"},
    {"TabBeforeUnmatchedParenthesis",
     {"dump", "\t)"},
     "regexpr: regex(comp): ParseReg Unmatched () (pos 1)\n"
     "  \\x09)\n"
     "      ^\n"
     "  help: this ')' closes no group; write \\) for the character\n"},
    {"BackslashShownAsWritten",
     {"dump", "\\xg1"},
     "regexpr: regex(comp): Bad Hex Digit (pos 2)\n"
     "  \\xg1\n"
     "    ^\n"
     "  help: \\x takes hexadecimal digits (0-9, a-f, A-F): \\x41 or \\x{41}\n"},
    {"UnclosedBracketAtEnd",
     {"dump", "[ab"},
     "regexpr: regex(comp): Unmatched [] (pos 3)\n"
     "  [ab\n"
     "     ^\n"
     "  help: the bracket expression is never closed: add a ']'\n"},
    {"EmptyOperand",
     {"match", "^*"},
     "regexpr: regex(comp): *+ Operand Could Be Empty (pos 1)\n"
     "  ^*\n"
     "   ^\n"
     "  help: the item repeated here can match the empty text, so it could repeat for ever\n"},
    {"UnknownModifier",
     {"dump", "(?x)"},
     "regexpr: regex(comp): Unrecognized Modifier (pos 3)\n"
     "  (?x)\n"
     "     ^\n"
     "  help: after '(?' come only the modifiers i, r, s (with '-' to turn them off) and ')', "
     "or '#' and a comment\n"},
    {"ErrorAtFirstCharacter",
     {"dump", ")"},
     "regexpr: regex(comp): ParseReg Unmatched () (pos 0)\n"
     "  )\n"
     "  ^\n"
     "  help: this ')' closes no group; write \\) for the character\n"},
    // No expression, no program: the engine's search error, without a caret.
    {"EmptyExpression",
     {"match", ""},
     "regexpr: regex(exec): Not Assigned Expression Property\n"
     "  note: empty expression: write at least one character; ^ matches every line\n"},
};

class CompileErrors : public testing::TestWithParam<CompileErrorCase> {};

TEST_P(CompileErrors, MessageExpressionAndCaret) {
    const CompileErrorCase& c = GetParam();
    std::vector<std::string> args = c.Args;
    args.insert(args.begin() + 1, "-G");  // the classic dialect's errors
    const Outcome result = RunCli(args, "input that is never read");
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_EQ(result.ExitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Cli, CompileErrors, testing::ValuesIn(CompileErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A search that passes the step limit is reported with its line; other lines go on.
// The back-reference keeps the search with the backtracking matcher, whose steps count.
TEST(SearchErrors, StepLimitReportedPerLine) {
    std::string alternating;
    for (int i = 0; i < 100; ++i) alternating += "ab";
    const Outcome result = RunCli({"match", "--details", "--step-limit", "50", "(a|b)*[c]()\\2"},
                                  alternating + "\r\nc");
    EXPECT_EQ(result.Err,
              "regexpr: (standard input):1: regex(exec): Match Step Limit Exceeded\n"
              "  help: the search passed the bound on its steps; raise it with --step-limit N\n");
    EXPECT_EQ(result.Out,
              "2: c\n  match at 0, length 1: \"c\"\n    group 1 unset\n"
              "    group 2 at 1, length 0: \"\"\n");
    EXPECT_EQ(result.ExitCode, 2);
}

// A limit of the wrong size is refused in words, not with the type's range.
// The expression is echoed as the terminal shows text: valid UTF-8 as it is under
// a UTF-8 locale, with the caret counted in characters; control bytes and bytes of
// no valid sequence always as \xHH.
TEST(CompileErrors, ExpressionEchoedInTheLocaleCharset) {
    struct EchoCase {
        const char* Locale;
        std::string Expression;
        std::string Echo;
    };
    const std::vector<EchoCase> cases{
        {"LC_ALL=C.UTF-8", "\xD0\xBF\xD1\x80[z-a]", "  \xD0\xBF\xD1\x80[z-a]\n       ^\n"},
        {"LC_ALL= LC_CTYPE=en_US.utf8", "\xD0\xBF[z-a]", "  \xD0\xBF[z-a]\n      ^\n"},
        {"LC_ALL=C", "\xD0\xBF[z-a]", "  \\xD0\\xBF[z-a]\n             ^\n"},
        {"LC_ALL=C.UTF-8", "\x01\xE9\xD0\xBF[z-a]", "  \\x01\\xE9\xD0\xBF[z-a]\n              ^\n"},
    };
    const ScratchDir dir;
    for (const EchoCase& test : cases) {
        SCOPED_TRACE(test.Locale);
        dir.Write("expr", test.Expression);
        const Outcome result =
            RunShell(dir.Path(), std::string("env LANG= ") + test.Locale +
                                     " regexpr dump -G \"$(cat expr)\" 2>&1 | sed -n 2,3p");
        EXPECT_EQ(result.Out, test.Echo);
    }
}

TEST(LimitOptions, RefusedInWords) {
    const Outcome zero = RunCli({"match", "--backtrack-limit", "0", "a"}, "a");
    EXPECT_EQ(zero.ExitCode, 2);
    EXPECT_NE(zero.Err.find("must be a whole number of at least 1, not 0"), std::string::npos)
        << zero.Err;
    EXPECT_LT(zero.Err.size(), 200u) << zero.Err;
    const Outcome negative = RunCli({"match", "--step-limit", "-1", "a"}, "a");
    EXPECT_NE(negative.Err.find("must be a whole number of at least 0, not -1"), std::string::npos)
        << negative.Err;
}

TEST(SearchErrors, NoLimitNoError) {
    std::string alternating;
    for (int i = 0; i < 100; ++i) alternating += "ab";
    const Outcome result = RunCli({"match", "(a|b)*[c]"}, alternating + "\r\nc");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
}

TEST(InputErrors, MissingFileReportedOthersRead) {
    const ScratchDir dir;
    const std::string good = dir.Write("good.txt", "abc");
    const std::string missing = (dir.Path() / "missing.txt").string();
    const Outcome result = RunCli({"match", "b", missing, good});
    EXPECT_EQ(result.Err, "regexpr: " + missing + ": No such file or directory\n");
    EXPECT_EQ(result.Out, good + ":abc\n");
    EXPECT_EQ(result.ExitCode, 2);
}

TEST(InputErrors, DirectoryCannotBeRead) {
    const ScratchDir dir;
    const std::string folder = dir.Path().string();
    const Outcome result = RunCli({"replace", "b", "X", folder});
    EXPECT_EQ(result.Err, "regexpr: " + folder + ": Is a directory\n");
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.ExitCode, 2);
}

}  // namespace
}  // namespace cli_test
