// regexpr/search.cpp: finding the leftmost match from a position. Search walks the
// candidates of the pattern's search plan (search_plan.hpp) and tries each.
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
    ArmLeadingReads();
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

// The analysis gives the hint only to a repeat with a follow set, which the tries read.
void Matcher::ArmLeadingReads() {
    LeadingRunReads& reads = LeadingReads;
    reads.Armed = false;
    reads.Repeat = nullptr;
    if (Pattern.Plan.Kind != StartKind::FirstChars) return;
    const BacktrackTables& tables = Pattern.Backtracking();
    if (tables.CapturedLeadingRun == 0) return;
    const int32_t follow = tables.FindFollow(tables.CapturedLeadingRun);
    if (follow < 0) return;
    reads.Armed = true;
    reads.Repeat = Pattern.At(tables.CapturedLeadingRun);
    reads.Follow = tables.Follows[static_cast<size_t>(follow)].Allowed.data();
}

}  // namespace regexpr::detail
