// regexpr/search.cpp: finding the leftmost match from a position. Search walks the
// candidates of the pattern's search plan (search_plan.hpp) and tries each.
#include <algorithm>

#include "regexpr/matcher.hpp"
#include "regexpr/program.hpp"
#include "regexpr/search_plan.hpp"
#include "regexpr/utf8.hpp"

namespace regexpr::detail {

using namespace program;

bool Matcher::Search(const char* start) {
    SearchCursor candidates(Pattern.Plan, start, InputEnd);
    // Without the required literal no position is tried, and the slots stay as they are.
    if (!candidates.Open()) return false;
    BeginSearchBudget(start);

    // In the classic dialect the end itself is tried only by an anchored program or
    // search: an empty match at the very end of the subject is found by no other.
    if (Anchor != Anchoring::None || Pattern.Plan.Kind == StartKind::Anchored) {
        return !StartsInsideCharacter(start) && TryMatchAt(start);
    }
    const uint32_t run = Pattern.Plan.LeadingRun;
    const uint8_t* const leadingRun = run != 0 ? Pattern.At(run) : nullptr;
    LeadingReads.Armed =
        Pattern.CapturedLeadingRun != 0 && Pattern.Plan.Kind == StartKind::FirstChars;
    bool tried = false;
    for (const char* p = start; p < InputEnd; ++p) {
        p = candidates.Next(p);
        if (p == nullptr) break;
        if (StartsInsideCharacter(p)) continue;
        const int64_t stepsBefore = State.Steps;
        if (TryMatchAt(p)) return true;
        tried = true;
        if (leadingRun != nullptr) {
            // Starts inside the leading run that failed at p cannot succeed either.
            const char* at = p;
            if (CountRepeat(leadingRun, RepeatMax, at) < 0) return false;  // Failure holds why
            p = at;
        } else if (LeadingReads.Armed) {
            p = LastFailingStart(p, State.Steps - stepsBefore, candidates.RequiredAt());
        }
    }
    // The extended dialect tries the end as well, as its peers do: a program that can
    // match the empty string matches there.
    if (Pattern.Settings.Syntax == Dialect::Extended) return TryMatchAt(InputEnd);
    if (candidates.EndsUnset(tried)) Scratch.ClearSlots();
    return false;
}

bool Matcher::StartsInsideCharacter(const char* p) const {
    return Pattern.Utf8 && p < InputEnd && utf8::IsContinuation(static_cast<uint8_t>(*p));
}

// After a failed try at `failed` of a program with a CapturedLeadingRun: the last start
// from `failed` on that need not be tried, as its try would fail (`failed` itself when
// none). A later start inside the run that the try counted counts the same run to the
// same end, so its path differs from the failed one only in where the captures around
// the run begin, which nothing but a back-reference reads. Where each of those reads
// fails with the later start too, the path is the failed one, step for step; the steps
// are counted as that try would count them, and no start is passed where that try would
// reach a checkpoint of the step count, or where the required literal would be looked
// for again. Starts the search would not try are passed as it would pass them.
const char* Matcher::LastFailingStart(const char* failed, int64_t trySteps, const char* gate) {
    if (LeadingReads.Unknown || Scratch.Failures.IsActive()) return failed;
    const uint8_t* repeat = Pattern.At(Pattern.CapturedLeadingRun);
    const char* runEnd = failed;
    const int32_t count = CountRepeat(RepeatOperand(repeat), RepeatMax, runEnd);
    // A count its max may have cut short does not say where a later start's run ends.
    if (count < 0 || count >= BracesOpenMax) return failed;
    // The steps of the try but those of counting the run, which a later start counts
    // shorter.
    const int64_t pathSteps = trySteps - (runEnd - failed) / RepeatCharsPerStep;
    // Starts from which the run is too short for the repeat's min fail otherwise.
    const ptrdiff_t passable =
        std::min((runEnd - failed) - RepeatMin(repeat), (InputEnd - 1) - failed);
    const char* last = failed + std::max<ptrdiff_t>(passable, 0);
    const char* skipped = failed;
    for (const char* p = failed + 1; p <= last; skipped = p++) {
        if (gate != nullptr && p > gate) break;
        if (!Pattern.Plan.FirstCharTable[static_cast<uint8_t>(*p)] || StartsInsideCharacter(p))
            continue;
        const int64_t steps = pathSteps + (runEnd - p) / RepeatCharsPerStep;
        if (State.Steps + steps > State.StepCheckpoint || !FailsEveryRead(p)) break;
        State.Steps += steps;
    }
    return skipped;
}

}  // namespace regexpr::detail
