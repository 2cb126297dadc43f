// tests/differential/known_differences_test.cpp: where our engine and PCRE2 mean
// different things by the same text, which is why the differential generator translates
// or avoids these forms. Each row pins our result, worked out from the engine's rules,
// and checks that PCRE2 really answers otherwise; a row whose PCRE2 answer came to agree
// would no longer document a difference.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "regexpr/regex.hpp"
#include "tests/differential/pcre2_peer.hpp"

namespace differential {
namespace {

struct Difference {
    const char* Name;
    std::string_view Expression;  // given as is to both engines
    std::string_view Subject;
    const char* Ours;  // our global search, in Describe's notation
    const char* Why;
};

// Our engine runs with its defaults (i off, r on, s on); PCRE2 with none.
const Difference Differences[] = {
    {"EmptyMatchesOnlyWhereANonEmptyOneCouldBegin", "x*", "axb", "[0:1-2]",
     "positions whose character is not among the first characters are never tried, "
     "so x* finds no empty match before the x"},
    {"EndAnchorAloneNeverMatches", "$", "ab", "no match",
     "a program without first characters is never tried at the terminating NUL"},
    {"WordClassHasNoDigits", "\\w+", "a1b", "[0:0-1] [0:2-3]",
     "the default word characters are letters and the underscore"},
    {"SpaceClassHasNoVerticalTab", "\\s", "\v", "no match",
     "the default space characters are blank, TAB, LF, CR and form feed"},
    {"BackslashBIsTheLetterB", "a\\b", "ab", "[0:0-2]",
     "only a, e, f, n, r, t and x have a meaning after a backslash"},
    {"DotMatchesLineFeedByDefault", "a.b", "a\nb", "[0:0-3]", "modifier s is on by default"},
    {"CaselessFollowsWindows1251", "(?i)\xE0", "a\xC0", "[0:1-2]",
     "the case flip maps the Cyrillic letters of Windows-1251 too"},
    {"GroupStartMovesBeforeItsBackReference", "(a|b\\1)+", "aba", "[0:0-3 1:2-3]",
     "the second pass's group start is recorded before \\1 runs, so \\1 sees an end "
     "before the start, the empty text: the pass matches b alone and a third pass "
     "takes the last a"},
};

class KnownDifference : public testing::TestWithParam<Difference> {};

TEST_P(KnownDifference, OursFollowsItsRulesAndPcre2Differs) {
    const Difference& row = GetParam();
    regexpr::Regex ours;
    ours.SetExpression(row.Expression);
    EXPECT_EQ(Describe(FindAll(ours, row.Subject)), row.Ours) << row.Why;

    const Pcre2Pattern peer(row.Expression, false);
    ASSERT_EQ(peer.Error(), "");
    EXPECT_NE(Describe(peer.FindAll(row.Subject)), row.Ours)
        << "PCRE2 now agrees; the row no longer documents a difference";
}

INSTANTIATE_TEST_SUITE_P(Pcre2, KnownDifference, testing::ValuesIn(Differences),
                         [](const testing::TestParamInfo<Difference>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace differential
