// regexpr/search_budget.cpp: how much work one search may do, and when it starts
// remembering failures. Exports Matcher::BeginSearchBudget and PassStepCheckpoint.
//
// The matcher counts steps (nodes visited, backtracking entries taken, and one per 16
// characters a repeat counts) and compares the count with one checkpoint. Reaching it
// either starts the failure memo, the first time a search without back-references has
// taken MemoStartStepsPerBit steps per bit of the memo it would need, or ends the
// search with 1016 once the step limit is passed.
#include <algorithm>
#include <limits>

#include "regexpr/matcher.hpp"

namespace regexpr::detail {

namespace {

constexpr int64_t Unlimited = std::numeric_limits<int64_t>::max();

// a * b, or Unlimited when that does not fit.
int64_t SaturatedProduct(int64_t a, int64_t b) {
    if (a != 0 && b > Unlimited / a) return Unlimited;
    return a * b;
}

}  // namespace

void Matcher::BeginSearchBudget(const char* start) {
    MatchScratch& s = Scratch;
    s.Steps = 0;
    s.MemoBase = start;
    s.Failures.Stop();
    const int64_t positions = (InputEnd - start) + 1;

    const int64_t fixed = Limits.Steps > 0 ? Limits.Steps : Unlimited;
    const int64_t automatic = Limits.Steps == AutoMatchStepLimit
                                  ? SaturatedProduct(SaturatedProduct(positions, Pattern.Size),
                                                     DefaultStepsPerProgramByte)
                                  : Unlimited;
    s.StepBudget = std::min(fixed, automatic);
    // With the memo on, a search is linear by construction; only a fixed limit holds.
    s.StepBudgetWithMemo = fixed;

    const size_t rows = Pattern.Memo.Offsets.size();
    s.MemoPending =
        Pattern.Memo.Memoizable && rows != 0 && Limits.MemoBudget > 0 &&
        FailureMemo::BytesFor(rows, static_cast<size_t>(positions)) <= Limits.MemoBudget;
    const int64_t bits = SaturatedProduct(static_cast<int64_t>(rows) + 1, positions);
    s.MemoAfterSteps = Limits.MemoStart == AutoMemoStart
                           ? SaturatedProduct(bits, MemoStartStepsPerBit)
                           : Limits.MemoStart;
    s.StepCheckpoint = s.MemoPending ? std::min(s.MemoAfterSteps, s.StepBudget) : s.StepBudget;
}

bool Matcher::PassStepCheckpoint() {
    MatchScratch& s = Scratch;
    if (s.MemoPending && s.Steps > s.MemoAfterSteps) {
        s.MemoPending = false;
        s.Failures.Start(Pattern.Memo.Offsets.size(),
                         static_cast<size_t>(InputEnd - s.MemoBase) + 1);
        s.StepBudget = s.StepBudgetWithMemo;
    }
    if (s.Steps > s.StepBudget) {
        Raise(ErrorCode::StepLimitExceeded);
        return false;
    }
    s.StepCheckpoint = s.MemoPending ? std::min(s.MemoAfterSteps, s.StepBudget) : s.StepBudget;
    return true;
}

}  // namespace regexpr::detail
