// tests/hostile/huge_expressions_test.cpp: expressions far beyond any real one, and
// program listings of hostile bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "regexpr/regex.hpp"
#include "tests/hostile/sizes.hpp"

namespace hostile {
namespace {

using regexpr::Regex;
using regexpr::RegexError;

TEST(HugeExpression, TenMegabyteLiteralCompilesToOneNodeAndMatchesItself) {
    const std::string literal = Repeat("abcdefghij", ExpressionBytes);
    Regex regex;
    regex.SetExpression(literal);
    // Magic, ALTERNATIVE, LITERAL with its 0 byte, PROGEND.
    EXPECT_EQ(regex.ProgramBytes().size(), 1 + 5 + (5 + literal.size() + 1) + 5);
    ASSERT_TRUE(regex.Exec("zz" + literal));
    EXPECT_EQ(regex.MatchPosition(0), 3);
    EXPECT_EQ(regex.MatchLength(0), static_cast<int32_t>(literal.size()));
}

// Every quantifier shape in one unit, repeated to 10 MB; the subject gives each
// unit its shortest way through. The second form starts with a star, which makes
// the compiler walk the whole top-level chain for a required literal.
TEST(HugeExpression, TenMegabytesOfPiecesCompileAndMatchInOnePass) {
    for (const std::string_view unit : {"a?b*[cd]+e{1,3}.", "b*a?[cd]+e{1,3}."}) {
        SCOPED_TRACE(unit);
        const std::string expression = Repeat(unit, ExpressionBytes);
        const size_t units = expression.size() / unit.size();
        const std::string subject = Repeat("ce!", units * 3);
        Regex regex;
        regex.SetExpression(expression);
        ASSERT_TRUE(regex.Exec(subject));
        EXPECT_EQ(regex.MatchPosition(0), 1);
        EXPECT_EQ(regex.MatchLength(0), static_cast<int32_t>(subject.size()));
    }
}

TEST(HugeExpression, TenMegabyteBracketExpressionBecomesOneBitmap) {
    const std::string items = Repeat("a-z0-9\\d\\w\\x41_", ExpressionBytes - 3);
    for (const bool negated : {false, true}) {
        SCOPED_TRACE(negated ? "negated" : "plain");
        Regex regex;
        regex.SetExpression((negated ? "[^" : "[") + items + "]");
        // Magic, ALTERNATIVE, BITSET with its 32 bytes, PROGEND.
        EXPECT_EQ(regex.ProgramBytes().size(), 1 + 5 + 37 + 5);
        ASSERT_TRUE(regex.Exec("!!q!!"));
        EXPECT_EQ(regex.MatchPosition(0), negated ? 1 : 3);
    }
}

TEST(HugeExpression, MillionFoldNestingStopsAtTheFifteenthGroup) {
    const std::string open(NestingDepth, '(');
    const std::string close(NestingDepth, ')');
    for (const std::string& expression : {open + "a" + close, open}) {
        Regex regex;
        try {
            regex.SetExpression(expression);
            FAIL() << "a million nested groups compiled";
        } catch (const RegexError& error) {
            EXPECT_EQ(error.ErrorId, 102);
            EXPECT_EQ(error.ErrorPos, 15);  // just after the fifteenth (
        }
    }
}

TEST(HugeExpression, MillionAlternativesCompileAndTheLastOneMatches) {
    std::string expression;
    expression.reserve(AlternativeCount * 8);
    char word[16];
    for (size_t i = 0; i < AlternativeCount; ++i) {
        // Fixed width, so that no alternative is a prefix of another.
        std::snprintf(word, sizeof word, "%sa%06zu", i == 0 ? "" : "|", i);
        expression += word;
    }
    std::snprintf(word, sizeof word, "xa%06zu", AlternativeCount - 1);
    Regex regex;
    regex.SetExpression(expression);
    ASSERT_TRUE(regex.Exec(word));
    EXPECT_EQ(regex.MatchPosition(0), 2);
    EXPECT_EQ(regex.MatchLength(0), 7);
    EXPECT_FALSE(regex.Exec("a99999"));
}

// \s compiles to a 37-byte bitmap node from two characters, so 60 million of them
// would need a program beyond the 2 GiB that 32-bit links can span.
constexpr size_t OversizedClassEscapes = 60'000'000;

TEST(HugeExpression, ProgramBeyondTwoGibibytesIsRefusedWith101) {
    const std::string expression = Repeat("\\s", 2 * OversizedClassEscapes);
    Regex regex;
    try {
        regex.SetExpression(expression);
        FAIL() << "a program beyond 2 GiB compiled";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.ErrorId, 101);
        EXPECT_GT(error.ErrorPos, 0);
        EXPECT_LE(static_cast<size_t>(error.ErrorPos), expression.size());
    }
    // The object is usable afterwards.
    regex.SetExpression("\\s");
    EXPECT_TRUE(regex.Exec("a b"));
    EXPECT_EQ(regex.MatchPosition(0), 2);
}

// The listing walks any bytes it is given and refuses what no compiler built:
// here ten megabytes of simple-repeat headers, each claiming the next as its
// operand, and ten megabytes of noise.
TEST(HugeExpression, ListingOfTenMegabytesOfHostileBytesEndsWith1011OrAListing) {
    std::string repeats(1, '\xD8');
    while (repeats.size() < ExpressionBytes) repeats.append("\x0A\0\0\0\0", 5);
    std::string noise(1, '\xD8');
    uint32_t state = 12345;
    while (noise.size() < ExpressionBytes) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    for (const std::string& program : {repeats, noise}) {
        try {
            (void)regexpr::DumpProgram(program);
        } catch (const RegexError& error) {
            EXPECT_EQ(error.ErrorId, 1011);
        }
    }
}

}  // namespace
}  // namespace hostile
