// tests/engine/errors_test.cpp: error codes, their texts, how messages are built, and
// the virtual RaiseError and ErrorText.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/raised.hpp"
#include "regexpr/pattern.hpp"
#include "regexpr/regex.hpp"

namespace regexpr {
namespace {

using testing::ExpectRaised;
using testing::Raised;

// Texts are compared whole, so a changed space or capital fails. Codes 103 and 104 share one text;
// only the code tells an unclosed "(a" from a stray "a)".
TEST(ErrorText, EveryListedCode) {
    struct Row {
        int32_t Code;
        const char* Text;
    };
    const Row rows[] = {
        {0, "No errors"},
        {100, "regex(comp): Null Argument"},
        {101, "regex(comp): Regexp Too Big"},
        {102, "regex(comp): ParseReg Too Many ()"},
        {103, "regex(comp): ParseReg Unmatched ()"},
        {104, "regex(comp): ParseReg Unmatched ()"},
        {105, "regex(comp): ParseReg Junk On End"},
        {106, "regex(comp): *+ Operand Could Be Empty"},
        {107, "regex(comp): Nested *?+"},
        {108, "regex(comp): Bad Hex Digit"},
        {109, "regex(comp): Invalid [] Range"},
        {110, "regex(comp): Parse Atom Trailing \\"},
        {111, "regex(comp): No Hex Code After \\x"},
        {112, "regex(comp): Hex Code After \\x Is Too Big"},
        {113, "regex(comp): Unmatched []"},
        {114, "regex(comp): Internal Urp"},
        {115, "regex(comp): ?+*{ Follows Nothing"},
        {116, "regex(comp): Trailing \\"},
        {119, "regex(comp): ParseAtom Internal Disaster"},
        {122, "regex(comp): BRACES Argument Too Big"},
        {124, "regex(comp): BRACE Min Param Greater Than Max"},
        {125, "regex(comp): Unclosed (?#Comment)"},
        {126, "regex(comp): Braces Need A Single-Character Operand"},
        {127, "regex(comp): Unrecognized Modifier"},
        {1000, "regex(exec): RegRepeat Called Inappropriately"},
        {1001, "regex(exec): MatchPrim Memory Corruption"},
        {1002, "regex(exec): MatchPrim Corrupted Pointers"},
        {1003, "regex(exec): Not Assigned Expression Property"},
        {1004, "regex(exec): Corrupted Program"},
        {1005, "regex(exec): No Input String Specified"},
        {1006, "regex(exec): Offset Must Be Greater Than 0"},
        {1007, "regex(exec): ExecNext Without Exec[Pos]"},
        {1008, "regex(exec): GetInputString Without InputString"},
        {1011, "regex(dump): Corrupted Opcode"},
        {1012, "regex(exec): Exec After Compilation Error"},
        {1014, "regex(exec): Loop Stack Exceeded"},
        {1015, "regex(exec): Loop Without LoopEntry !"},
        {1016, "regex(exec): Match Step Limit Exceeded"},
    };
    // ErrorText is asked of a const object with no expression set, so looking up a text needs no
    // earlier compilation or search.
    const Regex regex;
    for (const Row& row : rows) EXPECT_EQ(regex.ErrorText(row.Code), row.Text) << row.Code;
}

TEST(ErrorText, UnlistedCodesAreUnknown) {
    const Regex regex;
    // The values sit below, between and above the listed codes, with both ends of int32_t. 1013
    // belongs here although SetModifier raises it: it has no text of its own.
    for (const int32_t code : {-1, INT32_MIN, 1, 99, 117, 118, 120, 121, 123, 128, 999, 1009, 1010,
                               1013, 1017, INT32_MAX}) {
        EXPECT_EQ(regex.ErrorText(code), "Unknown error") << code;
    }
}

TEST(RaiseError, CompilationMessagesCarryThePosition) {
    struct Row {
        const char* Expression;
        int32_t Code;
        // Counts the pattern characters before the point of failure, from 0. "*a" gives 1, just
        // past the star; "a)" gives 1, in front of the parenthesis; "(a" gives 2, the end of the
        // pattern; "[z-a]" gives 3, the index of the a that closes the range.
        int32_t Position;
        const char* Message;
    };
    const Row rows[] = {
        {"*a", 115, 1, "regex(comp): ?+*{ Follows Nothing (pos 1)"},
        {"a)", 104, 1, "regex(comp): ParseReg Unmatched () (pos 1)"},
        {")", 104, 0, "regex(comp): ParseReg Unmatched () (pos 0)"},
        {"(a", 103, 2, "regex(comp): ParseReg Unmatched () (pos 2)"},
        {"abc\\", 116, 4, "regex(comp): Trailing \\ (pos 4)"},
        {"[z-a]", 109, 3, "regex(comp): Invalid [] Range (pos 3)"},
    };
    for (const Row& row : rows) {
        // A new object for each row, so LastError below can only come from this row's compilation.
        Regex regex;
        // The position is checked twice: inside the message text and as a value of its own.
        ExpectRaised([&] { regex.SetExpression(row.Expression); }, row.Code, row.Message,
                     row.Position);
        EXPECT_EQ(regex.LastError(), row.Code);
        // The code outlives the raise but the offset does not, so a caller must take the position
        // from the exception or read it while RaiseError runs.
        EXPECT_EQ(regex.ErrorOffset(), 0) << "no compilation runs any more";
    }
}

TEST(RaiseError, SearchMessagesHaveNoPosition) {
    Regex regex;
    // With neither an expression nor an earlier search, ExecNext reports the missing search
    // (1007), not the missing expression (1003).
    ExpectRaised([&] { regex.ExecNext(); }, 1007, "regex(exec): ExecNext Without Exec[Pos]");
    ExpectRaised([&] { regex.Exec("a"); }, 1003, "regex(exec): Not Assigned Expression Property");
    // 0 names no modifier. The resulting code 1013 has no listed text, so the message is the
    // fallback, again without a position.
    ExpectRaised([&] { regex.SetModifier(0, true); }, 1013, "Unknown error");
    // An earlier compilation error leaves no position behind.
    (void)Raised([&] { regex.SetExpression("abc("); });
    // After a failed compilation the object counts as having no expression, hence 1003 just as on
    // a new one.
    ExpectRaised([&] { regex.Exec("a"); }, 1003, "regex(exec): Not Assigned Expression Property");
}

TEST(RaiseError, IsAStdRuntimeError) {
    Regex regex;
    try {
        regex.ExecNext();
        // Without this line a call that returned normally would skip the handler and the test
        // would pass.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "regex(exec): ExecNext Without Exec[Pos]");
    }
}

// RaiseError returns instead of raising: every operation must then fail quietly.
class QuietRegex : public Regex {
  public:
    // Returning hands control back to the operation that failed, which must then finish with its
    // own failure result. Codes keeps the order of the reports.
    void RaiseError(int32_t code) override { Codes.push_back(code); }
    std::vector<int32_t> Codes;
};

TEST(QuietRaiseError, OperationsFailWithoutEffect) {
    QuietRegex regex;
    regex.SetModifier(4, true);
    EXPECT_FALSE(regex.GetModifier(ModifierI));
    EXPECT_TRUE(regex.GetModifier(ModifierR));
    EXPECT_TRUE(regex.GetModifier(ModifierS));
    EXPECT_FALSE(regex.ExecNext());
    EXPECT_FALSE(regex.Exec("a"));
    // With nothing to search for, the subject comes back unchanged rather than empty.
    EXPECT_EQ(regex.ReplaceAll("abc", "X"), "abc");
    // One code per failing call, in call order: SetModifier, ExecNext, Exec, ReplaceAll. The
    // GetModifier calls add none.
    EXPECT_EQ(regex.Codes, (std::vector<int32_t>{1013, 1007, 1003, 1003}));
}

TEST(QuietRaiseError, CompilationErrorLeavesNothingToSearch) {
    QuietRegex regex;
    regex.SetExpression("*a");
    // The compilation has already reported 115; this search adds its own 1003 instead of running a
    // partial program.
    EXPECT_FALSE(regex.Exec("a"));
    EXPECT_TRUE(regex.ProgramBytes().empty());
    EXPECT_EQ(regex.Codes, (std::vector<int32_t>{115, 1003}));
}

TEST(QuietRaiseError, SearchErrorsReturnFalse) {
    QuietRegex regex;
    regex.SetExpression("a");
    EXPECT_FALSE(regex.ExecFrom(1));  // no subject
    regex.SetInputString("a");
    // Offsets count from 1, so 0 is refused even though a subject is now set.
    EXPECT_FALSE(regex.ExecFrom(0));
    EXPECT_EQ(regex.Codes, (std::vector<int32_t>{1005, 1006}));
    // Neither error spoils the object: the expression and subject set earlier still match at the
    // first character.
    EXPECT_TRUE(regex.ExecFrom(1));
}

TEST(QuietRaiseError, StepLimitEndsTheSearch) {
    QuietRegex regex;
    regex.SetEngine(MatchEngine::Backtracking);  // the automata take no steps
    regex.SetExpression("(a|b)*c");
    regex.SetMatchStepLimit(3);
    // The whole subject would match, but its nine characters need more than three steps, so false
    // here comes from the limit and not from a mismatch.
    EXPECT_FALSE(regex.Exec("ababababc"));
    // Stops the test before front() is called on an empty vector, which would be undefined
    // behaviour.
    ASSERT_FALSE(regex.Codes.empty());
    EXPECT_EQ(regex.Codes.front(), 1016);
}

// An override that returns sees the position while it runs, and a failed compilation
// raises once, with the error and the position the modern object reports for it,
// however deep in the expression the error lies.
class RecordingRegex : public Regex {
  public:
    // The offset has to be read here, during the call: once SetExpression has returned it is 0
    // again.
    void RaiseError(int32_t code) override { Raised.emplace_back(code, ErrorOffset()); }
    std::vector<std::pair<int32_t, int32_t>> Raised;
};

// Expected values are not written out. Pattern compiles the same text in the Classic dialect, and
// the code and position it throws become what RecordingRegex must report.
TEST(QuietRaiseError, ACompilationErrorIsRaisedOnceWhereItLies) {
    for (const std::string_view expression :
         {"(a(b", "((a)|b**)", "x|(y|[z-a])", "(((\\x{123})))", "a(?x)b", "ab)", "((a{3,2}))",
          "(a|\\x4", "a(b|c*?)"}) {
        SCOPED_TRACE(expression);
        int32_t code = 0;
        int32_t position = 0;
        try {
            Pattern pattern(expression, {.Syntax = Dialect::Classic});
            // Records the failure without leaving the test, so the remaining expressions still
            // run.
            ADD_FAILURE() << "compiled";
        } catch (const RegexError& error) {
            code = error.ErrorId;
            position = error.ErrorPos;
        }
        RecordingRegex regex;
        regex.SetExpression(expression);
        // Comparing with a one-element vector also checks the count: a second report made while
        // the nested groups unwind would fail, even with the same code and position.
        EXPECT_EQ(regex.Raised, (std::vector<std::pair<int32_t, int32_t>>{{code, position}}));
        EXPECT_EQ(regex.ErrorOffset(), 0);
        EXPECT_TRUE(regex.ProgramBytes().empty());
    }
}

// ErrorText is virtual: the message is built from the override's text.
class RenamingRegex : public Regex {
  public:
    // Replaces only the text. The position suffix is added outside it, so 115 becomes "E115 (pos
    // 1)" while the search error 1007 stays a bare "E1007".
    std::string ErrorText(int32_t code) const override { return "E" + std::to_string(code); }
};

TEST(ErrorTextOverride, BuildsTheMessage) {
    RenamingRegex regex;
    ExpectRaised([&] { regex.SetExpression("*a"); }, 115, "E115 (pos 1)", 1);
    ExpectRaised([&] { regex.ExecNext(); }, 1007, "E1007");
}

}  // namespace
}  // namespace regexpr
