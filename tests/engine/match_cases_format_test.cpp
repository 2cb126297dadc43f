// tests/engine/match_cases_format_test.cpp: the reader of the match-case file format. A
// reader fault would silently change what every vector tests, so the decoding rules and
// the refusals are pinned here.
#include <gtest/gtest.h>

#include <string>

#include "vectors/match_cases.hpp"

namespace regexpr::vectors {
namespace {

TEST(MatchCaseFormat, DecodesOnlyTwoDigitHexEscapes) {
    struct Row {
        const char* Written;
        std::string Decoded;
    };
    const Row rows[] = {
        {R"(\x41b)", "Ab"},          {R"(\x00)", std::string(1, '\0')},
        {R"(\xff\xFF)", "\xFF\xFF"}, {R"(\x5Cx41)", R"(\x41)"},  // the engine's own hex escape
        {R"(\d\1\\)", R"(\d\1\\)"},  {R"(\x4)", R"(\x4)"},
        {R"(\xg1)", R"(\xg1)"},      {R"("")", ""},
        {R"("a")", R"("a")"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(detail::DecodeField(row.Written), row.Decoded) << row.Written;
    }
}

TEST(MatchCaseFormat, ReadsAFullCase) {
    const ParseResult result = ParseMatchCases(
        "# comment\n"
        "\n"
        "## Some group\n"
        "(a)|(b)\\x20  i-rs  x\\x20b  @2  (3,1)(-1,-1)(3,1) (5,0)  # a note\r\n");
    ASSERT_TRUE(result.Errors.empty()) << result.Errors.front();
    ASSERT_EQ(result.Cases.size(), 1u);
    const MatchCase& c = result.Cases.front();
    EXPECT_EQ(c.Group, "Some group");
    EXPECT_EQ(c.Line, 4);
    EXPECT_EQ(c.Expression, "(a)|(b) ");
    EXPECT_EQ(c.ModifiersOn, "i");
    EXPECT_EQ(c.ModifiersOff, "rs");
    EXPECT_EQ(c.Subject, "x b");
    EXPECT_EQ(c.Offset, 2);
    ASSERT_EQ(c.Matches.size(), 2u);
    EXPECT_EQ(c.Matches[0], (Match{{3, 1}, {-1, -1}, {3, 1}}));
    EXPECT_EQ(c.Matches[1], (Match{{5, 0}}));
    EXPECT_EQ(FormatMatches(ExpectedMatches(c)), "(3,1)(-1,-1)(3,1) (5,0)");
}

TEST(MatchCaseFormat, NoneAndDefaultModifiers) {
    const ParseResult result = ParseMatchCases("a - \"\" none\n");
    ASSERT_TRUE(result.Errors.empty());
    ASSERT_EQ(result.Cases.size(), 1u);
    EXPECT_TRUE(result.Cases[0].Matches.empty());
    EXPECT_TRUE(result.Cases[0].ModifiersOn.empty());
    EXPECT_TRUE(result.Cases[0].ModifiersOff.empty());
    EXPECT_TRUE(result.Cases[0].Subject.empty());
    EXPECT_EQ(result.Cases[0].Offset, 0);
}

TEST(MatchCaseFormat, RefusesMalformedCases) {
    const char* lines[] = {
        "a - a",             // no matches
        "a - a (1,1",        // unclosed
        "a - a (1,x)",       // not a number
        "a - a (-1,1)",      // half unset
        "a - a none (1,1)",  // none is alone
        "a - a (1,1) none",  // and first
        "a x a (1,1)",       // unknown modifier
        "a - a @0 (1,1)",    // offset 0 is written as a plain search
        "a - a @x (1,1)",    // not a number
        "a - a (1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)(1,1)",
    };
    for (const char* line : lines) {
        const ParseResult result = ParseMatchCases(line);
        EXPECT_TRUE(result.Cases.empty()) << line;
        EXPECT_EQ(result.Errors.size(), 1u) << line;
    }
}

TEST(MatchCaseFormat, MissingFileIsAnError) {
    const ParseResult result = LoadMatchCases("/nonexistent/match_cases.txt");
    EXPECT_TRUE(result.Cases.empty());
    ASSERT_EQ(result.Errors.size(), 1u);
    EXPECT_NE(result.Errors[0].find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace regexpr::vectors
