// regexpr/automaton_search.cpp: the search by automata. The forward DFA finds where the
// leftmost match ends, the backward DFA where it starts; only then does a capture
// engine run, on that match alone: the backtracking matcher while the match is short,
// the Pike VM, whose memory the subject does not grow, otherwise or when the
// backtracker runs out of stack or steps.
#include <algorithm>
#include <cassert>
#include <span>

#include "regexpr/lazy_dfa.hpp"
#include "regexpr/matcher.hpp"
#include "regexpr/one_pass.hpp"
#include "regexpr/pike_vm.hpp"
#include "regexpr/search_plan.hpp"
#include "regexpr/utf8.hpp"

namespace regexpr::detail {

namespace {

// Matches longer than this get their groups from the Pike VM: the backtracker's stack
// grows with the passes of a loop, and past a few thousand bytes the Pike VM's
// steady pace costs no more than the backtracker's frames.
constexpr ptrdiff_t BacktrackWindowMax = 4096;

bool IsLimit(const EngineError& error) {
    return error.Code == ErrorCode::BacktrackLimitExceeded ||
           error.Code == ErrorCode::StepLimitExceeded;
}

// Whether the plan's candidates let the DFA leave its start state for the next one:
// a scan that finds them faster than the DFA passes bytes, for a program that cannot
// match the empty string (which would match between candidates).
bool Skips(const SearchPlan& plan) {
    if (plan.MatchesEmpty) return false;
    switch (plan.Kind) {
        case StartKind::Literal:
        case StartKind::CaselessLiteral:
        case StartKind::Pairs:
        case StartKind::LiteralSet:
        case StartKind::OffsetBytes:
            return true;
        case StartKind::FirstChars:
            return plan.Scan == CharScan::One || plan.Scan == CharScan::Two ||
                   plan.Scan == CharScan::Range;
        default:
            return false;
    }
}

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

struct Candidates {
    SearchCursor& Cursor;
    const char* End;
};

const char* NextCandidate(void* context, const char* at) {
    auto& candidates = *static_cast<Candidates*>(context);
    return at == candidates.End ? nullptr : candidates.Cursor.Next(at);
}

}  // namespace

bool Matcher::SearchWithAutomata(const char* from) {
    const nfa::Automaton& automaton = Pattern.Automata();
    if (Anchor != Anchoring::None || !automaton.ForDfa) return SearchOrRescue(from);
    SearchCursor cursor(Pattern.Plan, from, InputEnd);
    const char* at = from;
    switch (const CandidateKind tries = TriesToMake(); tries) {
        case CandidateKind::None:
            break;
        case CandidateKind::BeforeStops:
        case CandidateKind::OfThePlan: {
            // Candidates worth a try each are found faster than the required literal,
            // whose scan would only read the subject twice; a search that ends without a
            // match looks for it then, to leave the slots as one that looked first.
            const TryOutcome outcome = tries == CandidateKind::BeforeStops
                                           ? TryBeforeStops(PrefixOfMatches(), from, at)
                                           : TryCandidates(cursor, from, at);
            if (outcome == TryOutcome::Matched) return true;
            if (!cursor.Open()) return false;
            if (outcome == TryOutcome::NoMatch) {
                UnsetSlotsAfterFailedSearch(from);
                return false;
            }
            if (outcome == TryOutcome::GaveUp) return SearchWithPikeVm(at, nullptr);
            return SearchForward(cursor, from, at);
        }
    }
    if (!cursor.Open()) return false;
    if (automaton.Anchored && automaton.Starts == nfa::StartRule::NotContinuation &&
        from != InputEnd && utf8::IsContinuation(static_cast<uint8_t>(*from))) {
        UnsetSlotsAfterFailedSearch(from);
        return false;
    }
    // A cache whose DFA thrashed leaves this pattern's searches to the Pike VM.
    if (Automata().Forward.Thrashed(Pattern.Identity)) return SearchWithPikeVm(from, nullptr);
    if (automaton.EndAnchored && !automaton.Anchored) return SearchBackwardFromTheEnd(from);
    return SearchForward(cursor, from, at);
}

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
    scratch.Forward.Serve(automaton, Pattern.Identity, false, false, Limits.AutomatonBudget);
    known.Prefix = FindRunThenStop({automaton, scratch.Forward, InputBegin, InputEnd});
    return known.Prefix;
}

void Matcher::JudgeTries(uint64_t tries, ptrdiff_t passed, ptrdiff_t failedReads) {
    CandidateTries& judged = Automata().Tries;
    judged.Made += tries;
    judged.Passed += static_cast<uint64_t>(passed);
    judged.FailedReads += static_cast<uint64_t>(failedReads);
    if (judged.Made >= TriesJudged &&
        (judged.Passed < judged.Made * TryDistanceMin || judged.FailedReads > judged.Passed))
        judged.Pay = false;
}

