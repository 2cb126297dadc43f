// regexpr/matcher.hpp: the backtracking matcher and the search that drives it, and
// MatchScratch, the allocations and result slots that searches reuse.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "regexpr/backtrack_stack.hpp"
#include "regexpr/common.hpp"
#include "regexpr/compiled.hpp"
#include "regexpr/engine_error.hpp"
#include "regexpr/lazy_dfa.hpp"
#include "regexpr/memo.hpp"
#include "regexpr/pike_vm.hpp"
#include "regexpr/utf8.hpp"

namespace regexpr::detail {

// Bounds on a single search. BacktrackEntries caps the matcher's stack (error 1014);
// Steps caps its steps (error 1016): a positive count, AutoMatchStepLimit or
// NoMatchStepLimit. MemoBudget caps the failure memo in bytes (0: none), MemoStart is
// the step at which it starts recording (AutoMemoStart or a count).
struct SearchLimits {
    int64_t BacktrackEntries = DefaultBacktrackLimit;
    int64_t Steps = AutoMatchStepLimit;
    int64_t MemoBudget = DefaultMemoBudget;
    int64_t MemoStart = AutoMemoStart;
    MatchEngine Engine = MatchEngine::Auto;
    int64_t AutomatonBudget = DefaultAutomatonBudget;
};

// A look-around or atomic group whose body is running: where its frame lies in the
// stack, its node, where the body began, and how many submatch marks were logged
// before it.
struct RunningSubmatch {
    size_t Frame;
    uint32_t Node;
    const char* At;
    size_t MarksBefore;
};

// A failure-memo mark made inside the body of a look-around or atomic group while the
// path that made it still runs: positions [From, To) of a row (a repeat's range of ends,
// or one pair), and the stack's size when it was made. What the mark comes to mean is
// settled when that path ends (submatch_marks.cpp).
struct SubmatchMark {
    size_t Row;
    size_t From;
    size_t To;
    size_t Height;
    int32_t Depth;           // submatches running when it was made
    int32_t Committed = 0;   // atomic groups around it that have committed since
    uint32_t Repeat = 0;     // a range: the repeat's offset; 0 once it stands for one pair
    bool Framed = false;     // a range: the repeat's TryFewer frame lies at Height
    size_t Path = 0;         // a range without a frame: the end its path took
    size_t RepeatStart = 0;  // a range: where the repeat's visit began
};

// The capture slots a look-around's body set on the path by which it matched: each with
// its value then and the stack height of the last frame that saved it. A mark on that
// path at height h is followed by the slots whose height is at least h.
struct SlotValue {
    int32_t Slot;  // numbered as RestoreSlot frames number them
    size_t Height;
    const char* Value;
};
using CaptureRecord = std::vector<SlotValue>;

// What the automata keep between searches: the DFA's states in both directions, the
// Pike VM's threads, and the slots it reports.
// automaton_search.cpp: whether the plan's candidates let the forward DFA skip ahead.
bool Skips(const SearchPlan& plan);

// Whether a pattern's searches gain by trying each candidate with an anchored run: the
// tries judged so far, the bytes their searches passed and the bytes the failed ones
// read. Kept until the pattern changes.
struct CandidateTries {
    uint64_t Identity = 0;
    uint64_t Made = 0;
    uint64_t Passed = 0;
    uint64_t FailedReads = 0;
    bool Pay = true;
};

// The prefix every match of the pattern begins with, learnt from its DFA by the first
// search that asks.
struct KnownPrefix {
    uint64_t Identity = 0;
    RunThenStop Prefix;
};

struct AutomatonScratch {
    CandidateTries Tries;
    KnownPrefix Prefix;
    DfaCache Forward;
    DfaCache Backward;
    PikeScratch Pike;
    std::vector<const char*> Slots;
    std::vector<const char*> Work;  // the one-pass matcher's slots on the way
};

// What searches write and may reuse: the capture slots of the last search, and the
// allocations behind the backtracking stack, the loop marks and the failure memo. One
// scratch serves any number of searches of any number of patterns, one search at a
// time; reusing it makes a search allocate nothing.
class MatchScratch {
  public:
    // Slot n of the last successful try: start and end in the subject, or null. There
    // are NSUBEXP of them at least, and one for every group of the last program run.
    std::vector<const char*> Start = std::vector<const char*>(NSUBEXP);
    std::vector<const char*> End = std::vector<const char*>(NSUBEXP);
    // Where each open group of the extended dialect began: its slots take it when it
    // closes, so a back-reference inside the group reads the pass before.
    std::vector<const char*> Opened = std::vector<const char*>(NSUBEXP);

