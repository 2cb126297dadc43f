// tests/pattern/pattern_vector_test.cpp: every case of tests/vectors/match_cases.txt run
// through Pattern. The expectations are the file's own, turned 0-based here; the
// subject is cut at its first NUL, which is what the compatible object sees.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "regexpr/pattern.hpp"
#include "vectors/match_cases.hpp"

namespace regexpr::vectors {
namespace {

// Turns table cases into parameterized tests that compare two lists of matches, each match a list
// of optional spans. OptionsOf builds the compile options, Expected converts the table's matches,
// and RunPattern collects what repeated searches find. The test body joins them: an expression
// holding a NUL must be refused at compile time, and the others are walked over the cut subject
// and compared whole.
PatternOptions OptionsOf(const MatchCase& c) {
    PatternOptions options{.Syntax = Dialect::Classic};
    bool cyrillicRanges = DefaultModifierR;
    bool dotMatchesNewline = DefaultModifierS;
    // The off letters are applied after the on letters, so a letter listed in both ends up off.
    // Letters other than i and r set the newline option.
    for (const auto& [letters, on] : {std::pair{c.ModifiersOn, true}, {c.ModifiersOff, false}}) {
        for (char letter : letters) {
            (letter == 'i'   ? options.IgnoreCase
             : letter == 'r' ? cyrillicRanges
                             : dotMatchesNewline) = on;
        }
    }
    options.CyrillicRanges = cyrillicRanges;
    options.DotMatchesNewline = dotMatchesNewline;
    return options;
}

// The file's 1-based (position, length) pairs as 0-based spans.
std::vector<std::vector<std::optional<Span>>> Expected(const MatchCase& c) {
    std::vector<std::vector<std::optional<Span>>> out;
    for (const vectors::Match& match : ExpectedMatches(c)) {
        std::vector<std::optional<Span>> spans;
        for (const Capture& capture : match) {
            // A negative position marks a group that took no part; it keeps its slot as an empty
            // optional so that later groups stay at their index.
            if (capture.Position < 0) {
                spans.emplace_back();
                continue;
            }
            // Position 3 with length 2 becomes the span 2 to 4, its end exclusive.
            const auto start = static_cast<size_t>(capture.Position - 1);
            // A capture whose end lies before its start holds the empty text.
            const size_t length = capture.Length < 0 ? 0 : static_cast<size_t>(capture.Length);
            spans.push_back(Span{start, start + length});
        }
        out.push_back(spans);
    }
    return out;
}

std::vector<std::vector<std::optional<Span>>> RunPattern(const Pattern& pattern,
                                                         std::string_view subject, size_t from) {
    std::vector<std::vector<std::optional<Span>>> out;
    // The size check ends a walk that fails to advance: for a 3-byte subject it stops after 6
    // matches, while one match at each position gives only 4.
    for (std::optional<regexpr::Match> match = pattern.Search(subject, from);
         match && out.size() <= subject.size() + 2;
         match = pattern.Search(subject, match->NextSearchStart())) {
        std::vector<std::optional<Span>> spans;
        // The slot count is fixed at NSUBEXP whatever the pattern has, so Expected must give as
        // many slots per match to compare equal.
        for (int n = 0; n < NSUBEXP; ++n) spans.push_back(match->GroupSpan(n));
        out.push_back(spans);
    }
    return out;
}

class PatternVectorTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(PatternVectorTest, FindsTheListedMatches) {
    const MatchCase& c = GetParam();
    // The compatible object's expression ends at a NUL; Pattern refuses one there.
    if (const size_t nul = c.Expression.find('\0'); nul != std::string::npos) {
        try {
            const Pattern pattern(c.Expression, OptionsOf(c));
            ADD_FAILURE() << "a NUL in the expression compiled: " << c.Source;
        } catch (const RegexError& error) {
            EXPECT_EQ(error.Code(), ErrorCode::JunkOnEnd);
            EXPECT_EQ(static_cast<size_t>(error.ErrorPos), nul);
        }
        // The table's matches are not compared for such a case; the refusal is the whole test.
        return;
    }
    const std::string_view subject = std::string_view(c.Subject).substr(0, c.Subject.find('\0'));
    // Offsets 0 and 1 both start the search at the first byte.
    const size_t from = c.Offset == 0 ? 0 : static_cast<size_t>(c.Offset - 1);
    try {
        const Pattern pattern(c.Expression, OptionsOf(c));
        EXPECT_EQ(RunPattern(pattern, subject, from), Expected(c))
            << "line " << c.Line << " [" << c.Group << "]: " << c.Source;
    } catch (const RegexError& error) {
        FAIL() << "line " << c.Line << ": " << c.Source << "\n  raised: " << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, PatternVectorTest, ::testing::ValuesIn(FileCases().Cases),
                         [](const ::testing::TestParamInfo<MatchCase>& info) {
                             // Test names must be unique within the suite, so no two cases may
                             // share a line number.
                             return "line_" + std::to_string(info.param.Line);
                         });

}  // namespace
}  // namespace regexpr::vectors
