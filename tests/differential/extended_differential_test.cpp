// tests/differential/extended_differential_test.cpp: random expressions of the extended
// dialect given as they are to our Pattern and to PCRE2: both must refuse the same
// expressions, and where both compile, every match of the walk over a subject must have
// the same span and the same groups (unset and set-empty told apart).
// REGEXPR_DIFFERENTIAL_PATTERNS asks for more expressions than the quick default,
// REGEXPR_DIFFERENTIAL_SEED for another series.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/differential/extended_generator.hpp"
#include "tests/differential/extended_peer.hpp"
#include "tests/differential/extended_series.hpp"
#include "tests/differential/series.hpp"

namespace differential {
namespace {

// A few seconds even under the sanitizers; the environment variable asks for long runs.
constexpr uint64_t DefaultExpressions = 3000;
constexpr int SubjectsPerExpression = 8;
// Keeps this series apart from the classic test's with the same seed.
constexpr uint64_t SeriesOffset = 0xE47E'0000'0000ULL;

TEST(ExtendedDifferential, CompileOutcomesAndWalksAgree) {
    const uint64_t seed = EnvOr("REGEXPR_DIFFERENTIAL_SEED", 1);
    const uint64_t expressions = EnvOr("REGEXPR_DIFFERENTIAL_PATTERNS", DefaultExpressions);
    Tally tally;
    for (uint64_t index = 0; index < expressions; ++index) {
        Rng rng = SeriesRng(seed + SeriesOffset, index);
        const ExtendedCase generated = GenerateExtended(rng);
        const std::string where = "seed " + std::to_string(seed) + " expression " +
                                  std::to_string(index) + ": " + Printable(generated.Expression) +
                                  "  " + Settings(generated.Options);
        const Pcre2Dialect peer(generated.Expression, generated.Options);
        std::optional<regexpr::Pattern> ours;
        const std::string ourError = CompileOurs(generated.Expression, generated.Options, ours);
        if (!CompileOutcomesAgree(generated, where, peer, ourError, tally)) {
            if (tally.Enough()) return;
            continue;
        }
        if (!ours) continue;
        for (int s = 0; s < SubjectsPerExpression; ++s) {
            const std::string subject = GenerateExtendedSubject(rng, generated);
            const WalkResult peerWalk = peer.WalkAll(subject);
            const WalkResult ourWalk = WalkAll(*ours, subject);
            if (!peerWalk || !ourWalk) continue;
            ++tally.Compared;
            if (generated.LookBehind) ++tally.ComparedBehind;
            if (!ourWalk->empty()) ++tally.Matched;
            if (*ourWalk != *peerWalk) {
                ADD_FAILURE() << where << "\n  subject \"" << Printable(subject)
                              << "\"\n  ours:  " << DescribeWalk(ourWalk)
                              << "\n  pcre2: " << DescribeWalk(peerWalk);
                if (tally.Enough()) return;
            }
        }
    }
    // The generator must keep producing comparable cases, cases that match and cases
    // both refuse, or this test would pass without testing anything.
    EXPECT_GT(tally.Compared, expressions * SubjectsPerExpression / 2);
    EXPECT_GT(tally.Matched, tally.Compared / 10);
    EXPECT_GT(tally.RefusedByBoth, expressions / 50);
    // Look-behinds that compile are the generator's hardest part to get right: one slip
    // in its lengths and both engines refuse them all.
    EXPECT_GT(tally.ComparedBehind, tally.Compared / 20);
    RecordProperty("compared", std::to_string(tally.Compared));
    RecordProperty("refused_by_both", std::to_string(tally.RefusedByBoth));
    RecordProperty("compared_with_look_behind", std::to_string(tally.ComparedBehind));
}

// Disagreements the random series found and that were fixed: each must stay equal to
// PCRE2's answer.
struct FormerBug {
    const char* Name;
    std::string_view Expression;
    DialectOptions Options;
    std::string_view Subject;
};

void PrintTo(const FormerBug& row, std::ostream* out) {
    *out << row.Name;
}

const FormerBug FormerBugs[] = {
    {"EscapedUnderscoreWasRefused", "\\_[\\_]", {}, "a__"},
    {"LineFeedEscapeAsRangeEndWasRefused", "[\\n-a][\\x0a-\\n]", {}, "5\n"},
    {"BlankBeforeLazyMarkWasRefused", "a* ?b{1,3} ?", {.FreeSpacing = true}, "aabbb"},
    {"ReferenceInsideItsGroupSawTheNewStart", "(b|\\1)+|(a|b\\2)+", {}, "b aba"},
    {"CaselessNegatedCaseClassMatchedLetters",
     "[[:^upper:]][[:^lower:]]",
     {.Caseless = true},
     "aA1-"},
    {"GroupRepeatedZeroTimesInLookBehindWasRefused", "(?<=(?:ab){0}c)d", {}, "xcd"},
    {"LazyZeroCountInLookBehindWasRefused", "(?<=a{0}?b)c", {}, "bc"},
};

class ExtendedFormerBug : public testing::TestWithParam<FormerBug> {};

TEST_P(ExtendedFormerBug, AgreesWithPcre2) {
    const FormerBug& row = GetParam();
    const Pcre2Dialect peer(row.Expression, row.Options);
    ASSERT_EQ(peer.Error(), "");
    std::optional<regexpr::Pattern> ours;
    ASSERT_EQ(CompileOurs(row.Expression, row.Options, ours), "");
    const WalkResult peerWalk = peer.WalkAll(row.Subject);
    ASSERT_TRUE(peerWalk.has_value() && !peerWalk->empty());
    EXPECT_EQ(DescribeWalk(WalkAll(*ours, row.Subject)), DescribeWalk(peerWalk));
}

INSTANTIATE_TEST_SUITE_P(Pcre2, ExtendedFormerBug, testing::ValuesIn(FormerBugs),
                         [](const testing::TestParamInfo<FormerBug>& info) {
                             return std::string(info.param.Name);
                         });

// Look-behinds that PCRE2 10.42 refuses: an alternative whose length can vary (a
// quantifier that is no fixed count, a nested group whose alternatives differ, at any
// depth and under any spelling), or one longer than 65535 characters. Ours must refuse
// each with its own code for the rule.
struct RefusedLookBehind {
    const char* Name;
    std::string_view Expression;
    int Code;
};

void PrintTo(const RefusedLookBehind& row, std::ostream* out) {
    *out << row.Name;
}

constexpr int NotFixedLength = 220;
constexpr int TooLong = 221;

const RefusedLookBehind RefusedLookBehinds[] = {
    {"Plus", "(?<=a+)b", NotFixedLength},
    {"Star", "(?<!a*)b", NotFixedLength},
    {"Optional", "(*plb:ab?)c", NotFixedLength},
    {"Range", "(?<=a{1,2})b", NotFixedLength},
    {"OpenRange", "(*negative_lookbehind:a{2,})b", NotFixedLength},
    {"LazyRange", "(?<=a{0,1}?)b", NotFixedLength},
    {"PossessiveOptional", "(?<=a?+)b", NotFixedLength},
    {"NestedAlternativesDiffer", "(?<=(?:a|bc))x", NotFixedLength},
    {"NestedCaptureAlternativesDiffer", "(?<=x(a|bc)y|z)w", NotFixedLength},
    {"AtomicAlternativesDiffer", "(?<=(?>a|bc))x", NotFixedLength},
    {"EmptyNestedAlternative", "(?<=(?:a|))x", NotFixedLength},
    {"OneOfThreeTopLevelVaries", "(?<=a|bc|d*)x", NotFixedLength},
    {"DeepInsideFixedGroups", "(?<=(?:(?:a(?:b|cd))x){2})y", NotFixedLength},
    {"InsideANestedLookBehind", "(?<=(?<!a+)b)x", NotFixedLength},
    {"InsideALookBehindInALookAhead", "(?=x(?<=a|b+))x", NotFixedLength},
    {"QuantifiedLookBehindNeverRun", "(?<=a+){0}x", NotFixedLength},
    {"LongerThan65535", "(?<=a{60000}b{6000})x", TooLong},
    {"OneMoreThan65535", "(?<=a{65535}b)x", TooLong},
    {"TwoHalvesOneTooMany", "(?<=\\d{32768}\\d{32768})x", TooLong},
    {"LongerThan65535AcrossGroups", "(?<!(?:ab){30000}c{5536})x", TooLong},
};

class ExtendedRefusedLookBehind : public testing::TestWithParam<RefusedLookBehind> {};

TEST_P(ExtendedRefusedLookBehind, BothRefuseOursWithItsCode) {
    const RefusedLookBehind& row = GetParam();
    const Pcre2Dialect peer(row.Expression, {});
    EXPECT_NE(peer.Error(), "") << "PCRE2 now compiles " << row.Expression;
    try {
        const regexpr::Pattern ours(row.Expression, ExtendedPatternOptions({}));
        ADD_FAILURE() << "ours compiles " << row.Expression;
    } catch (const regexpr::RegexError& error) {
        EXPECT_EQ(error.ErrorId, row.Code) << error.what();
    }
}

// The longest look-behind allowed, 65535 characters, reaches back over all of them, and
// not over one more: both engines find the first x only.
TEST(ExtendedLookBehindLimit, LongestAllowedReachesBackAsPcre2s) {
    const std::string_view expression = "(?<=\\d{32768}\\d{32767})x";
    const std::string subject = std::string(65535, '7') + "x" + std::string(65534, '7') + "x";
    const Pcre2Dialect peer(expression, {});
    ASSERT_EQ(peer.Error(), "");
    std::optional<regexpr::Pattern> ours;
    ASSERT_EQ(CompileOurs(expression, {}, ours), "");
    const WalkResult peerWalk = peer.WalkAll(subject);
    ASSERT_EQ(DescribeWalk(peerWalk), "[0:65535-65536]");
    EXPECT_EQ(DescribeWalk(WalkAll(*ours, subject)), DescribeWalk(peerWalk));
}

INSTANTIATE_TEST_SUITE_P(Pcre2, ExtendedRefusedLookBehind, testing::ValuesIn(RefusedLookBehinds),
                         [](const testing::TestParamInfo<RefusedLookBehind>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace differential
