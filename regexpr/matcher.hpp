// regexpr/matcher.hpp: the backtracking matcher and the search that drives it, and
// MatchScratch, the state of one search kept apart from the immutable pattern.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "regexpr/backtrack_stack.hpp"
#include "regexpr/common.hpp"
#include "regexpr/compiled.hpp"
#include "regexpr/error_sink.hpp"
#include "regexpr/memo.hpp"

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
};

// Everything a search writes: the capture slots, the backtracking stack, the loop
// marks and the step count. One scratch serves any number of searches of any number
// of patterns, one search at a time; reusing it makes a search allocate nothing.
class MatchScratch {
  public:
    // Slot n of the last successful try: start and end in the subject, or null.
    std::array<const char*, NSUBEXP> Start{};
    std::array<const char*, NSUBEXP> End{};

    // Unsets every capture slot; only those that can have been set since the last
    // time are written, which for most programs is slot 0 alone.
    void ClearSlots();

    // Frees the backtracking stack when it holds more than `entries` entries.
    void ReleaseAbove(size_t entries);

  private:
    friend class Matcher;

    int32_t SetSlots = 0;                // slots from this index on are all unset
    BacktrackStack Stack;                // entry kinds: see matcher.cpp
    std::vector<const char*> LoopMarks;  // last pass position of each LOOPBACK
    int64_t Steps = 0;

    // The failure memo and, per search, where the search and its current try began,
    // the position of the memo's column 0 (set when it starts), and the step counts at
    // which the search next checks its budget, looks at starting the memo, or ends
    // with 1016.
    FailureMemo Failures;
    const char* SearchStart = nullptr;
    const char* TryStart = nullptr;
    const char* MemoBase = nullptr;
    bool MemoPending = false;
    int64_t MemoAfterSteps = 0;
    int64_t StepBudget = 0;
    int64_t StepBudgetWithMemo = 0;
    int64_t StepCheckpoint = 0;
};

// One search of one pattern over the subject [begin, end). The subject needs no
// terminator: every read is bounded by end.
class Matcher {
  public:
    Matcher(const CompiledPattern& pattern, MatchScratch& scratch, const SearchLimits& limits,
            ErrorSink& errors, const char* begin, const char* end);
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // The leftmost match that starts at or after `from` (begin <= from <= end): true
    // with the slots of the scratch set. An empty match at `end` itself is found only
    // by an anchored program.
    bool Search(const char* from);

  private:
    bool TryMatchAt(const char* position);
    bool MatchPrim(const uint8_t* node);
    int32_t RegRepeat(const uint8_t* operand, int32_t max);
    bool PushBacktrack(const BacktrackStack::Entry& entry);
    bool MemoRepeat(const uint8_t* repeat, const uint8_t* operand, int32_t min, int32_t max,
                    int32_t& count);
    size_t MemoRow(const uint8_t* node) const { return Pattern.Memo.RowOf(Pattern.OffsetOf(node)); }

    // search_budget.cpp: the step limit and when the memo starts, per search.
    void BeginSearchBudget(const char* start);
    bool PassStepCheckpoint();
    void Raise(ErrorCode code) { Errors.Raise(code, 0); }

    const CompiledPattern& Pattern;
    MatchScratch& Scratch;
    const SearchLimits& Limits;
    ErrorSink& Errors;
    const char* const InputBegin;
    const char* const InputEnd;
    const char* ScanPos = nullptr;
};

}  // namespace regexpr::detail
