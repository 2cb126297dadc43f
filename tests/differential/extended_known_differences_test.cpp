// tests/differential/extended_known_differences_test.cpp: where the extended dialect
// departs from PCRE2 (on purpose, or where PCRE2 errs), which is why the differential
// tests give PCRE2 the options that remove the difference (DOLLAR_ENDONLY,
// NO_START_OPTIMIZE). Each row pins
// our result under Pattern's defaults and checks that PCRE2 with its own defaults
// answers otherwise; a row whose PCRE2 answer came to agree no longer documents a
// difference.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/differential/extended_peer.hpp"

namespace differential {
namespace {

// What a row pins when our compiler refuses the expression.
constexpr std::string_view Refused = "refused";

struct Difference {
    const char* Name;
    std::string_view Expression;
    std::string_view Subject;
    std::string_view Ours;  // our walk in DescribeWalk's notation, or Refused
    const char* Why;
};

void PrintTo(const Difference& row, std::ostream* out) {
    *out << row.Name;
}

const Difference Differences[] = {
    {"DollarOnlyAtTheVeryEnd", "ab$", "ab\n", "no match",
     "$ holds only at the end of the subject, as in RE2, Rust and std::regex; PCRE2 also "
     "lets it hold before a final line feed unless DOLLAR_ENDONLY is set"},
    {"DollarAloneFindsOnlyTheEnd", "$", "ab\n", "[0:3-3]",
     "the same rule seen from an empty match: PCRE2 finds the place before the final line "
     "feed too"},
    {"GroupReferringToItself", "(BBBB|\\1?B)", "B", "[0:0-1 1:0-1]",
     "the second branch matches B with the optional reference to its own group left out; "
     "PCRE2 10.42's start-up optimisation takes the group's shortest match for longer "
     "than the subject and never tries (without it, PCRE2 matches too)"},
};

class ExtendedKnownDifference : public testing::TestWithParam<Difference> {};

TEST_P(ExtendedKnownDifference, OursFollowsItsRuleAndPcre2Differs) {
    const Difference& row = GetParam();
    const DialectOptions ourDefaults;
    std::optional<regexpr::Pattern> ours;
    const std::string error = CompileOurs(row.Expression, ourDefaults, ours);
    const std::string mine =
        ours ? DescribeWalk(WalkAll(*ours, row.Subject)) : std::string(Refused);
    EXPECT_EQ(mine, row.Ours) << row.Why << (error.empty() ? "" : "\n  error: " + error);

    DialectOptions pcre2Defaults;
    pcre2Defaults.DollarEndOnly = false;
    pcre2Defaults.StartOptimisations = true;
    const Pcre2Dialect peer(row.Expression, pcre2Defaults);
    ASSERT_EQ(peer.Error(), "") << "PCRE2 must accept what the row shows it reading otherwise";
    EXPECT_NE(DescribeWalk(peer.WalkAll(row.Subject)), row.Ours)
        << "PCRE2 now agrees; the row no longer documents a difference";
}

INSTANTIATE_TEST_SUITE_P(Pcre2, ExtendedKnownDifference, testing::ValuesIn(Differences),
                         [](const testing::TestParamInfo<Difference>& info) {
                             return std::string(info.param.Name);
                         });

// PCRE2 constructs that the extended dialect does not have yet: each is refused, never
// read as literal text, while PCRE2 compiles it. The random expressions leave them out.
struct NotYetSupported {
    const char* Name;
    std::string_view Expression;
};

void PrintTo(const NotYetSupported& row, std::ostream* out) {
    *out << row.Name;
}

const NotYetSupported NotYet[] = {
    {"NonAtomicLookAhead", "a(?*b)"},   {"NonAtomicLookBehind", "(*naplb:a)b"},
    {"Recursion", "a(?R)?b"},           {"SubroutineCall", "(a)(?1)"},
    {"Conditional", "(a)?(?(1)b|c)"},   {"Callout", "a(?C1)b"},
    {"BacktrackingVerb", "a(*FAIL)|b"}, {"MatchStartReset", "a\\Kb"},
    {"SearchStartAnchor", "\\Ga"},
};

class ExtendedNotYetSupported : public testing::TestWithParam<NotYetSupported> {};

TEST_P(ExtendedNotYetSupported, OursRefusesWhatPcre2Compiles) {
    const NotYetSupported& row = GetParam();
    const DialectOptions defaults;
    std::optional<regexpr::Pattern> ours;
    EXPECT_NE(CompileOurs(row.Expression, defaults, ours), "") << row.Expression;
    const Pcre2Dialect peer(row.Expression, defaults);
    EXPECT_EQ(peer.Error(), "") << row.Expression;
}

INSTANTIATE_TEST_SUITE_P(Pcre2, ExtendedNotYetSupported, testing::ValuesIn(NotYet),
                         [](const testing::TestParamInfo<NotYetSupported>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace differential
