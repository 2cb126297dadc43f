// tests/differential/differential_test.cpp: random expressions run by our engine (the
// compatible Regex and a Pattern) and by PCRE2, compared match by match and capture by
// capture over whole global searches. REGEXPR_DIFFERENTIAL_PATTERNS asks for more
// patterns than the quick default, REGEXPR_DIFFERENTIAL_SEED for another series.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "regexpr/regex.hpp"
#include "tests/differential/pattern_generator.hpp"
#include "tests/differential/pcre2_peer.hpp"
#include "tests/differential/series.hpp"

namespace differential {
namespace {

// Enough for a few seconds even under the sanitizers; the environment variable
// asks for long runs.
constexpr uint64_t DefaultPatterns = 3000;
constexpr int SubjectsPerPattern = 8;
// After this many disagreements the rest would only repeat them.
constexpr int MaxReportedDisagreements = 10;

std::string Printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            constexpr std::string_view Digits = "0123456789abcdef";
            out += "\\x";
            out += Digits[c >> 4];
            out += Digits[c & 15];
        }
    }
    return out;
}

std::string Settings(const GeneratedPattern& pattern) {
    return std::string("modifiers ") + (pattern.Caseless ? "i" : "-") +
           (pattern.Cyrillic ? "r" : "-") + (pattern.DotAll ? "s" : "-");
}

TEST(Pcre2Differential, GlobalSearchesAgree) {
    const uint64_t seed = EnvOr("REGEXPR_DIFFERENTIAL_SEED", 1);
    const uint64_t patterns = EnvOr("REGEXPR_DIFFERENTIAL_PATTERNS", DefaultPatterns);
    uint64_t compared = 0;
    uint64_t matched = 0;
    uint64_t emptyCapable = 0;
    int disagreements = 0;
    for (uint64_t index = 0; index < patterns; ++index) {
        Rng rng = SeriesRng(seed, index);
        const GeneratedPattern pattern = GeneratePattern(rng);
        const std::string where = "seed " + std::to_string(seed) + " pattern " +
                                  std::to_string(index) + ": " + Printable(pattern.Ours) + "  " +
                                  Settings(pattern) + "  pcre2: " + Printable(pattern.Pcre);
        const Pcre2Pattern peer(pattern.Pcre, pattern.Caseless);
        ASSERT_EQ(peer.Error(), "") << where;
        // Empty matches differ on purpose (our search never tries a position whose
        // character cannot begin a non-empty match), so such patterns are left out.
        if (peer.MatchesEmpty()) {
            ++emptyCapable;
            continue;
        }
        // Both of our interfaces: the compatible object and a Pattern.
        regexpr::Regex ours;
        ApplyModifiers(ours, pattern);
        std::optional<regexpr::Pattern> modern;
        try {
            ours.SetExpression(pattern.Ours);
            modern.emplace(pattern.Ours,
                           regexpr::PatternOptions{.Syntax = regexpr::Dialect::Classic,
                                                   .IgnoreCase = pattern.Caseless,
                                                   .CyrillicRanges = pattern.Cyrillic,
                                                   .DotMatchesNewline = pattern.DotAll});
        } catch (const regexpr::RegexError& error) {
            ADD_FAILURE() << where << "\n  does not compile: " << error.what();
            if (++disagreements >= MaxReportedDisagreements) return;
            continue;
        }
        for (int s = 0; s < SubjectsPerPattern; ++s) {
            const std::string subject = GenerateSubject(rng, pattern);
            const SearchResult peerResult = peer.FindAll(subject);
            const SearchResult results[] = {FindAll(ours, subject), FindAll(*modern, subject)};
            for (const SearchResult& ourResult : results) {
                if (!ourResult || !peerResult) continue;
                ++compared;
                if (!ourResult->empty()) ++matched;
                if (*ourResult != *peerResult) {
                    ADD_FAILURE() << where << "\n  subject \"" << Printable(subject) << "\"\n  "
                                  << (&ourResult == &results[0] ? "Regex:   " : "Pattern: ")
                                  << Describe(ourResult) << "\n  pcre2:   " << Describe(peerResult);
                    if (++disagreements >= MaxReportedDisagreements) return;
                }
            }
        }
    }
    // The generator must keep producing comparable cases, and cases that match,
    // or this test would pass without testing anything.
    EXPECT_GT(compared, patterns * SubjectsPerPattern / 2);
    EXPECT_GT(matched, compared / 10);
    RecordProperty("compared", std::to_string(compared));
    RecordProperty("empty_capable_patterns", std::to_string(emptyCapable));
}

}  // namespace
}  // namespace differential
