// tests/compiler/structure_test.cpp: properties of compilation as a whole.
// Group numbering, that every accepted expression yields a program that tiles its
// buffer (the sizing pass counted exactly what the emitting pass wrote), recompilation
// on a modifier change, and inputs large enough to expose quadratic or recursive work.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support.hpp"

namespace regexpr::testing {
namespace {

constexpr uint8_t GroupOpen = 30;
constexpr uint8_t GroupClose = 45;

std::vector<uint8_t> CompiledOpcodes(std::string_view expression) {
    Regex regex;
    regex.SetExpression(expression);
    return Opcodes(regex.ProgramBytes());
}

// The group numbers of the GROUPOPEN and GROUPCLOSE nodes, in buffer order;
// closes are negative.
std::vector<int> GroupOrder(std::string_view expression) {
    std::vector<int> order;
    for (uint8_t op : CompiledOpcodes(expression)) {
        if (op > GroupOpen && op < GroupClose) order.push_back(op - GroupOpen);
        if (op > GroupClose && op <= GroupClose + 14) order.push_back(-(op - GroupClose));
    }
    return order;
}

TEST(GroupNumbering, FollowsTheOpeningParentheses) {
    EXPECT_EQ(GroupOrder("((a)(b))"), (std::vector<int>{1, 2, -2, 3, -3, -1}));
    EXPECT_EQ(GroupOrder("(a)|((b)|c)"), (std::vector<int>{1, -1, 2, 3, -3, -2}));
}

TEST(GroupNumbering, CommentsAndModifierGroupsTakeNoNumber) {
    EXPECT_EQ(GroupOrder("(?#c)(?i)(a)(?-i)(b)"), (std::vector<int>{1, -1, 2, -2}));
}

TEST(GroupNumbering, FourteenGroupsCompile) {
    std::string flat;
    for (int i = 0; i < 14; ++i) flat += "(a)";
    std::vector<int> expected;
    for (int n = 1; n <= 14; ++n) {
        expected.push_back(n);
        expected.push_back(-n);
    }
    EXPECT_EQ(GroupOrder(flat + "(?#not a group)"), expected);

    const std::string nested = std::string(14, '(') + "a" + std::string(14, ')');
    std::vector<int> inside;
    for (int n = 1; n <= 14; ++n) inside.push_back(n);
    for (int n = 14; n >= 1; --n) inside.push_back(-n);
    EXPECT_EQ(GroupOrder(nested), inside);
}

// Accepted expressions whose shapes stress the two passes: wrapping moves bytes
// forward, sets choose their form, and the two passes must agree on every byte.
const std::string_view Accepted[] = {
    "a",
    "ab|c",
    "(a)*",
    "a{2,3}",
    "a{2,}",
    "x+",
    "a|",
    "()",
    "ab*",
    "(a)?b",
    "(a|b)+c",
    "((a)|b*)?(c{1,2}|[d-f])+",
    "(a*b)*",
    "(a?b)+",
    "(a*)?",
    "(a{1,2})*",
    "(x{1})+",
    "^(ab|cd)*$",
    "(((((a)))))*",
    "(a|b|c|d)?(e)?(f)?",
    "a{0}b{0,}c{1,1}",
    "[ab]*\\d+\\D?",
    "[^a-z]{3}",
    "\\s*\\S+\\w?\\W{2,4}",
    "(?i)[ab]*[^cd]+",
    "(?i-r)[\xE0-\xFF]*x",
    "(?r)[\xE0-\xDF]+",
    "\\1*\\2+\\3{2}",
    "(?#c)(?i)a(?s)b(?-s).",
    "{abc}*",
    "a]b}c",
    "\\x00?\\x{}+[\\x00-\\x03]*",
    "(?i)(a(?-i)b|c)*d",
    ".?.+.*",
    "(a)|b|(c)*|",
    "((((((((((((((a))))))))))))))",
    "(|a)",
    "(a|)",
    "||",
    "a{1,2}x{",
};

class TilesItsBuffer : public ::testing::TestWithParam<std::string_view> {};

TEST_P(TilesItsBuffer, UnderEveryModifierCombination) {
    for (std::string_view modifiers : {"", "i", "r", "s", "ir", "is", "rs", "irs"}) {
        Regex regex;
        Apply(regex, Mods(modifiers));
        regex.SetExpression(GetParam());
        EXPECT_EQ(CheckProgram(regex.ProgramBytes()), "") << GetParam() << " / " << modifiers;
    }
}
INSTANTIATE_TEST_SUITE_P(Accepted, TilesItsBuffer, ::testing::ValuesIn(Accepted));

// Random expressions over the syntax's own tokens: each either fails with a compile
// error or yields a well-formed program. Built with sanitizers and assertions, this
// also proves that the sizing pass counted exactly the bytes the emitting pass wrote.
TEST(RandomExpressions, CompileToWellFormedProgramsOrFailCleanly) {
    static constexpr std::string_view Tokens[] = {
        "a",    "b",     "ab",    "(",   ")",    "|",     "*",     "+",           "?",
        "{2}",  "{0,3}", "{1,}",  "{",   "}",    "[",     "]",     "^",           "$",
        ".",    "\\d",   "\\s",   "\\W", "\\1",  "\\x41", "\\x00", "[a-c]",       "[^x]",
        "(?i)", "(?-i)", "(?#c)", "-",   "\xE0", "\\",    "\\x{",  "[\xE0-\xFF]",
    };
    std::mt19937 random(20240601);  // fixed: a failure must reproduce
    std::uniform_int_distribution<size_t> pick(0, std::size(Tokens) - 1);
    std::uniform_int_distribution<int> length(1, 12);
    int compiled = 0;
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string expression;
        for (int n = length(random); n > 0; --n) expression += Tokens[pick(random)];
        Regex regex;
        Apply(regex, Mods((round & 1) ? "irs" : "r"));
        try {
            regex.SetExpression(expression);
        } catch (const RegexError& error) {
            ++refused;
            EXPECT_GE(error.ErrorId, 100) << expression;
            EXPECT_LT(error.ErrorId, 1000) << expression;
            EXPECT_LE(error.ErrorPos, static_cast<int>(expression.size())) << expression;
            EXPECT_TRUE(regex.ProgramBytes().empty()) << expression;
            continue;
        }
        ++compiled;
        ASSERT_EQ(CheckProgram(regex.ProgramBytes()), "") << expression;
    }
    // Both outcomes must have been exercised for the property to mean anything.
    EXPECT_GT(compiled, 1000);
    EXPECT_GT(refused, 1000);
}

// STARSTART is visible only through the required-literal hint, which the search
// looks for only when the first piece of the only branch carries it. A brace piece
// reports it whatever its minimum; ? never does; a group passes its first piece's on.
struct StartCase {
    std::string_view Expression;
    std::string_view MustLiteral;
};

class StartFlag : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartFlag, DecidesTheRequiredLiteral) {
    Regex regex;
    regex.SetExpression(GetParam().Expression);
    EXPECT_EQ(regex.Hints().MustLiteral, GetParam().MustLiteral) << GetParam().Expression;
}

