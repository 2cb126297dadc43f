// regexpr/automaton_search.cpp: the search by automata. Candidates far apart are tried
// one by one (candidate_tries.cpp); otherwise the forward DFA finds where the leftmost
// match ends, the backward DFA where it starts; only then does a capture engine run, on
// that match alone: the one-pass matcher where it can, the backtracking matcher while
// the match is short, the Pike VM, whose memory the subject does not grow, otherwise or
// when the backtracker runs out of stack or steps.
#include <algorithm>
#include <cassert>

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

}  // namespace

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

namespace {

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

// Whether the forward DFA's start-only states skip to the plan's next candidate.
bool Matcher::ForwardSkips() {
    return Skips(Pattern.Plan) && Automata().Forward.SkipsPay;
}

// The forward cache, serving this pattern as every search of it asks: anchored runs
// never reach a start-only state, so they share the states of the searches that skip,
// where asking with another setting would empty the cache at every change.
DfaCache& Matcher::ServeForward() {
    DfaCache& cache = Automata().Forward;
    cache.Serve(Pattern.Automata(), Pattern.Identity, false, ForwardSkips(),
                Limits.AutomatonBudget);
    return cache;
}

// The leftmost match at or after `at`, where the search began at `from`: the forward
// DFA finds its end, the backward one its start.
bool Matcher::SearchForward(SearchCursor& cursor, const char* from, const char* at) {
    const nfa::Automaton& automaton = Pattern.Automata();
    AutomatonScratch& scratch = Automata();
    const bool skips = ForwardSkips();
    ServeForward();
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
        scratch.Work.resize(automaton.Slots + 1);
        [[maybe_unused]] const char* const found =
            RunOnePass(automaton.Captures, automaton.ByteClass, start, InputEnd,
                       Scratch.Start.data(), Scratch.End.data(), scratch.Work.data());
        assert(found == end && "the one-pass matcher ends where the DFA did");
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
