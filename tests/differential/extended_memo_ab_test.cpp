// tests/differential/extended_memo_ab_test.cpp: the failure memo changes no result in the
// extended dialect either. Random extended expressions are searched without the memo,
// with it from the first step, and with it from a step partway, over short subjects and
// one long one; every walk must give the same matches and groups. Programs the memo
// never runs for (back-references, loops over bodies that can match the empty string)
// are compared too: the runs must then agree trivially, which still checks the switch.
// The expressions hold look-arounds, atomic groups and possessive quantifiers too, whose
// inner searches record failures of their own; a second series draws UTF-8 ones.
// REGEXPR_MEMO_AB_PAIRS asks for more (expression, subject) pairs than the quick
// default, REGEXPR_MEMO_AB_SEED for another series.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/differential/extended_generator.hpp"
#include "tests/differential/extended_peer.hpp"
#include "tests/differential/series.hpp"
#include "tests/differential/utf8_generator.hpp"

namespace differential {
namespace {

// About 400 expressions' worth: a second or so, as long as the series took before
// look-arounds made its expressions slower.
constexpr uint64_t DefaultPairs = 2400;
constexpr int SubjectsPerExpression = 6;
// Past the memo table's first size (1024 positions), several times.
constexpr size_t LongSubjectSize = 5000;
// The latest step at which the partway run starts recording.
constexpr uint32_t LatestMemoStart = 200;
// Keeps this series apart from the other tests' with the same seed.
constexpr uint64_t SeriesOffset = 0xAB0E'0000'0000ULL;
constexpr uint64_t Utf8SeriesOffset = 0xAB0F'0000'0000ULL;
constexpr int MaxReportedDisagreements = 10;

// Random expressions and subjects of one kind: the extended generator's over bytes, or
// the UTF-8 generator's over text with invalid sequences.
struct CaseSource {
    ExtendedCase (*Expression)(Rng&);
    std::string (*Subject)(Rng&, const ExtendedCase&);
};

ExtendedCase ExtendedExpression(Rng& rng) {
    return GenerateExtended(rng);
}

// How often a UTF-8 case switches the mode inside: PCRE2 has no (?-u), so only this
// series, which compares ours with itself, can draw it.
constexpr uint32_t ModeSwitchPercent = 25;

// A UTF-8 case, now and then with a second one behind it in byte mode, (?-u:...), or with
// the whole expression in byte mode after a leading (?-u), whose searches step by bytes.
ExtendedCase Utf8Expression(Rng& rng) {
    ExtendedCase out = GenerateUtf8(rng);
    if (!rng.Chance(ModeSwitchPercent)) return out;
    if (rng.Chance(50)) {
        out.Expression = "(?-u)" + out.Expression;
        return out;
    }
    const ExtendedCase bytes = GenerateUtf8(rng);
    out.Expression = "(?:" + out.Expression + ")(?-u:" + bytes.Expression + ")";
    out.Alphabet += bytes.Alphabet;
    out.Characters.insert(out.Characters.end(), bytes.Characters.begin(), bytes.Characters.end());
    out.LookBehind = out.LookBehind || bytes.LookBehind;
    return out;
}

// Compares `pairs` (expression, subject) pairs of the series from `seed` with the memo
// off, on from the first step and on from a step partway.
void CompareMemoRuns(uint64_t seed, uint64_t pairs, const CaseSource& source) {
    int disagreements = 0;
    uint64_t compared = 0;
    // Every expression gives a pair or more unless refused, so `pairs` expressions are
    // more than enough; the bound only keeps a generator that lost its way from looping.
    for (uint64_t index = 0;
         compared < pairs && index < pairs && disagreements < MaxReportedDisagreements; ++index) {
        Rng rng = SeriesRng(seed, index);
        const ExtendedCase generated = source.Expression(rng);
        regexpr::PatternOptions options = ExtendedPatternOptions(generated.Options);
        std::optional<regexpr::Pattern> without;
        try {
            options.MemoBudget = 0;
            without.emplace(generated.Expression, options);
        } catch (const regexpr::RegexError&) {
            continue;  // the differential test checks what is refused
        }
        options.MemoBudget = regexpr::DefaultMemoBudget;
        options.MemoStart = 0;
        const regexpr::Pattern fromStart(generated.Expression, options);
        options.MemoStart = 1 + rng.Below(LatestMemoStart);
        const regexpr::Pattern partway(generated.Expression, options);

        std::string longSubject;
        for (int s = 0; s <= SubjectsPerExpression; ++s) {
            std::string subject;
            if (s < SubjectsPerExpression) {
                subject = source.Subject(rng, generated);
                longSubject += subject;
            } else {
                if (longSubject.empty()) continue;
                while (longSubject.size() < LongSubjectSize) longSubject += longSubject;
                subject = longSubject;
            }
            const WalkResult reference = WalkAll(*without, subject);
            if (!reference) continue;  // a limit ended the walk without the memo
            ++compared;
            for (const regexpr::Pattern* memoized : {&fromStart, &partway}) {
                const WalkResult result = WalkAll(*memoized, subject);
                if (result == reference) continue;
                ADD_FAILURE() << "expression " << index << ": " << Printable(generated.Expression)
                              << "\n  subject \"" << Printable(subject)
                              << "\"\n  without the memo: " << DescribeWalk(reference)
                              << "\n  with it:          " << DescribeWalk(result);
                ++disagreements;
            }
        }
    }
    EXPECT_GE(compared, pairs);
    testing::Test::RecordProperty("pairs", std::to_string(compared));
}

TEST(ExtendedFailureMemo, SameResultsWithAndWithoutIt) {
    CompareMemoRuns(EnvOr("REGEXPR_MEMO_AB_SEED", 1) + SeriesOffset,
                    EnvOr("REGEXPR_MEMO_AB_PAIRS", DefaultPairs),
                    {ExtendedExpression, GenerateExtendedSubject});
}

// The same in UTF-8 mode, where repeats count characters of several bytes, and with the
// mode switched off inside.
TEST(Utf8FailureMemo, SameResultsWithAndWithoutIt) {
    CompareMemoRuns(EnvOr("REGEXPR_MEMO_AB_SEED", 1) + Utf8SeriesOffset,
                    EnvOr("REGEXPR_MEMO_AB_PAIRS", DefaultPairs),
                    {Utf8Expression, GenerateUtf8Subject});
}

// Disagreements the series found and that were fixed, each the smallest case of its
// find. All four are one fault: a look-ahead met again at a later start took the group
// inside it from the earlier visit's record, start included.
struct FormerMemoBug {
    const char* Name;
    std::string_view Expression;
    std::string_view Subject;
};

void PrintTo(const FormerMemoBug& row, std::ostream* out) {
    *out << row.Name;
}

const FormerMemoBug FormerMemoBugs[] = {
    {"GroupInLookAheadKeptAnEarlierStart", "(?=(a*)).\\z", "aab"},
    {"LookAheadAfterAFailedAlternative", "ax|(?=(.*c))b", "abc"},
    {"NestedGroupsInLookAhead", "(?=((.{2,})))\\D\\(", "?;("},
    {"LookAheadInsideALoop", "((?=(\\\\*))\\\\)+", "a\\\\"},
};

class ExtendedFormerMemoBug : public testing::TestWithParam<FormerMemoBug> {};

TEST_P(ExtendedFormerMemoBug, SameWalkWithTheMemoFromTheFirstStep) {
    const FormerMemoBug& row = GetParam();
    regexpr::PatternOptions options = ExtendedPatternOptions({});
    options.MemoBudget = 0;
    const regexpr::Pattern without(row.Expression, options);
    options.MemoBudget = regexpr::DefaultMemoBudget;
    options.MemoStart = 0;
    const regexpr::Pattern fromStart(row.Expression, options);
    const WalkResult reference = WalkAll(without, row.Subject);
    ASSERT_TRUE(reference.has_value() && !reference->empty());
    EXPECT_EQ(DescribeWalk(WalkAll(fromStart, row.Subject)), DescribeWalk(reference));
}

INSTANTIATE_TEST_SUITE_P(Series, ExtendedFormerMemoBug, testing::ValuesIn(FormerMemoBugs),
                         [](const testing::TestParamInfo<FormerMemoBug>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace differential
