// tests/differential/utf8_differential_test.cpp: random expressions of the extended
// dialect in UTF-8 mode, given as they are to our Pattern and to PCRE2 with UTF and
// MATCH_INVALID_UTF (and UCP when the case asks for Unicode classes), over subjects that
// mix characters of every length with invalid sequences: both must refuse the same
// expressions, and every match of the walk must have the same span and groups.
// REGEXPR_DIFFERENTIAL_PATTERNS asks for more expressions than the quick default,
// REGEXPR_DIFFERENTIAL_SEED for another series.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "tests/differential/extended_peer.hpp"
#include "tests/differential/extended_series.hpp"
#include "tests/differential/series.hpp"
#include "tests/differential/utf8_generator.hpp"

namespace differential {
namespace {

// A few seconds even under the sanitizers; the environment variable asks for long runs.
constexpr uint64_t DefaultExpressions = 3000;
constexpr int SubjectsPerExpression = 8;
// Keeps this series apart from the byte-mode one with the same seed.
constexpr uint64_t SeriesOffset = 0x07F8'0000'0000ULL;

// PCRE2 10.42 never starts a match at a continuation byte that belongs to no valid
// sequence (^ finds nothing in "\x80"), where ours finds empty matches there; until the
// rule is settled (utf8_findings.md, and the known-differences row), ours' empty matches
// at such bytes are left out of the comparison. No other match can start there: no item
// matches a byte of an invalid sequence.
constexpr bool SkipEmptyMatchesAtStrayContinuationBytes = true;

bool IsStrayContinuation(std::string_view subject, size_t at) {
    if (at >= subject.size() || (static_cast<unsigned char>(subject[at]) & 0xC0) != 0x80) {
        return false;
    }
    // Inside a valid sequence if one that starts up to three bytes before covers it.
    for (size_t back = 1; back <= 3 && back <= at; ++back) {
        if (Utf8Step(subject, at - back) > back) return false;
    }
    return true;
}

WalkResult Comparable(WalkResult walk, std::string_view subject) {
    if (!SkipEmptyMatchesAtStrayContinuationBytes || !walk) return walk;
    std::erase_if(*walk, [&](const GroupSpans& match) {
        const auto [start, end] = match.front();
        return start == end && IsStrayContinuation(subject, static_cast<size_t>(start));
    });
    return walk;
}

bool HasByteAboveAscii(std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

TEST(Utf8Differential, CompileOutcomesAndWalksAgree) {
    const uint64_t seed = EnvOr("REGEXPR_DIFFERENTIAL_SEED", 1);
    const uint64_t expressions = EnvOr("REGEXPR_DIFFERENTIAL_PATTERNS", DefaultExpressions);
    Tally tally;
    uint64_t matchedAboveAscii = 0;  // walks with a match over a character above ASCII
    uint64_t comparedUnicodeClasses = 0;
    for (uint64_t index = 0; index < expressions; ++index) {
        Rng rng = SeriesRng(seed + SeriesOffset, index);
        const ExtendedCase generated = GenerateUtf8(rng);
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
            const std::string subject = GenerateUtf8Subject(rng, generated);
            const WalkResult peerWalk = peer.WalkAll(subject);
            const WalkResult ourWalk = Comparable(WalkAll(*ours, subject), subject);
            if (!peerWalk || !ourWalk) continue;
            ++tally.Compared;
            if (generated.LookBehind) ++tally.ComparedBehind;
            if (generated.Options.UnicodeClasses) ++comparedUnicodeClasses;
            if (!ourWalk->empty()) ++tally.Matched;
            if (std::ranges::any_of(*peerWalk, [&](const GroupSpans& match) {
                    const auto [start, end] = match.front();
                    return HasByteAboveAscii(std::string_view(subject).substr(
                        static_cast<size_t>(start), static_cast<size_t>(end - start)));
                })) {
                ++matchedAboveAscii;
            }
            if (*ourWalk != *peerWalk) {
                ADD_FAILURE() << where << "\n  subject \"" << Printable(subject)
                              << "\"\n  ours:  " << DescribeWalk(ourWalk)
                              << "\n  pcre2: " << DescribeWalk(peerWalk);
                if (tally.Enough()) return;
            }
        }
    }
    // The generator must keep producing comparable cases, cases that match, matches
    // over characters above ASCII, and cases both refuse, or this test would pass
    // without testing what it is for.
    EXPECT_GT(tally.Compared, expressions * SubjectsPerExpression / 2);
    EXPECT_GT(tally.Matched, tally.Compared / 10);
    EXPECT_GT(matchedAboveAscii, tally.Compared / 20);
    EXPECT_GT(comparedUnicodeClasses, tally.Compared / 5);
    EXPECT_GT(tally.RefusedByBoth, expressions / 50);
    EXPECT_GT(tally.ComparedBehind, tally.Compared / 20);
    RecordProperty("compared", std::to_string(tally.Compared));
    RecordProperty("matched_above_ascii", std::to_string(matchedAboveAscii));
    RecordProperty("refused_by_both", std::to_string(tally.RefusedByBoth));
}

}  // namespace
}  // namespace differential