const StartCase StartCases[] = {
    {"a{0,2}bcd", "bcd"}, {"a{0}bcd", "bcd"}, {"a{2}bcd", "bcd"}, {"a*bcd", "bcd"},
    {"a+bcd", "bcd"},     {"(a)+bcd", "bcd"}, {"(a*)bcd", "bcd"}, {"a?bcd", ""},
    {"(a*)?bcd", ""},     {"xa*bcd", ""},     {"(?#c)a*bcd", ""},
};
INSTANTIATE_TEST_SUITE_P(Hints, StartFlag, ::testing::ValuesIn(StartCases));

TEST(Recompilation, ModifierChangeRewritesTheProgram) {
    Regex regex;
    regex.SetExpression("a");
    EXPECT_EQ(Hex(regex.ProgramBytes()), OneNodeProgram("08 61 00"));
    regex.SetModifier(ModifierI, true);
    EXPECT_EQ(Hex(regex.ProgramBytes()), OneNodeProgram("14 61 00"));
    regex.SetModifier(ModifierI, false);
    EXPECT_EQ(Hex(regex.ProgramBytes()), OneNodeProgram("08 61 00"));
}

// Settings read by the compiler take effect at the next compilation.
TEST(Recompilation, ClassStringsApplyToTheNextCompilation) {
    Regex regex;
    regex.SetSpaceChars("\t");
    regex.SetExpression("\\s");
    EXPECT_EQ(Hex(regex.ProgramBytes()), OneNodeProgram("19 090909"));
}