    // Unsets every capture slot; only those that can have been set since the last
    // time are written, which for most programs is slot 0 alone.
    void ClearSlots();

    // Frees the backtracking stack when it holds more than `entries` entries.
    void ReleaseAbove(size_t entries);

    // The steps the last search took.
    int64_t LastSteps() const { return Steps; }

  private:
    friend class Matcher;

    int32_t SetSlots = 0;                // slots from this index on are all unset
    int64_t Steps = 0;                   // the last search's steps
    BacktrackStack Stack;                // frame kinds: see backtrack_frame.hpp
    std::vector<const char*> LoopMarks;  // last pass position of each LOOPBACK
    FailureMemo Failures;
    std::vector<RunningSubmatch> Submatches;  // innermost last
    std::vector<SubmatchMark> SubmatchMarks;
    std::vector<CaptureRecord> CaptureRecords;   // the memo's tags refer to them
    std::unique_ptr<AutomatonScratch> Automata;  // made by the first search that needs it
};

// The state of one search, meaningful only while its Matcher exists: where the search
// and its current try began, the position of the memo's column 0 (set when it
// starts), the steps taken, and the step counts at which the search next checks its
// budget, looks at starting the memo, or ends with 1016.
struct SearchState {
    const char* SearchStart = nullptr;
    const char* TryStart = nullptr;
    const char* MemoBase = nullptr;
    bool MemoPending = false;
    int64_t Steps = 0;
    int64_t MemoAfterSteps = 0;
    int64_t StepBudget = 0;
    int64_t StepBudgetWithMemo = 0;
    int64_t StepCheckpoint = 0;
};

// Characters a simple repeat counts per step it adds to the search's step count: a
// count costs about as much per 16 characters as a node visit.
inline constexpr int32_t RepeatCharsPerStep = 16;

// What a try of a program that begins with its CapturedLeadingRun learned from the
// back-references it read whose capture began at the try's start: where each read, and
// where that capture ended then. A failed try whose every such read failed tells that a
// try from a later start inside the same run fails too when these reads fail with the
// later start's capture (Matcher::LastFailingStart).
struct LeadingRunReads {
    // The reads a try may note: a try that reads more such captures is not a common
    // case worth the checks.
    static constexpr size_t Max = 4;
    struct Read {
        const char* At;
        const char* End;
        bool Caseless;
    };
    std::array<Read, Max> Reads{};
    size_t Count = 0;
    bool Armed = false;    // the search notes them
    bool Unknown = false;  // a read matched, was not noted, or could not be: tells nothing
    const uint8_t* Repeat = nullptr;  // the run's repeat node, while armed
    const uint8_t* Follow = nullptr;  // its follow set's map, while armed
    const char* RunEnd = nullptr;     // where the try's count of it ended; null: cut short
};

// Where a search may place its match: starting at any position from the search's
// start on, at that start alone, or at that start and ending at the subject's end
// (a full match). An anchored search tries its one position even at the end.
enum class Anchoring : uint8_t { None, Start, StartAndEnd };

enum class SearchResult : uint8_t {
    NoMatch,
    Matched,  // the slots of the scratch hold the match
    Failed,   // Matcher::Error() tells why; the slots stand as the failing try left them
};

// One search of one pattern over the subject [begin, end). The subject needs no
// terminator: every read is bounded by end.
//
// The matcher's cursor, the subject position it stands on, is passed along as `at`.
class Matcher {
  public:
    Matcher(const CompiledPattern& pattern, MatchScratch& scratch, const SearchLimits& limits,
            const char* begin, const char* end);
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // The leftmost match that starts at or after `from` (begin <= from <= end), or
    // as `anchoring` confines it. An empty match at `end` itself is found only by an
    // anchored program or search. The first error ends the search.
    SearchResult Run(const char* from, Anchoring anchoring = Anchoring::None);

    // The error that ended the search, if one did.
    const EngineError& Error() const { return Failure; }