bool Matcher::FailedTooMuch(ptrdiff_t failedReads, const char* from, const char* at) const {
    return failedReads > FailedReadsPerPassedByte * (at - from) + FailedReadsFree;
}

// Where every match begins with a stretch of Run bytes and then a stop, only the first
// byte of the stretch before each stop is tried: it stands for every start in the
// stretch, and no match begins elsewhere.
Matcher::TryOutcome Matcher::TryBeforeStops(const RunThenStop& prefix, const char* from,
                                            const char*& stopped) {
    uint64_t tries = 0;
    ptrdiff_t failedReads = 0;
    const auto judge = [&](const char* passedTo) {
        JudgeTries(tries, passedTo - from, failedReads);
    };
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
        if (FailedTooMuch(failedReads, from, start)) {
            judge(start);
            stopped = start;
            return TryOutcome::Undecided;
        }
        ++tries;
        const char* reached = start;
        bool gaveUp = false;
        const char* const end = TryAnchored(start, reached, gaveUp);
        if (gaveUp) {
            stopped = start;
            return TryOutcome::GaveUp;
        }
        if (end != nullptr) {
            judge(end);
            return TryOutcome::Matched;
        }
        failedReads += reached - start + 1;
    }
    judge(InputEnd);
    return TryOutcome::NoMatch;
}

bool Matcher::TriesPay(CandidateTries& tries) const {
    if (tries.Identity != Pattern.Identity) tries = {.Identity = Pattern.Identity};
    return tries.Pay;
}

// The leftmost match at or after `at`, where the search began at `from`: the forward
// DFA finds its end, the backward one its start.
bool Matcher::SearchForward(SearchCursor& cursor, const char* from, const char* at) {
    const nfa::Automaton& automaton = Pattern.Automata();
    AutomatonScratch& scratch = Automata();
    const bool skips = Skips(Pattern.Plan) && scratch.Forward.SkipsPay;
    scratch.Forward.Serve(automaton, Pattern.Identity, false, skips, Limits.AutomatonBudget);
    Candidates candidates{cursor, InputEnd};
    const char* end = nullptr;
    DfaAnswer answer =
        FindMatchEnd({automaton, scratch.Forward, InputBegin, InputEnd}, at, automaton.Anchored,
                     skips ? NextCandidate : nullptr, &candidates, end);
    if (answer == DfaAnswer::GaveUp) return SearchWithPikeVm(at, nullptr);
    if (answer == DfaAnswer::None) {
        UnsetSlotsAfterFailedSearch(from);
        return false;
    }
    const char* start = at;
    if (automaton.MatchLength >= 0 && !automaton.Anchored) {
        start = end - automaton.MatchLength;
    } else if (!automaton.Anchored) {
        answer = FindStartBackward(at, end, start);
        assert(answer != DfaAnswer::None && "the backward DFA finds the start of every match");
        if (answer != DfaAnswer::Found) return SearchWithPikeVm(at, nullptr);
    }
    return ReadGroups(start, end);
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
    uint64_t tries = 0;
    ptrdiff_t failedReads = 0;
    const auto judge = [&](const char* passedTo) {
        JudgeTries(tries, passedTo - from, failedReads);
    };
    for (const char* p = from; p < InputEnd; ++p) {
        p = cursor.Next(p);
        if (p == nullptr) break;
        if (!automaton.MayStartBefore(static_cast<uint8_t>(*p))) continue;
        if (FailedTooMuch(failedReads, from, p)) {
            judge(p);
            stopped = p;
            return TryOutcome::Undecided;
        }
        ++tries;
        const char* reached = p;
        bool gaveUp = false;
        const char* const end = TryAnchored(p, reached, gaveUp);
        if (gaveUp) {
            stopped = p;
            return TryOutcome::GaveUp;
        }
        if (end != nullptr) {
            judge(end);
            return TryOutcome::Matched;
        }
        failedReads += reached - p + 1;
        if (run != nullptr) {
            // Starts inside the leading run that failed at p cannot succeed either.
            const char* past = p;
            if (CountRepeat(run, program::RepeatMax, past) >= 0) p = past;
            Failure = {};
        }
    }
    judge(InputEnd);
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
        scratch.Slots.resize(automaton.Slots);
        scratch.Work.resize(automaton.Slots + 1);
        const char* const end = RunOnePass(automaton.Captures, automaton.ByteClass, at, InputEnd,
                                           scratch.Slots.data(), scratch.Work.data(), &reached);
        if (end == nullptr) return nullptr;
        UnsetSlots();
        TakePikeSlots();
        return end;
    }
    scratch.Forward.Serve(automaton, Pattern.Identity, false, false, Limits.AutomatonBudget);
    const char* end = nullptr;
    const DfaAnswer answer = FindMatchEnd({automaton, scratch.Forward, InputBegin, InputEnd}, at,
                                          true, nullptr, nullptr, end, &reached);
    if (answer == DfaAnswer::GaveUp) gaveUp = true;
    if (answer != DfaAnswer::Found) return nullptr;
    // The groups' own engine may end the search with an error; the match then stands.
    ReadGroups(at, end);
    return end;
}

