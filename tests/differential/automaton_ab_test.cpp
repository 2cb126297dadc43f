// tests/differential/automaton_ab_test.cpp: the engine a search runs changes no result.
// Random expressions of both dialects (the classic one through Pattern with the
// generator's modifiers, the extended one over bytes and in UTF-8) are searched by the
// backtracking matcher alone and by the automata: Auto, Automata, and both with DFA
// caches too small to hold their states, which clear the cache over and over or give the
// DFA up. The walk over every match, searches from random offsets, matches at random
// positions and the full match must give the same spans and groups. Each expression also
// runs over its subjects strung together into one long subject (now and then a very long
// one), where matches span thousands of bytes. Where the backtracker alone ends with a
// limit, an expression the DFA takes must still be searched without an error by the
// automata. REGEXPR_AUTOMATON_AB_PAIRS asks for more (expression, subject) pairs than the
// quick default (the release check runs a million), REGEXPR_AUTOMATON_AB_SEED for
// another series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "regexpr/pattern.hpp"
#include "tests/differential/extended_generator.hpp"
#include "tests/differential/extended_peer.hpp"
#include "tests/differential/pattern_generator.hpp"
#include "tests/differential/pcre2_peer.hpp"
#include "tests/differential/series.hpp"
#include "tests/differential/utf8_generator.hpp"