  private:
    // search.cpp: tries the positions where a match can begin; true when a try ended
    // the search (TryMatchAt).
    bool Search(const char* from);
    void ArmLeadingReads();
    // No match begins on a byte that cannot start a UTF-8 character, as in PCRE2: inside
    // a character, or inside an invalid sequence that looks like one.
    bool StartsInsideCharacter(const char* p) const {
        return Pattern.Utf8 && p < InputEnd && utf8::IsContinuation(static_cast<uint8_t>(*p));
    }

    // automaton_search.cpp: the search by the lazy DFA, which finds where the match
    // lies, then reads its groups; the backtracking search where the DFA cannot run,
    // rescued by the Pike VM when it runs out of stack or steps.
    bool SearchWithAutomata(const char* from);
    enum class TryOutcome : uint8_t { Matched, NoMatch, GaveUp, Undecided };
    enum class CandidateKind : uint8_t { None, BeforeStops, OfThePlan };
    CandidateKind TriesToMake();
    TryOutcome TryCandidates(SearchCursor& cursor, const char* from, const char*& stopped);
    TryOutcome TryBeforeStops(const RunThenStop& prefix, const char* from, const char*& stopped);
    // A walk over a search's candidates: where it began, the tries it made and the bytes
    // the failed ones read.
    struct TryWalk {
        const char* From;
        uint64_t Tries = 0;
        ptrdiff_t FailedReads = 0;
    };
    TryOutcome TryInWalk(TryWalk& walk, const char* at, const char*& stopped);
    void JudgeTries(const TryWalk& walk, const char* passedTo);
    const RunThenStop& PrefixOfMatches();
    const char* TryAnchored(const char* at, const char*& reached, bool& gaveUp);
    bool TriesPay(CandidateTries& tries) const;
    bool SearchForward(SearchCursor& cursor, const char* from, const char* at);
    bool ForwardSkips();
    DfaCache& ServeForward();
    bool SearchBackwardFromTheEnd(const char* from);
    DfaAnswer FindStartBackward(const char* from, const char* end, const char*& start);
    bool SearchOrRescue(const char* from);
    bool SearchWithPikeVm(const char* from, const char* mustEnd);
    bool ReadGroups(const char* start, const char* end);
    void TakePikeSlots();
    void UnsetSlotsAfterFailedSearch(const char* from);
    // Unsets the slots, after which a try or a capture engine may set slot 0 and the
    // slots of the program's groups.
    void UnsetSlots() {
        Scratch.ClearSlots();
        Scratch.SetSlots = Pattern.Groups + 1;
    }
    // A capture engine wrote every slot of the program's groups; those a search of
    // another program set beyond them are unset.
    void ClaimSlots() {
        for (int32_t n = Pattern.Groups + 1; n < Scratch.SetSlots; ++n) {
            Scratch.Start[static_cast<size_t>(n)] = nullptr;
            Scratch.End[static_cast<size_t>(n)] = nullptr;
        }
        Scratch.SetSlots = Pattern.Groups + 1;
    }
    AutomatonScratch& Automata() {
        if (Scratch.Automata == nullptr) Scratch.Automata = std::make_unique<AutomatonScratch>();
        return *Scratch.Automata;
    }

