// regexpr/search_budget.cpp: how much work one search may do, and when it starts
// remembering failures.
//
// The matcher counts steps (nodes visited, backtracking entries taken, and one per 16
// characters a repeat counts) and compares the count with one checkpoint. Reaching it
// either starts the failure memo, once a search without back-references has taken
// MemoStartStepsPerBit steps per bit of memo over the stretch it has passed (or at the
// step a setting names), or ends the search with 1016 once the step limit is passed.
#include <algorithm>
#include <limits>

#include "regexpr/matcher.hpp"

namespace regexpr::detail {

namespace {

constexpr int64_t Unlimited = std::numeric_limits<int64_t>::max();

// Steps before the first and between two looks at whether the memo should start: a
// look costs a call, and a search that ends at the next match takes only a few steps.
constexpr int64_t MemoCheckInterval = 1024;

// a * b, or Unlimited when that does not fit. Every search computes one, so it tests
// the overflow flag rather than divide.
int64_t SaturatedProduct(int64_t a, int64_t b) {
    int64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? Unlimited : product;
}

// Steps per subject position passed after which the memo starts by itself: its
// steps per bit, times the bits of a position (the recorded nodes, plus one).
int64_t MemoStepsPerPosition(const CompiledPattern& pattern) {
    return MemoStartStepsPerBit *
           (static_cast<int64_t>(pattern.Backtracking().Memo.Offsets.size()) + 1);
}

// The step count at which the search next stops to look at its budget.
int64_t NextCheckpoint(bool memoPending, int64_t memoAfterSteps, int64_t stepBudget) {
    return memoPending ? std::min(memoAfterSteps, stepBudget) : stepBudget;
}

}  // namespace

void Matcher::BeginSearchBudget(const char* start) {
    SearchState& s = State;
    s.Steps = 0;
    s.SearchStart = start;
    s.TryStart = start;
    Scratch.Failures.Stop();
    // What a search that ended with an error left open.
    Scratch.Submatches.clear();
    Scratch.SubmatchMarks.clear();
    const int64_t positions = (InputEnd - start) + 1;

    const int64_t fixed = Limits.Steps > 0 ? Limits.Steps : Unlimited;
    const int64_t automatic = Limits.Steps == AutoMatchStepLimit
                                  ? SaturatedProduct(SaturatedProduct(positions, Pattern.Size),
                                                     DefaultStepsPerProgramByte)
                                  : Unlimited;
    s.StepBudget = std::min(fixed, automatic);
    // With the memo on, a search is linear by construction; only a fixed limit holds.
    s.StepBudgetWithMemo = fixed;

    // Whether the memo may start is decided for the whole rest of the subject, so
    // that a search either can be linear from the start or runs under the step limit.
    const size_t rows = Pattern.Backtracking().Memo.Offsets.size();
    s.MemoPending =
        Pattern.Memoizable && rows != 0 && Limits.MemoBudget > 0 &&
        FailureMemo::BytesFor(rows, static_cast<size_t>(positions)) <= Limits.MemoBudget;
    // The first look waits for MemoCheckInterval steps: most searches end sooner,
    // and a search that needs the memo loses nothing by so short a wait.
    s.MemoAfterSteps = Limits.MemoStart == AutoMemoStart
                           ? std::max(MemoCheckInterval, MemoStepsPerPosition(Pattern))
                           : Limits.MemoStart;
    s.StepCheckpoint = NextCheckpoint(s.MemoPending, s.MemoAfterSteps, s.StepBudget);
}

bool Matcher::PassStepCheckpoint() {
    SearchState& s = State;
    if (s.MemoPending && s.Steps > s.MemoAfterSteps) {
        // The automatic start asks for its steps per bit over the positions passed so
        // far; those only grow, so the next look can wait until the steps could do.
        const int64_t due =
            Limits.MemoStart == AutoMemoStart
                ? SaturatedProduct(MemoStepsPerPosition(Pattern), (s.TryStart - s.SearchStart) + 1)
                : s.MemoAfterSteps;
        if (s.Steps > due) {
            s.MemoPending = false;
            // No try reads before its start but through a look-behind, so the table
            // begins there.
            s.MemoBase =
                s.TryStart - std::min<int64_t>(s.TryStart - InputBegin, Pattern.LookBehindReach);
            Scratch.Failures.Start(Pattern.Backtracking().Memo.Offsets.size(),
                                   static_cast<size_t>(InputEnd - s.MemoBase) + 1);
            Scratch.CaptureRecords.clear();
            s.StepBudget = s.StepBudgetWithMemo;
        } else {
            s.MemoAfterSteps = std::max(due, s.Steps + MemoCheckInterval);
        }
    }
    if (s.Steps > s.StepBudget) {
        Fail(ErrorCode::StepLimitExceeded);
        return false;
    }
    s.StepCheckpoint = NextCheckpoint(s.MemoPending, s.MemoAfterSteps, s.StepBudget);
    return true;
}

}  // namespace regexpr::detail
