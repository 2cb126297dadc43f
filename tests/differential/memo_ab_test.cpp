// tests/differential/memo_ab_test.cpp: the failure memo changes no result. Random
// expressions without back-references run four ways over the same subjects: without the
// memo, recording from the first step, recording from a random step partway through the
// search, and with the default settings, under which the memo starts by itself once a
// search repeats its work. Every match of a global search and every capture slot must
// agree. Besides the short subjects, each expression also runs over its subjects strung
// together into one long one, where the memo starts at a later try and its table grows
// over many columns. REGEXPR_MEMO_AB_PAIRS asks for more expression/subject pairs than
// the quick default (the release check runs a million), REGEXPR_MEMO_AB_SEED for another
// series.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "regexpr/regex.hpp"
#include "tests/differential/pattern_generator.hpp"
#include "tests/differential/pcre2_peer.hpp"
#include "tests/differential/series.hpp"

namespace differential {
namespace {

// A few seconds in the sanitizer build; the environment asks for long runs.
constexpr uint64_t DefaultPairs = 40'000;
constexpr int SubjectsPerPattern = 8;
// A late start still falls inside most searches of these short subjects.
constexpr uint32_t LatestMemoStart = 64;
constexpr int MaxReportedDisagreements = 10;
// The long subject: past the memo table's first size (1024 positions), several times.
constexpr size_t LongSubjectSize = 5000;

TEST(FailureMemo, SameResultsWithAndWithoutIt) {
    const uint64_t seed = EnvOr("REGEXPR_MEMO_AB_SEED", 1);
    const uint64_t pairs = EnvOr("REGEXPR_MEMO_AB_PAIRS", DefaultPairs);
    uint64_t compared = 0;
    uint64_t matched = 0;
    int disagreements = 0;
    for (uint64_t index = 0; compared < pairs; ++index) {
        Rng rng = SeriesRng(seed, index);
        const GeneratedPattern pattern = GeneratePattern(rng);
        regexpr::Regex without;
        regexpr::Regex fromStart;
        regexpr::Regex partway;
        regexpr::Regex automatic;
        for (regexpr::Regex* regex : {&without, &fromStart, &partway, &automatic})
            ApplyModifiers(*regex, pattern);
        try {
            without.SetExpression(pattern.Ours);
        } catch (const regexpr::RegexError&) {
            continue;  // the PCRE2 differential test reports expressions that fail
        }
        // The memo never runs for a program with a back-reference.
        if (without.Dump().find("BACKREF") != std::string::npos) continue;
        fromStart.SetExpression(pattern.Ours);
        partway.SetExpression(pattern.Ours);
        automatic.SetExpression(pattern.Ours);
        without.SetMemoBudget(0);
        fromStart.SetMemoStart(0);
        std::string longSubject;
        for (int s = 0; s <= SubjectsPerPattern; ++s) {
            std::string subject;
            if (s < SubjectsPerPattern) {
                subject = GenerateSubject(rng, pattern);
                longSubject += subject;
            } else {
                if (longSubject.empty()) continue;
                while (longSubject.size() < LongSubjectSize) longSubject += longSubject;
                subject = longSubject;
            }
            partway.SetMemoStart(1 + rng.Below(LatestMemoStart));
            const SearchResult reference = FindAll(without, subject);
            if (!reference) continue;  // a limit ended the search without the memo
            ++compared;
            if (!reference->empty()) ++matched;
            for (regexpr::Regex* memoized : {&fromStart, &partway, &automatic}) {
                const SearchResult result = FindAll(*memoized, subject);
                if (result == reference) continue;
                ADD_FAILURE() << "seed " << seed << " pattern " << index << ": " << pattern.Ours
                              << "\n  subject \"" << subject << "\"\n  memo starting at step "
                              << memoized->MemoStart() << ": " << Describe(result)
                              << "\n  without the memo: " << Describe(reference);
                if (++disagreements >= MaxReportedDisagreements) return;
            }
        }
    }
    // The generator must keep producing cases that match, or this would compare
    // nothing but failures.
    EXPECT_GT(matched, compared / 10);
    RecordProperty("compared", std::to_string(compared));
}

}  // namespace
}  // namespace differential
