// regexpr/candidate_tries.cpp: searches that try their candidates one by one, each with
// an anchored run: the plan's candidates where they stand far apart, or the first byte
// of the stretch before each stop where every match begins with such a stretch. The
// first try that matches holds the leftmost match, so no backward pass is needed, and
// the one-pass matcher reads its groups on the way where it can.
#include <span>

#include "regexpr/lazy_dfa.hpp"
#include "regexpr/matcher.hpp"
#include "regexpr/one_pass.hpp"
#include "regexpr/search_plan.hpp"

namespace regexpr::detail {

namespace {

// Whether the plan's candidates are worth an anchored try each: those the DFA would
// skip to, or the starts of the leading run, which a failed try passes whole.
bool TriesCandidates(const SearchPlan& plan) {
    return Skips(plan) || (plan.LeadingRun != 0 && !plan.MatchesEmpty);
}

// Tries pay while the searches pass TryDistanceMin bytes per try, and the failed ones
// read no more than the searches passed, judged over the first TriesJudged tries of a
// pattern: closer together, each try's start-up costs more than a second pass over the
// match would; reading more, as tries that each run on over the same stretch do, costs
// more than the forward DFA's one reading.
constexpr uint64_t TriesJudged = 64;
constexpr uint64_t TryDistanceMin = 16;

// Failed tries may read this many bytes per byte the search passed, and a few more: past
// that, the tries could read the subject over and over (each from its own candidate to
// far beyond), which the forward DFA never does.
constexpr ptrdiff_t FailedReadsPerPassedByte = 4;
constexpr ptrdiff_t FailedReadsFree = 256;

}  // namespace

// Which candidates this search tries one by one, anchored: none for an anchored
// program, one that ends at the end (searched backward from there), a pattern whose DFA
// thrashed or whose tries do not pay.
Matcher::CandidateKind Matcher::TriesToMake() {
    const nfa::Automaton& automaton = Pattern.Automata();
    if (automaton.Anchored || automaton.EndAnchored) return CandidateKind::None;
    AutomatonScratch& scratch = Automata();
    if (scratch.Forward.Thrashed(Pattern.Identity) || !TriesPay(scratch.Tries))
        return CandidateKind::None;
    if (PrefixOfMatches().Found) return CandidateKind::BeforeStops;
    return TriesCandidates(Pattern.Plan) ? CandidateKind::OfThePlan : CandidateKind::None;
}

// The prefix is looked for in automata without conditions alone: the DFA's states of
// any context then behave as the ones it is learnt from.
const RunThenStop& Matcher::PrefixOfMatches() {
    AutomatonScratch& scratch = Automata();
    KnownPrefix& known = scratch.Prefix;
    if (known.Identity == Pattern.Identity) return known.Prefix;
    known = KnownPrefix{};
    known.Identity = Pattern.Identity;
    const nfa::Automaton& automaton = Pattern.Automata();
    if (automaton.Conditions || Pattern.Plan.MatchesEmpty) return known.Prefix;
    known.Prefix = FindRunThenStop({automaton, ServeForward(), InputBegin, InputEnd});
    return known.Prefix;
}

// A walk's tries are judged when it ends (see TriesJudged), over the bytes it passed.
void Matcher::JudgeTries(const TryWalk& walk, const char* passedTo) {
    CandidateTries& judged = Automata().Tries;
    judged.Made += walk.Tries;
    judged.Passed += static_cast<uint64_t>(passedTo - walk.From);
    judged.FailedReads += static_cast<uint64_t>(walk.FailedReads);
    if (judged.Made >= TriesJudged &&
        (judged.Passed < judged.Made * TryDistanceMin || judged.FailedReads > judged.Passed))
        judged.Pay = false;
}

// The try at `at`, a candidate of the walk: NoMatch lets the walk go on to the next;
// the others end it, Undecided and GaveUp with `stopped` at `at`, untried or unfinished.
Matcher::TryOutcome Matcher::TryInWalk(TryWalk& walk, const char* at, const char*& stopped) {
    if (walk.FailedReads > FailedReadsPerPassedByte * (at - walk.From) + FailedReadsFree) {
        JudgeTries(walk, at);
        stopped = at;
        return TryOutcome::Undecided;
    }
    ++walk.Tries;
    const char* reached = at;
    bool gaveUp = false;
    const char* const end = TryAnchored(at, reached, gaveUp);
    if (gaveUp) {
        stopped = at;
        return TryOutcome::GaveUp;
    }
    if (end != nullptr) {
        JudgeTries(walk, end);
        return TryOutcome::Matched;
    }
    walk.FailedReads += reached - at + 1;
    return TryOutcome::NoMatch;
}

// Where every match begins with a stretch of Run bytes and then a stop, only the first
// byte of the stretch before each stop is tried: it stands for every start in the
// stretch, and no match begins elsewhere.
Matcher::TryOutcome Matcher::TryBeforeStops(const RunThenStop& prefix, const char* from,
                                            const char*& stopped) {
    TryWalk walk{from};
    const std::span<const uint8_t> stops(prefix.Stops.data(), prefix.StopCount);
    for (const char* p = from; p < InputEnd;) {
        const char* const stop = FindAnyOf(stops, false, p, InputEnd);
        if (stop == InputEnd) break;
        // The stretch before a stop ends at the stop before it at the latest, so no
        // byte is looked at twice.
        const char* start = stop;
        while (start > from && prefix.Run[static_cast<uint8_t>(start[-1])]) --start;
        p = stop + 1;
        if (start == stop) continue;
        if (const TryOutcome outcome = TryInWalk(walk, start, stopped);
            outcome != TryOutcome::NoMatch)
            return outcome;
    }
    JudgeTries(walk, InputEnd);
    return TryOutcome::NoMatch;
}

bool Matcher::TriesPay(CandidateTries& tries) const {
    if (tries.Identity != Pattern.Identity) tries = {.Identity = Pattern.Identity};
    return tries.Pay;
}

// A try at each candidate in turn, anchored there: the first that matches holds the
// leftmost match, whose start is then known without the backward DFA, and whose groups
// the one-pass matcher reads on the way where it can. Undecided, with `stopped` at the
// candidate not tried, once the failed tries have read too much more than the search
// passed: the forward DFA then reads each byte once.
Matcher::TryOutcome Matcher::TryCandidates(SearchCursor& cursor, const char* from,
                                           const char*& stopped) {
    const nfa::Automaton& automaton = Pattern.Automata();
    const uint32_t leadingRun = Pattern.Plan.LeadingRun;
    const uint8_t* const run = leadingRun != 0 ? Pattern.At(leadingRun) : nullptr;
    TryWalk walk{from};
    for (const char* p = from; p < InputEnd; ++p) {
        p = cursor.Next(p);
        if (p == nullptr) break;
        if (!automaton.MayStartBefore(static_cast<uint8_t>(*p))) continue;
        if (const TryOutcome outcome = TryInWalk(walk, p, stopped); outcome != TryOutcome::NoMatch)
            return outcome;
        if (run != nullptr) {
            // Starts inside the leading run that failed at p cannot succeed either.
            const char* past = p;
            if (CountRepeat(run, program::RepeatMax, past) >= 0) p = past;
            Failure = {};
        }
    }
    JudgeTries(walk, InputEnd);
    return TryOutcome::NoMatch;
}

// The match anchored at `at`, its groups in the slots: its end, or null; `reached` is
// where the run stopped.
const char* Matcher::TryAnchored(const char* at, const char*& reached, bool& gaveUp) {
    const nfa::Automaton& automaton = Pattern.Automata();
    if (automaton.MatchIsLiteral) {
        reached = at + automaton.MatchLength;
        ReadGroups(at, reached);
        return reached;
    }
    AutomatonScratch& scratch = Automata();
    if (Pattern.Groups > 0 && automaton.Captures.Built && Limits.Engine != MatchEngine::Automata) {
        scratch.Work.resize(automaton.Slots + 1);
        const char* const end =
            RunOnePass(automaton.Captures, automaton.ByteClass, at, InputEnd, Scratch.Start.data(),
                       Scratch.End.data(), scratch.Work.data(), &reached);
        if (end == nullptr) return nullptr;
        ClaimSlots();
        return end;
    }
    const char* end = nullptr;
    const DfaAnswer answer = FindMatchEnd({automaton, ServeForward(), InputBegin, InputEnd}, at,
                                          true, nullptr, nullptr, end, &reached);
    if (answer == DfaAnswer::GaveUp) gaveUp = true;
    if (answer != DfaAnswer::Found) return nullptr;
    // The groups' own engine may end the search with an error; the match then stands.
    ReadGroups(at, end);
    return end;
}

}  // namespace regexpr::detail
