// tests/differential/utf8_known_differences_test.cpp: where ours and PCRE2 10.42 (UTF,
// MATCH_INVALID_UTF) part in UTF-8 mode, each row with a minimal case: our result is
// pinned and PCRE2's must differ, so that a row whose difference is gone says so. Which
// side is to follow is the lead's to settle (utf8_findings.md); the random UTF-8 series
// leaves the first kind out of its comparison and still meets the second.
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
    {"EmptyMatchAtAStrayContinuationByte", "^", "\x80", "[0:0-0]", "no match",
     "PCRE2 never starts a match at a continuation byte outside a valid sequence, not even "
     "an empty one at the start; ours steps one byte over an invalid byte and tries there"},
    {"EmptyMatchesInsideASurrogate", "(?:)", "\xED\xA0\x80", "[0:0-0] [0:1-1] [0:2-2] [0:3-3]",
     "[0:0-0] [0:3-3]", "the same rule inside an invalid three-byte sequence"},
    {"EndOfSubjectBeforeAnInvalidByte", "\\z",
     "a\xFF"
     "b",
     "[0:3-3]", "[0:1-1] [0:3-3]",
     "PCRE2 10.42 lets \\z (and \\Z) hold before an invalid sequence, as if each valid "
     "stretch ended the subject; $ with DOLLAR_ENDONLY does not, so PCRE2 is not consistent "
     "with itself"},
    {"EndAnchoredMatchBeforeATruncatedSequence", "a\\z", "a\xC0", "no match", "[0:0-1]",
     "the same: an a before a lone lead byte is not at the end of the subject"},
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