namespace differential {
namespace {

// A few seconds per series in the sanitizer build; the environment asks for long runs.
constexpr uint64_t DefaultPairs = 3000;
constexpr int SubjectsPerExpression = 6;
// The long subject: far past any short subject, so that a match window can span
// thousands of bytes and the DFA passes many cache lines. It costs the backtracker
// far more than the short subjects together, so only one expression in a series'
// LongSubjectOdds runs over it.
constexpr size_t LongSubjectSize = 5000;
// Of the expressions that run over the long subject, one in this many also runs over a
// subject past a hundred kilobytes, where a backtracker's stack and the DFA's cache both
// grow large.
constexpr uint32_t VeryLongSubjectOdds = 12;
constexpr size_t VeryLongSubjectSize = 100'000;
// Each search of a walk may pass the rest of the subject in a backtracking repeat, which
// no step limit counts: only an expression whose walk over the long subject found this
// few matches (long windows, or none at all) runs over the very long one.
constexpr size_t VeryLongWalkMatchesMax = 4;
// Probes per subject besides the walk: enough to land on match starts, group edges and
// the text's end now and then.
constexpr int SearchesPerSubject = 3;
constexpr int MatchesAtPerSubject = 3;
// A match at least this long counts as a long window in the found.
constexpr size_t LongWindow = 1000;
// Subjects are printed up to here in a report; the seed and index rebuild the rest.
constexpr size_t ReportedSubjectBytes = 300;
constexpr size_t MaxReportedDisagreements = 10;
// Keep these series apart from the other tests' with the same seed.
constexpr uint64_t ClassicSeriesOffset = 0xAD0A'0000'0000ULL;
constexpr uint64_t ExtendedSeriesOffset = 0xAD0B'0000'0000ULL;
constexpr uint64_t Utf8SeriesOffset = 0xAD0C'0000'0000ULL;
// One expression in this many runs over the long subject too: the shares that keep each
// default series within a few seconds under the sanitizers.
constexpr uint32_t ClassicLongOdds = 6;
constexpr uint32_t ExtendedLongOdds = 12;
constexpr uint32_t Utf8LongOdds = 3;

// How one engine setting differs from the reference, the backtracker alone.
struct EngineSetting {
    const char* Name;
    regexpr::MatchEngine Engine;
    int64_t AutomatonBudget;
    // The setting searches an expression the DFA takes without the backtracker, so no
    // limit can stop it.
    bool NeverLimited;
};

constexpr EngineSetting EngineSettings[] = {
    {"Auto", regexpr::MatchEngine::Auto, regexpr::DefaultAutomatonBudget, true},
    {"Automata", regexpr::MatchEngine::Automata, regexpr::DefaultAutomatonBudget, true},
    // Below a single state: the DFA gives up at once.
    {"Auto with a 1-byte DFA cache", regexpr::MatchEngine::Auto, 1, false},
    // A few states: the cache clears again and again before the DFA gives up.
    {"Auto with a 4 KiB DFA cache", regexpr::MatchEngine::Auto, 4096, false},
    {"Automata with a 4 KiB DFA cache", regexpr::MatchEngine::Automata, 4096, false},
};

// One generated expression with the options it is compiled with and a source of subjects
// drawn from what it can match.
struct DrawnCase {
    std::string Expression;
    regexpr::PatternOptions Options;
    std::function<std::string(Rng&)> Subject;
};

DrawnCase DrawClassic(Rng& rng) {
    GeneratedPattern pattern = GeneratePattern(rng);
    regexpr::PatternOptions options{.Syntax = regexpr::Dialect::Classic,
                                    .IgnoreCase = pattern.Caseless,
                                    .CyrillicRanges = pattern.Cyrillic,
                                    .DotMatchesNewline = pattern.DotAll,
                                    .MatchStepLimit = OurStepLimit};
    std::string expression = pattern.Ours;
    return {std::move(expression), options,
            [pattern = std::move(pattern)](Rng& r) { return GenerateSubject(r, pattern); }};
}

DrawnCase DrawExtended(Rng& rng) {
    ExtendedCase generated = GenerateExtended(rng);
    const regexpr::PatternOptions options = ExtendedPatternOptions(generated.Options);
    std::string expression = generated.Expression;
    return {std::move(expression), options, [generated = std::move(generated)](Rng& r) {
                return GenerateExtendedSubject(r, generated);
            }};
}

// How often a UTF-8 case switches the mode off inside, so that the automata also meet
// byte steps within a UTF-8 program.
constexpr uint32_t ModeSwitchPercent = 25;

DrawnCase DrawUtf8(Rng& rng) {
    ExtendedCase generated = GenerateUtf8(rng);
    if (rng.Chance(ModeSwitchPercent)) {
        if (rng.Chance(50)) {
            generated.Expression = "(?-u)" + generated.Expression;
        } else {
            const ExtendedCase bytes = GenerateUtf8(rng);
            generated.Expression = "(?:" + generated.Expression + ")(?-u:" + bytes.Expression + ")";
            generated.Alphabet += bytes.Alphabet;
            generated.Characters.insert(generated.Characters.end(), bytes.Characters.begin(),
                                        bytes.Characters.end());
        }
    }
    const regexpr::PatternOptions options = ExtendedPatternOptions(generated.Options);
    std::string expression = generated.Expression;
    return {std::move(expression), options, [generated = std::move(generated)](Rng& r) {
                return GenerateUtf8Subject(r, generated);
            }};
}

// What one search gave: its matches (none or one, or every one of a walk), each the
// spans of the whole match and of every group the match reports, {-1, -1} when unset;
// or the code of the error that ended it.
struct Outcome {
    std::vector<std::vector<std::pair<int64_t, int64_t>>> Matches;
    std::optional<int> Error;
    bool operator==(const Outcome&) const = default;
};

constexpr int BacktrackLimitError = 1014;
constexpr int StepLimitError = 1016;

bool EndedWithLimit(const Outcome& outcome) {
    return outcome.Error == BacktrackLimitError || outcome.Error == StepLimitError;
}

std::vector<std::pair<int64_t, int64_t>> SpansOf(const regexpr::Match& match) {
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (int n = 0; n <= match.GroupCount(); ++n) {
        const std::optional<regexpr::Span> span = match.GroupSpan(n);
        spans.emplace_back(span ? static_cast<int64_t>(span->Start) : -1,
                           span ? static_cast<int64_t>(span->End) : -1);
    }
    return spans;
}

// Runs `search`, which adds the matches it finds to the outcome.
template <typename Search>
Outcome Run(Search&& search) {
    Outcome outcome;
    try {
        search(outcome);
    } catch (const regexpr::RegexError& error) {
        outcome.Error = error.ErrorId;
    }
    return outcome;
}

// The ways a search is asked, each over one subject.
enum class ProbeKind : uint8_t { Walk, Search, MatchAt, FullMatch };

struct Probe {
    ProbeKind Kind;
    size_t Position = 0;  // where Search starts or MatchAt matches
    // Through a cache shared by every expression of the series, whose DFA states and
    // backtracking stack another expression left behind, instead of the thread's.
    bool SharedCache = false;
};

Outcome RunProbe(const regexpr::Pattern& pattern, std::string_view subject, const Probe& probe,
                 regexpr::SearchCache& shared) {
    const auto keep = [](Outcome& outcome, const std::optional<regexpr::Match>& match) {
        if (match) outcome.Matches.push_back(SpansOf(*match));
    };
    switch (probe.Kind) {
        case ProbeKind::Walk:
            return Run([&](Outcome& outcome) {
                for (const regexpr::Match& match : pattern.FindAll(subject))
                    outcome.Matches.push_back(SpansOf(match));
            });
        case ProbeKind::Search:
            return Run([&](Outcome& outcome) {
                keep(outcome, probe.SharedCache ? pattern.Search(subject, probe.Position, shared)
                                                : pattern.Search(subject, probe.Position));
            });
        case ProbeKind::MatchAt:
            return Run([&](Outcome& outcome) {
                keep(outcome, probe.SharedCache ? pattern.MatchAt(subject, probe.Position, shared)
                                                : pattern.MatchAt(subject, probe.Position));
            });
        case ProbeKind::FullMatch:
            return Run([&](Outcome& outcome) {
                keep(outcome, probe.SharedCache ? pattern.FullMatch(subject, shared)
                                                : pattern.FullMatch(subject));
            });
    }
    return {};
}

// The walk, a few searches from offsets up to one past the end (where nothing is found),
// a few matches at positions up to the end, and the full match.
std::vector<Probe> DrawProbes(Rng& rng, size_t subjectSize) {
    const auto size = static_cast<uint32_t>(subjectSize);
    std::vector<Probe> probes{{ProbeKind::Walk}, {ProbeKind::FullMatch, 0, rng.Chance(50)}};
    for (int i = 0; i < SearchesPerSubject; ++i)
        probes.push_back({ProbeKind::Search, rng.Below(size + 2), rng.Chance(50)});
    for (int i = 0; i < MatchesAtPerSubject; ++i)
        probes.push_back({ProbeKind::MatchAt, rng.Below(size + 1), rng.Chance(50)});
    return probes;
}

std::string DescribeProbe(const Probe& probe) {
    const std::string cache = probe.SharedCache ? " (shared cache)" : "";
    switch (probe.Kind) {
        case ProbeKind::Walk:
            return "FindAll";
        case ProbeKind::Search:
            return "Search from " + std::to_string(probe.Position) + cache;
        case ProbeKind::MatchAt:
            return "MatchAt " + std::to_string(probe.Position) + cache;
        case ProbeKind::FullMatch:
            return "FullMatch" + cache;
    }
    return {};
}

std::string DescribeMatch(const std::vector<std::pair<int64_t, int64_t>>& spans) {
    std::ostringstream out;
    out << "[";
    for (size_t n = 0; n < spans.size(); ++n) {
        out << (n == 0 ? "" : " ") << n << ":";
        if (spans[n].first < 0) {
            out << "-";
        } else {
            out << spans[n].first << "-" << spans[n].second;
        }
    }
    out << "]";
    return out.str();
}

// Matches up to here are listed whole; a longer walk shows where it departs.
constexpr size_t ListedMatches = 8;

// `outcome` for a report; beside `other`, from the first match where the two differ.
std::string DescribeOutcome(const Outcome& outcome, const Outcome& other) {
    if (outcome.Error) return "error " + std::to_string(*outcome.Error);
    if (outcome.Matches.empty()) return "no match";
    const auto differs = std::ranges::mismatch(outcome.Matches, other.Matches);
    size_t from = static_cast<size_t>(differs.in1 - outcome.Matches.begin());
    if (outcome.Matches.size() <= ListedMatches) from = 0;
    std::ostringstream out;
    out << outcome.Matches.size() << " match(es)";
    if (from > 0) out << ", from match " << from;
    out << ":";
    for (size_t i = from; i < outcome.Matches.size() && i < from + ListedMatches; ++i)
        out << " " << DescribeMatch(outcome.Matches[i]);
    return out.str();
}

std::string DescribeSubject(std::string_view subject) {
    if (subject.size() <= ReportedSubjectBytes) return "\"" + Printable(subject) + "\"";
    return "\"" + Printable(subject.substr(0, ReportedSubjectBytes)) + "\"... (" +
           std::to_string(subject.size()) + " bytes)";
}

// Whether the automata take the expression, as its hints tell.
bool AutomataTake(const regexpr::Pattern& pattern) {
    return pattern.Hints().Automata;
}

// What a series found: the tally that shows it compared cases worth comparing, and the
// reports of its failures, at most MaxReportedDisagreements of each kind.
struct Findings {
    uint64_t Compared = 0;     // (expression, subject) pairs whose walk was compared
    uint64_t Matched = 0;      // of them, walks with a match
    uint64_t TakenByDfa = 0;   // of them, of expressions the DFA takes
    uint64_t LongWindows = 0;  // matches of LongWindow bytes or more
    uint64_t LimitedOnly = 0;  // probes the backtracker alone could not finish
    std::vector<std::string> Disagreements;
    // Probes of expressions the DFA takes that the automata did not finish either.
    std::vector<std::string> AutomataLimited;
    bool Enough() const { return Disagreements.size() >= MaxReportedDisagreements; }
};

void Report(std::vector<std::string>& reports, std::string report) {
    if (reports.size() < MaxReportedDisagreements) reports.push_back(std::move(report));
}

// Everything one expression is compiled into: the reference and one pattern per setting.
struct CompiledCase {
    regexpr::Pattern Reference;
    std::vector<regexpr::Pattern> Others;
    bool TakenByDfa;
};

std::optional<CompiledCase> Compile(const DrawnCase& drawn) {
    regexpr::PatternOptions options = drawn.Options;
    options.Engine = regexpr::MatchEngine::Backtracking;
    std::optional<regexpr::Pattern> reference;
    try {
        reference.emplace(drawn.Expression, options);
    } catch (const regexpr::RegexError&) {
        return std::nullopt;  // the PCRE2 differential tests check what is refused
    }
    CompiledCase compiled{*reference, {}, AutomataTake(*reference)};
    for (const EngineSetting& setting : EngineSettings) {
        options.Engine = setting.Engine;
        options.AutomatonBudget = setting.AutomatonBudget;
        compiled.Others.emplace_back(drawn.Expression, options);
    }
    return compiled;
}

// Compares every probe of one subject; the walk's outcome counts in the found. Returns
// the reference walk's number of matches (none when a limit ended it).
size_t CompareOnSubject(const CompiledCase& compiled, std::string_view subject,
                        const std::string& where, Rng& rng, regexpr::SearchCache& shared,
                        Findings& found) {
    size_t walked = 0;
    for (const Probe& probe : DrawProbes(rng, subject.size())) {
        const Outcome reference = RunProbe(compiled.Reference, subject, probe, shared);
        const bool limited = EndedWithLimit(reference);
        if (probe.Kind == ProbeKind::Walk && !limited) {
            walked = reference.Matches.size();
            ++found.Compared;
            found.Matched += reference.Matches.empty() ? 0 : 1;
            found.TakenByDfa += compiled.TakenByDfa ? 1 : 0;
            found.LongWindows += std::ranges::count_if(reference.Matches, [](const auto& m) {
                return static_cast<size_t>(m[0].second - m[0].first) >= LongWindow;
            });
        }
        if (limited) ++found.LimitedOnly;
        for (size_t s = 0; s < std::size(EngineSettings); ++s) {
            const EngineSetting& setting = EngineSettings[s];
            // With a limit there is nothing to compare; only the automata's promise holds.
            if (limited && !(compiled.TakenByDfa && setting.NeverLimited)) continue;
            const Outcome result = RunProbe(compiled.Others[s], subject, probe, shared);
            if (limited ? !result.Error.has_value() : result == reference) continue;
            std::ostringstream report;
            report << where << "\n  subject " << DescribeSubject(subject) << "\n  "
                   << DescribeProbe(probe) << "\n  " << setting.Name << ": "
                   << DescribeOutcome(result, reference)
                   << "\n  backtracker alone: " << DescribeOutcome(reference, result);
            Report(limited ? found.AutomataLimited : found.Disagreements, report.str());
        }
    }
    return walked;
}

// The subjects strung together, doubled until the string reaches `size`.
std::string LongSubject(std::string joined, size_t size) {
    if (joined.empty()) return joined;
    while (joined.size() < size) joined += joined;
    return joined;
}

// The seed, the index and the expression with its options, which name a case in a report.
std::string Where(uint64_t seed, uint64_t index, const DrawnCase& drawn) {
    const regexpr::PatternOptions& options = drawn.Options;
    std::ostringstream where;
    where << "seed " << seed << " expression " << index << ": " << Printable(drawn.Expression)
          << (options.Syntax == regexpr::Dialect::Classic ? " (classic" : " (extended")
          << (options.IgnoreCase ? ", i" : "")
          << (options.DotMatchesNewline.value_or(false) ? ", s" : "")
          << (options.Multiline ? ", m" : "") << (options.FreeSpacing ? ", x" : "")
          << (options.Utf8.value_or(false) ? ", utf" : "")
          << (options.UnicodeClasses ? ", ucp" : "") << ")";
    return where.str();
}

// One kind of series: where its expressions come from, and how many of them run over a
// long subject too (the extended expressions backtrack the most, so fewer of theirs).
struct SeriesShape {
    DrawnCase (*Draw)(Rng&);
    uint32_t LongSubjectOdds;
    uint64_t SeedOffset;  // keeps the series apart from the others with the same seed
    // UTF-8 subjects: an invalid sequence, which no item takes, would cut every window
    // of the long subject short, so half the long subjects leave out the subjects with one.
    bool Utf8 = false;
};

bool ValidUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t step = Utf8Step(text, at);
        if (step == 1 && static_cast<unsigned char>(text[at]) >= 0x80) return false;
        at += step;
    }
    return true;
}

