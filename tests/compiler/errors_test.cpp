// tests/compiler/errors_test.cpp: every syntax error, with its code, its message and
// the position the compiler stood at, and the state a failed compilation leaves.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "support.hpp"

namespace regexpr::testing {
namespace {

// The fixed message of each compile error, before its " (pos N)".
const std::map<int, std::string_view> Messages = {
    {102, "regex(comp): ParseReg Too Many ()"},
    {103, "regex(comp): ParseReg Unmatched ()"},
    {104, "regex(comp): ParseReg Unmatched ()"},
    {106, "regex(comp): *+ Operand Could Be Empty"},
    {107, "regex(comp): Nested *?+"},
    {108, "regex(comp): Bad Hex Digit"},
    {109, "regex(comp): Invalid [] Range"},
    {110, "regex(comp): Parse Atom Trailing \\"},
    {111, "regex(comp): No Hex Code After \\x"},
    {112, "regex(comp): Hex Code After \\x Is Too Big"},
    {113, "regex(comp): Unmatched []"},
    {115, "regex(comp): ?+*{ Follows Nothing"},
    {116, "regex(comp): Trailing \\"},
    {122, "regex(comp): BRACES Argument Too Big"},
    {124, "regex(comp): BRACE Min Param Greater Than Max"},
    {125, "regex(comp): Unclosed (?#Comment)"},
    {126, "regex(comp): Braces Need A Single-Character Operand"},
    {127, "regex(comp): Unrecognized Modifier"},
};

struct ErrorCase {
    std::string Expression;
    int Code;
    int Position;
    Settings With = {};
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.Expression;
}

std::string Repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

class SyntaxError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SyntaxError, ReportsCodeMessageAndPosition) {
    const ErrorCase& c = GetParam();
    Regex regex;
    Apply(regex, c.With);
    try {
        regex.SetExpression(c.Expression);
        FAIL() << "compiled: " << regex.Dump();
    } catch (const RegexError& error) {
        EXPECT_EQ(error.ErrorId, c.Code);
        EXPECT_EQ(error.ErrorPos, c.Position);
        EXPECT_EQ(error.what(),
                  std::string(Messages.at(c.Code)) + " (pos " + std::to_string(c.Position) + ")");
    }
    EXPECT_EQ(regex.LastError(), c.Code);
    EXPECT_TRUE(regex.ProgramBytes().empty());
}

const Settings NoR = Mods("s");

const ErrorCase ErrorCases[] = {
    // 102: the fifteenth group, just after its (.
    {Repeat("()", 15), 102, 29},
    {Repeat("(", 15) + "a" + Repeat(")", 15), 102, 15},
    {Repeat("(a)", 14) + "|(", 102, 44},
    // 103 at the end of the text, 104 at the stray ).
    {"(a", 103, 2},
    {"(a|b", 103, 4},
    {"((a)", 103, 4},
    {"(", 103, 1},
    {"a)", 104, 1},
    {")", 104, 0},
    {"a|b)", 104, 3},
    {"(a))", 104, 3},
    // 106: an operand that can match the empty string, at the quantifier.
    {"^*", 106, 1},
    {"^{", 106, 1},
    {"^{2}", 106, 1},
    {"$+", 106, 1},
    {"()*", 106, 2},
    {"(a|)*", 106, 4},
    {"(a?)*", 106, 4},
    {"(a*)+", 106, 4},
    {"(x{0,2})*", 106, 8},
    {"(x{0}){2}", 106, 6},
    {"(?i)*", 106, 4},
    {"(?#c)+", 106, 5},
    // 107: a quantifier after a quantifier, at the second one.
    {"a**", 107, 2},
    {"a*?", 107, 2},
    {"a+*", 107, 2},
    {"a??", 107, 2},
    {"a{2}{3}", 107, 4},
    {"a{2}*", 107, 4},
    {"a*{", 107, 2},
    {"a{2}{x", 107, 4},
    {"(a)*+", 107, 4},
    // 108: the character that is no hex digit.
    {"\\xg1", 108, 2},
    {"\\x4g", 108, 3},
    {"\\x{g}", 108, 3},
    {"\\x{1g}", 108, 4},
    {"[\\xg]", 108, 3},
    {"[a-\\xg]", 108, 5},
    // 109: a reversed range, on the last character of its upper end.
    {"[z-a]", 109, 3},
    {"[ab-a]", 109, 4},
    {"[a-\\x00]", 109, 6},
    {"[a-\\", 109, 4},
    {"[\xE0-\xDF]", 109, 3, NoR},
    {"[\xFF-\xE0]", 109, 3},
    {"[\xDF-\xC0]", 109, 3},
    {"[\\xFF-\\xE0]", 109, 9},
    // 110: a backslash ending the text inside brackets.
    {"[a\\", 110, 3},
    {"[\\", 110, 2},
    {"[^\\", 110, 3},
    // 111: the text ends inside a hex escape.
    {"\\x", 111, 2},
    {"\\x4", 111, 3},
    {"\\x{", 111, 3},
    {"\\x{12", 111, 5},
    {"[\\x", 111, 3},
    {"[\\x4", 111, 4},
    {"[a-\\x", 111, 5},
    // 112: a third significant digit, on that digit.
    {"\\x{100}", 112, 5},
    {"\\x{0100}", 112, 6},
    {"[\\x{123}]", 112, 6},
    // 113: the text ends inside brackets.
    {"[ab", 113, 3},
    {"[", 113, 1},
    {"[]", 113, 2},
    {"[^", 113, 2},
    {"[^]", 113, 3},
    {"[a-", 113, 3},
    {"[\\d", 113, 3},
    {"x[a-z", 113, 5},
    // 115: a quantifier where an atom begins, just past it.
    {"*a", 115, 1},
    {"+", 115, 1},
    {"?", 115, 1},
    {"a|*", 115, 3},
    {"(*)", 115, 2},
    // 116: a backslash ending the text.
    {"\\", 116, 1},
    {"a\\", 116, 2},
    {"(\\", 116, 2},
    // 122: a bound of nine digits, at the , or } after it.
    {"a{123456789}", 122, 11},
    {"a{123456789,x", 122, 11},
    {"a{000000001}", 122, 11},
    {"a{1,123456789}", 122, 13},
    // 124 at the }; checked before the operand (126).
    {"a{3,2}", 124, 5},
    {"a{10,9}", 124, 6},
    {"(ab){3,2}", 124, 8},
    // 126 at the }: braces over a group.
    {"(ab){2}", 126, 6},
    {"(a){1}", 126, 5},
    {"(a|b){1,}", 126, 8},
    // 125: an unclosed comment, at the end of the text.
    {"(?#note", 125, 7},
    {"(?#", 125, 3},
    {"a(?#", 125, 4},
    // 127: an unclosed modifier group at the end, a bad letter at the ).
    {"(?x)", 127, 3},
    {"(?i", 127, 3},
    {"(?", 127, 2},
    {"(?i-", 127, 4},
    {"(?ix)", 127, 4},
    {"(?-q)", 127, 4},
    {"(?i:a)", 127, 5},
};
INSTANTIATE_TEST_SUITE_P(Compile, SyntaxError, ::testing::ValuesIn(ErrorCases));

TEST(FailedCompilation, SearchIsRefusedAndTheObjectStaysUsable) {
    Regex regex;
    regex.SetExpression("b");
    ASSERT_FALSE(regex.ProgramBytes().empty());
    EXPECT_THROW(regex.SetExpression("(b"), RegexError);
    EXPECT_TRUE(regex.ProgramBytes().empty());
    EXPECT_EQ(regex.Dump(), "");
    try {
        regex.Exec("abc");
        FAIL() << "searched without a program";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.ErrorId, 1003);
        EXPECT_EQ(error.ErrorPos, 0);
        EXPECT_STREQ(error.what(), "regex(exec): Not Assigned Expression Property");
    }
    // The same text fails again: it is compiled again, not taken as current.
    try {
        regex.SetExpression("(b");
        FAIL() << "compiled a failed text on the second try";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.ErrorId, 103);
    }
    regex.SetExpression("b");
    EXPECT_EQ(CheckProgram(regex.ProgramBytes()), "");
    ASSERT_TRUE(regex.Exec("abc"));
    EXPECT_EQ(regex.MatchPosition(0), 2);
}

// A modifier change recompiles at once, so it can raise a syntax error itself. The
// failed compilation leaves no program, so switching back recompiles nothing; setting
// the expression again does.
TEST(FailedCompilation, ModifierChangeRaisesTheError) {
    Regex regex;
    regex.SetExpression("[\xE0-\xDF]");  // а-Я: both alphabets under r
    ASSERT_FALSE(regex.ProgramBytes().empty());
    try {
        regex.SetModifier(ModifierR, false);
        FAIL() << "а-Я compiled without r";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.ErrorId, 109);
        EXPECT_EQ(error.ErrorPos, 3);
    }
    EXPECT_TRUE(regex.ProgramBytes().empty());
    regex.SetModifier(ModifierR, true);
    EXPECT_TRUE(regex.ProgramBytes().empty());
    EXPECT_THROW(regex.Exec("x"), RegexError);
    regex.SetExpression("[\xE0-\xDF]");
    EXPECT_EQ(CheckProgram(regex.ProgramBytes()), "");
    EXPECT_TRUE(regex.Exec("\xB8"));  // ё is one of the 66
}

}  // namespace
}  // namespace regexpr::testing