// Every match ends at the end of the subject: the backward DFA, anchored there, finds the
// leftmost start, and the match runs from it to the end.
bool Matcher::SearchBackwardFromTheEnd(const char* from) {
    const char* start = nullptr;
    const DfaAnswer answer = FindStartBackward(from, InputEnd, start);
    if (answer == DfaAnswer::GaveUp) return SearchWithPikeVm(from, nullptr);
    if (answer == DfaAnswer::None) {
        UnsetSlotsAfterFailedSearch(from);
        return false;
    }
    return ReadGroups(start, InputEnd);
}

// Where the leftmost match that ends at `end` starts, at or after `from`.
DfaAnswer Matcher::FindStartBackward(const char* from, const char* end, const char*& start) {
    const nfa::Automaton& automaton = Pattern.Automata();
    DfaCache& cache = Automata().Backward;
    cache.Serve(automaton, Pattern.Identity, true, false, Limits.AutomatonBudget);
    return FindMatchStart({automaton, cache, InputBegin, InputEnd}, from, end, start);
}

// The groups of the match [start, end), which the DFA found.
bool Matcher::ReadGroups(const char* start, const char* end) {
    UnsetSlots();
    if (Pattern.Groups == 0) {
        Scratch.Start[0] = start;
        Scratch.End[0] = end;
        return true;
    }
    const nfa::Automaton& automaton = Pattern.Automata();
    AutomatonScratch& scratch = Automata();
    if (Limits.Engine != MatchEngine::Automata && automaton.Captures.Built) {
        scratch.Slots.resize(automaton.Slots);
        scratch.Work.resize(automaton.Slots + 1);
        [[maybe_unused]] const char* const found =
            RunOnePass(automaton.Captures, automaton.ByteClass, start, InputEnd,
                       scratch.Slots.data(), scratch.Work.data());
        assert(found == end && "the one-pass matcher ends where the DFA did");
        TakePikeSlots();
        return true;
    }
    if (Limits.Engine != MatchEngine::Automata && end - start <= BacktrackWindowMax) {
        const Anchoring anchoring = Anchor;
        Anchor = Anchoring::Start;
        BeginSearchBudget(start);
        const bool ended = TryMatchAt(start);
        Anchor = anchoring;
        if (!Failure) {
            assert(ended && Scratch.End[0] == end && "the backtracker ends where the DFA did");
            if (ended) return true;
        } else if (!IsLimit(Failure)) {
            return true;  // the error ends the search
        }
        Failure = {};
    }
    scratch.Slots.assign(automaton.Slots, nullptr);
    const bool matched = RunPikeVm(automaton, scratch.Pike, InputBegin, InputEnd, start, true, end,
                                   scratch.Slots.data());
    assert(matched && "the Pike VM finds the match the DFA found");
    if (!matched) return false;
    TakePikeSlots();
    return true;
}

bool Matcher::SearchOrRescue(const char* from) {
    if (Limits.Engine != MatchEngine::Automata) {
        const bool ended = Search(from);
        if (!IsLimit(Failure)) return ended;
        Failure = {};
    }
    return SearchWithPikeVm(from, Anchor == Anchoring::StartAndEnd ? InputEnd : nullptr);
}

bool Matcher::SearchWithPikeVm(const char* from, const char* mustEnd) {
    const nfa::Automaton& automaton = Pattern.Automata();
    AutomatonScratch& scratch = Automata();
    scratch.Slots.assign(automaton.Slots, nullptr);
    UnsetSlots();
    const bool anchored = Anchor != Anchoring::None || automaton.Anchored;
    if (!RunPikeVm(automaton, scratch.Pike, InputBegin, InputEnd, from, anchored, mustEnd,
                   scratch.Slots.data()))
        return false;
    TakePikeSlots();
    return true;
}

void Matcher::TakePikeSlots() {
    const std::vector<const char*>& slots = Automata().Slots;
    for (size_t n = 0; n <= static_cast<size_t>(Pattern.Groups); ++n) {
        Scratch.Start[n] = slots[2 * n];
        Scratch.End[n] = slots[2 * n + 1];
    }
}

// A search that found no match leaves the slots as the backtracking search would
// have: unset once it would have tried a position, as it would at any first character
// (or, in the extended dialect and for an anchored program, always); as they were
// otherwise.
void Matcher::UnsetSlotsAfterFailedSearch(const char* from) {
    if (Pattern.Settings.Syntax == Dialect::Extended || Pattern.Automata().Anchored ||
        Pattern.Plan.ScanFirstChars(from, InputEnd) != nullptr)
        UnsetSlots();
}

}  // namespace regexpr::detail