// Compares `pairs` (expression, subject) pairs of the series from `seed`.
Findings CompareEngines(uint64_t seed, uint64_t pairs, const SeriesShape& shape) {
    Findings found;
    regexpr::SearchCache shared;
    seed += shape.SeedOffset;
    // Every expression gives several pairs unless refused, so `pairs` expressions are
    // more than enough; the bound only keeps a generator that lost its way from looping.
    for (uint64_t index = 0; found.Compared < pairs && index < pairs && !found.Enough(); ++index) {
        Rng rng = SeriesRng(seed, index);
        const DrawnCase drawn = shape.Draw(rng);
        const std::optional<CompiledCase> compiled = Compile(drawn);
        if (!compiled) continue;
        const std::string where = Where(seed, index, drawn);
        const bool validOnly = shape.Utf8 && rng.Chance(50);
        std::string joined;
        for (int s = 0; s < SubjectsPerExpression && !found.Enough(); ++s) {
            const std::string subject = drawn.Subject(rng);
            if (!validOnly || ValidUtf8(subject)) joined += subject;
            CompareOnSubject(*compiled, subject, where, rng, shared, found);
        }
        if (rng.Below(shape.LongSubjectOdds) != 0 || joined.empty() || found.Enough()) continue;
        const bool veryLong = rng.Below(VeryLongSubjectOdds) == 0;
        const size_t walked = CompareOnSubject(*compiled, LongSubject(joined, LongSubjectSize),
                                               where, rng, shared, found);
        if (veryLong && walked <= VeryLongWalkMatchesMax && !found.Enough()) {
            CompareOnSubject(*compiled, LongSubject(joined, VeryLongSubjectSize), where, rng,
                             shared, found);
        }
    }
    return found;
}

