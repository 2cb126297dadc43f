// tests/differential/utf8_known_differences_test.cpp: where ours and PCRE2 10.42 (UTF,
// MATCH_INVALID_UTF) part in UTF-8 mode on purpose, each row with a minimal case: our
// result is pinned and PCRE2's must differ, so that a row whose difference is gone says
// so. PCRE2 10.42 lets \z and \Z hold before an invalid sequence, as if each valid
// stretch ended the subject (though $ with DOLLAR_ENDONLY does not); here the end of the
// subject is its end. The random UTF-8 series leaves such pairs out (utf8_differential_test).
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/differential/extended_peer.hpp"

namespace differential {
namespace {

struct Difference {
    const char* Name;
    std::string_view Expression;
    std::string_view Subject;
    std::string_view Ours;   // our walk in DescribeWalk's notation
    std::string_view Pcre2;  // PCRE2 10.42's, for the reader and for the check
    const char* Why;
};

void PrintTo(const Difference& row, std::ostream* out) {
    *out << row.Name;
}

const Difference Differences[] = {
    {"EndOfSubjectBeforeAnInvalidByte", "\\z",
     "a\xFF"
     "b",
     "[0:3-3]", "[0:1-1] [0:3-3]",
     "PCRE2 10.42 lets \\z (and \\Z) hold before an invalid sequence, as if each valid "
     "stretch ended the subject; $ with DOLLAR_ENDONLY does not, so PCRE2 is not consistent "
     "with itself"},
    {"EndAnchoredMatchBeforeATruncatedSequence", "a\\z", "a\xC0", "no match", "[0:0-1]",
     "the same: an a before a lone lead byte is not at the end of the subject"},
    {"EndOfSubjectAfterAnInvalidByte", "$", "a\xC0", "[0:2-2]", "no match",
     "the other side of the same rule: PCRE2 finds no end after an invalid sequence that "
     "ends the subject, though it finds an empty match there"},
    {"BoundaryAfterAnInvalidByteAtTheEnd", "\\B", "a\xFF", "[0:2-2]", "no match",
     "an invalid sequence is a character that is not a word character, and so is the end"},
    {"NegatedClassBesideAPosixClass", "[\\W[:word:]]", "\xEF\xBC\xA1", "[0:0-3]", "no match",
     "PCRE2 10.42 loses the characters above U+00FF of a bracket that holds a negated item "
     "beside a POSIX class; the bracket takes every character"},
    {"NegatedBracketWithANegatedItemAndAProperty", "[^\\D\\p{Zl}]", "\xCE\xA3", "no match",
     "[0:0-2]",
     "the same fault in a negated bracket: Σ is no digit, so [^\\D...] does not take it"},
    {"BoundaryInALookBehindBeforeTheSearchStart", "(?<=\\B.)", "abcd", "[0:2-2] [0:3-3] [0:4-4]",
     "[0:2-2] [0:4-4]",
     "PCRE2 10.42 in UTF mode reads \\B inside a look-behind that reaches before the "
     "search's start as if the subject began there; without UTF PCRE2 agrees with ours"},
    {"CaptureInANestedLookBehindUnderPossessiveOption", "(?<=(?<=(.\\*))s)?+", "x*s",
     "[0:0-0] [0:1-1] [0:2-2] [0:3-3 1:0-2]", "[0:0-0] [0:1-1] [0:2-2] [0:3-3]",
     "PCRE2 10.42 in UTF mode loses the group its nested look-behind set; without UTF it "
     "keeps it, as ours does"},
    {"ZeroRepeatInANestedLookBehind", "(?<!(?<=\\+{0}\\D)m)", "s+m", "[0:0-0] [0:1-1] [0:2-2]",
     "[0:0-0] [0:1-1] [0:2-2] [0:3-3]",
     "PCRE2 10.42 in UTF mode reads the nested look-behind wrongly; without UTF it finds no "
     "match at the end either: m there follows a + that \\D takes"},
    {"EndOfSubjectBeforeACutFourByteSequence", "\\Z",
     "a\xF0\x9F\x98"
     "b",
     "[0:5-5]", "[0:1-1] [0:5-5]", "the same for \\Z before a four-byte sequence cut short"},
};

class Utf8KnownDifference : public testing::TestWithParam<Difference> {};

TEST_P(Utf8KnownDifference, OursFollowsItsRuleAndPcre2Differs) {
    const Difference& row = GetParam();
    const DialectOptions utf8{.Utf8 = true};
    std::optional<regexpr::Pattern> ours;
    ASSERT_EQ(CompileOurs(row.Expression, utf8, ours), "");
    EXPECT_EQ(DescribeWalk(WalkAll(*ours, row.Subject)), row.Ours) << row.Why;
    const Pcre2Dialect peer(row.Expression, utf8);
    ASSERT_EQ(peer.Error(), "");
    const std::string theirs = DescribeWalk(peer.WalkAll(row.Subject));
    EXPECT_EQ(theirs, row.Pcre2) << "PCRE2's answer moved";
    EXPECT_NE(theirs, row.Ours) << "PCRE2 now agrees; the row no longer documents a difference";
}

INSTANTIATE_TEST_SUITE_P(Pcre2, Utf8KnownDifference, testing::ValuesIn(Differences),
                         [](const testing::TestParamInfo<Difference>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace differential