// Sizes at scale. Each must complete, with the exact program size the format gives.
constexpr int Million = 1'000'000;
constexpr size_t TenMegabytes = 10'000'000;

TEST(Scale, MillionOpenParenthesesFailAtTheFifteenth) {
    Regex regex;
    try {
        regex.SetExpression(std::string(Million, '('));
        FAIL() << "compiled";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.ErrorId, 102);
        EXPECT_EQ(error.ErrorPos, 15);
    }
}

TEST(Scale, MillionAlternatives) {
    std::string expression;
    for (int i = 0; i < Million; ++i) expression += "a|";
    expression += 'b';
    Regex regex;
    regex.SetExpression(expression);
    // Magic, then per branch an ALTERNATIVE (5) and a one-character LITERAL (7), PROGEND.
    const size_t branches = Million + 1;
    ASSERT_EQ(regex.ProgramBytes().size(), 1 + branches * 12 + 5);
    EXPECT_EQ(CheckProgram(regex.ProgramBytes()), "");
    EXPECT_TRUE(regex.Exec("xxb"));
    EXPECT_EQ(regex.MatchPosition(0), 3);
}

TEST(Scale, MillionEmptyAlternatives) {
    Regex regex;
    regex.SetExpression(std::string(Million, '|'));
    // Million + 1 branches of ALTERNATIVE and EMPTY.
    ASSERT_EQ(regex.ProgramBytes().size(), 1 + (Million + 1) * size_t{10} + 5);
    EXPECT_EQ(CheckProgram(regex.ProgramBytes()), "");
}

TEST(Scale, HalfAMillionStarPieces) {
    std::string expression;
    for (int i = 0; i < Million / 2; ++i) expression += "a*";
    Regex regex;
    regex.SetExpression(expression);
    // Each piece is a STARSIMPLE (5) over a one-character LITERAL (7).
    ASSERT_EQ(regex.ProgramBytes().size(), 1 + 5 + (Million / 2) * size_t{12} + 5);
    EXPECT_EQ(CheckProgram(regex.ProgramBytes()), "");
}

TEST(Scale, TenMegabyteLiteral) {
    const std::string text(TenMegabytes, 'q');
    Regex regex;
    regex.SetExpression(text);
    const std::string_view program = regex.ProgramBytes();
    // Magic, ALTERNATIVE, LITERAL (5 + n + 1), PROGEND.
    ASSERT_EQ(program.size(), TenMegabytes + 17);
    EXPECT_EQ(program.substr(11, TenMegabytes), text);
    EXPECT_EQ(CheckProgram(program), "");
}

TEST(Scale, TenMegabyteLiteralBeforeAStar) {
    Regex regex;
    regex.SetExpression(std::string(TenMegabytes, 'q') + "*");
    // The run keeps n - 1 characters; the last one goes under the STARSIMPLE.
    ASSERT_EQ(regex.ProgramBytes().size(), 1 + 5 + (5 + TenMegabytes) + 5 + 7 + 5);
    EXPECT_EQ(CheckProgram(regex.ProgramBytes()), "");
}

TEST(Scale, TenMegabyteBracketExpression) {
    Regex regex;
    regex.SetExpression("[" + std::string(TenMegabytes, 'z') + "]");
    EXPECT_EQ(Hex(regex.ProgramBytes()), OneNodeProgram("19 7A7A7A"));
}

TEST(Scale, TenMegabyteComment) {
    Regex regex;
    regex.SetExpression("(?#" + std::string(TenMegabytes, 'c') + ")");
    EXPECT_EQ(Hex(regex.ProgramBytes()), OneNodeProgram("13"));
}

}  // namespace
}  // namespace regexpr::testing