// The series of one kind, each run once for both of its tests.
enum class Series : uint8_t { Classic, Extended, Utf8 };

uint64_t Pairs() {
    return EnvOr("REGEXPR_AUTOMATON_AB_PAIRS", DefaultPairs);
}

const Findings& SeriesFindings(Series series) {
    static std::optional<Findings> found[3];
    std::optional<Findings>& slot = found[static_cast<size_t>(series)];
    if (slot) return *slot;
    const uint64_t seed = EnvOr("REGEXPR_AUTOMATON_AB_SEED", 1);
    switch (series) {
        case Series::Classic:
            slot =
                CompareEngines(seed, Pairs(), {DrawClassic, ClassicLongOdds, ClassicSeriesOffset});
            break;
        case Series::Extended:
            slot = CompareEngines(seed, Pairs(),
                                  {DrawExtended, ExtendedLongOdds, ExtendedSeriesOffset});
            break;
        case Series::Utf8:
            slot = CompareEngines(seed, Pairs(), {DrawUtf8, Utf8LongOdds, Utf8SeriesOffset, true});
            break;
    }
    return *slot;
}

void CheckSameResults(Series series) {
    const Findings& found = SeriesFindings(series);
    for (const std::string& report : found.Disagreements) ADD_FAILURE() << report;
    EXPECT_GE(found.Compared, Pairs());
    // The generators must keep producing cases that match, that the DFA takes, and
    // matches that span a long window, or the series would compare little of it.
    EXPECT_GT(found.Matched, found.Compared / 10);
    EXPECT_GT(found.TakenByDfa, found.Compared / 4);
    EXPECT_GT(found.LongWindows, 0u);
    testing::Test::RecordProperty("pairs", std::to_string(found.Compared));
    testing::Test::RecordProperty("taken_by_dfa", std::to_string(found.TakenByDfa));
    testing::Test::RecordProperty("long_windows", std::to_string(found.LongWindows));
    testing::Test::RecordProperty("limited_probes", std::to_string(found.LimitedOnly));
}

void CheckAutomataNeverLimited(Series series) {
    for (const std::string& report : SeriesFindings(series).AutomataLimited)
        ADD_FAILURE() << report;
}

TEST(AutomatonAb, ClassicDialectSameResultsWhicheverEngineRuns) {
    CheckSameResults(Series::Classic);
}

TEST(AutomatonAb, ClassicDialectAutomataFinishWhereTheBacktrackerGivesUp) {
    CheckAutomataNeverLimited(Series::Classic);
}

TEST(AutomatonAb, ExtendedDialectSameResultsWhicheverEngineRuns) {
    CheckSameResults(Series::Extended);
}

TEST(AutomatonAb, ExtendedDialectAutomataFinishWhereTheBacktrackerGivesUp) {
    CheckAutomataNeverLimited(Series::Extended);
}

TEST(AutomatonAb, Utf8SameResultsWhicheverEngineRuns) {
    CheckSameResults(Series::Utf8);
}

TEST(AutomatonAb, Utf8AutomataFinishWhereTheBacktrackerGivesUp) {
    CheckAutomataNeverLimited(Series::Utf8);
}

}  // namespace
}  // namespace differential