    // matcher.cpp: one try at a position; true when it ends the search, with a match
    // or with an error.
    bool TryMatchAt(const char* position);
    // After a failed try at `failed`, the last start from there on that the search
    // need not try, the steps of those tries counted.
    const char* LastFailingStart(const char* failed, int64_t trySteps, const char* gate);
    bool FailsEveryRead(const char* start) const;
    // The backtracking loop and its steps. A step returns the node to visit next, or
    // null when the path fails (or the search fails: Failure is then set). The steps
    // are defined in matcher.cpp alone and inlined into the loop there.
    const char* Backtrack(const uint8_t* node, const char* at);
    inline const uint8_t* Step(const uint8_t* node, const char*& at);
    inline const uint8_t* Then(const uint8_t* node, bool passed);
    inline bool MatchBackReference(const uint8_t* node, const char*& at);
    void NoteLeadingRead(const char* at, const char* end, bool caseless, bool matched);
    inline const uint8_t* PassLoop(const uint8_t* node, const char* at);
    inline bool SetSlot(const uint8_t* node, const char* at);
    inline bool TestAssertion(uint8_t op, const char* at) const;
    inline const uint8_t* EnterChain(const uint8_t* node, const char*& at);
    inline const uint8_t* EnterRepeat(const uint8_t* node, const char*& at);
    inline const uint8_t* EnterLeadingRun(const uint8_t* node, const uint8_t* next, int32_t max,
                                          const char*& at);
    inline const uint8_t* EndRepeat(const uint8_t* node, const uint8_t* next, const char* start,
                                    int32_t count, const char* counted, const char*& at);
    inline const uint8_t* EndCodePointRepeat(const uint8_t* node, const uint8_t* next,
                                             const char* start, int32_t count, const char* counted,
                                             const char*& at);
    inline bool MatchFoldedBackReference(const char* from, const char* to, const char*& at) const;
    // Look-arounds and atomic groups: entering a body and stepping back are steps of
    // the loop; submatch.cpp ends a body, whether it matched or not.
    inline const uint8_t* EnterSubmatch(const uint8_t* node, const char* at);
    inline const uint8_t* StepBack(const uint8_t* node, const char*& at);
    const uint8_t* EndSubmatch(const uint8_t* end, const char*& at);
    const uint8_t* LookAroundMatched(size_t index, const char*& at);
    const uint8_t* LeaveFailedSubmatch(const char*& at);
    void UnwindTo(size_t frame);
    // submatch_marks.cpp: the memo marks made inside submatch bodies.
    const uint8_t* MemoHit(size_t row, size_t at, const char*& cursor);
    inline const uint8_t* HitAt(size_t row, size_t column, const char*& at);
    void NarrowToPath(SubmatchMark& mark);
    void CommitMarks(size_t from, size_t frame);
    void SettleMarksOfMatch(size_t from, size_t index);
    int32_t RecordCaptures(size_t index);
    bool ReplayCaptures(const MemoTag& tag);
    inline const char*& SlotAt(int32_t slot);
    void SettleSubmatchMarks();
    void NoteMark(size_t row, size_t from, size_t to, uint32_t repeat = 0, size_t start = 0) {
        if (Scratch.Submatches.empty()) return;
        Scratch.SubmatchMarks.push_back({row, from, to, Scratch.Stack.Size(),
                                         static_cast<int32_t>(Scratch.Submatches.size()), 0, repeat,
                                         false, 0, start});
        MarksLogged = true;
    }
    // Undoes frames until one offers another path: its first node, or null.
    inline const uint8_t* Undo(const char*& at);
    inline const uint8_t* RetryAlternative(Frame& frame, const char*& at);
    inline const uint8_t* RetryFewer(Frame& frame, const char*& at);
    inline void Restore(const Frame& frame);
    inline bool PushFrame(const Frame& frame);

    // How often a single-character item repeats at `at`, at most max, moving `at` past
    // the repetitions; -1 after an error.
    int32_t CountRepeat(const uint8_t* operand, int32_t max, const char*& at) {
        return CountRepeat(operand, max, at, InputEnd);
    }
    // The same, taking no character that would pass `stop`.
    int32_t CountRepeat(const uint8_t* operand, int32_t max, const char*& at, const char* stop);
    int32_t CountCodePoints(const uint8_t* operand, int32_t max, const char*& at, const char* stop);
    int32_t CountBackReference(const uint8_t* operand, int32_t max, const char*& at);
    bool MemoRepeat(const uint8_t* repeat, const uint8_t* operand, int32_t min, int32_t max,
                    const char*& at, int32_t& count, size_t& hit);
    size_t MemoRow(const uint8_t* node) const {
        return Pattern.Backtracking().Memo.RowOf(Pattern.OffsetOf(node));
    }

    // search_budget.cpp: the step limit and when the memo starts, per search.
    void BeginSearchBudget(const char* start);
    bool PassStepCheckpoint();
    bool CountStep() { return ++State.Steps <= State.StepCheckpoint || PassStepCheckpoint(); }

    // Records the error that ends the search; returns null, for a step to pass on.
    const uint8_t* Fail(ErrorCode code) {
        Failure = {code, 0};
        return nullptr;
    }

    const CompiledPattern& Pattern;
    MatchScratch& Scratch;
    const SearchLimits& Limits;
    const char* const InputBegin;
    const char* const InputEnd;
    SearchState State;
    Anchoring Anchor = Anchoring::None;
    EngineError Failure;
    // Scratch.SubmatchMarks may hold marks: the one look undoing takes on the hot path.
    bool MarksLogged = false;
    LeadingRunReads LeadingReads;
};

}  // namespace regexpr::detail
