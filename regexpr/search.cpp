// regexpr/search.cpp: finding the leftmost match from a position. Search walks the
// candidates of the pattern's search plan (search_plan.hpp) and tries each; TryMatchAt
// and the MatchScratch members are here too.
#include <algorithm>

#include "regexpr/matcher.hpp"
#include "regexpr/program.hpp"
#include "regexpr/search_plan.hpp"

namespace regexpr::detail {

using namespace program;

Matcher::Matcher(const CompiledPattern& pattern, MatchScratch& scratch, const SearchLimits& limits,
                 ErrorSink& errors, const char* begin, const char* end)
    : Pattern(pattern),
      Scratch(scratch),
      Limits(limits),
      Errors(errors),
      InputBegin(begin),
      InputEnd(end) {}

bool Matcher::Search(const char* start) {
    SearchCursor candidates(Pattern.Plan, start, InputEnd);
    // Without the required literal no position is tried, and the slots stay as they are.
    if (!candidates.Open()) return false;
    BeginSearchBudget(start);
    Scratch.LoopMarks.resize(Pattern.LoopPassMayBeEmpty() ? Pattern.LoopOffsets.size() : 0);

    // The end itself is tried only by an anchored program: an empty match at the very
    // end of the subject is found by no other.
    if (Pattern.Plan.Kind == StartKind::Anchored) return TryMatchAt(start);
    const uint32_t run = Pattern.Plan.LeadingRun;
    const uint8_t* const leadingRun = run != 0 ? Pattern.At(run) : nullptr;
    bool tried = false;
    for (const char* p = start; p < InputEnd; ++p) {
        p = candidates.Next(p);
        if (p == nullptr) break;
        if (TryMatchAt(p)) return true;
        tried = true;
        if (leadingRun != nullptr) {
            // Starts inside the leading run that failed at p cannot succeed either.
            ScanPos = p;
            const int32_t length = RegRepeat(leadingRun, RepeatMax);
            if (length < 0) return false;
            p += length;
        }
    }
    if (candidates.EndsUnset(tried)) Scratch.ClearSlots();
    return false;
}

void MatchScratch::ClearSlots() {
    if (SetSlots == 1) {  // a program without groups: a loop here would become two memset calls
        Start[0] = nullptr;
        End[0] = nullptr;
        SetSlots = 0;
        return;
    }
    for (int32_t n = 0; n < SetSlots; ++n) {
        Start[static_cast<size_t>(n)] = nullptr;
        End[static_cast<size_t>(n)] = nullptr;
    }
    SetSlots = 0;
}

void MatchScratch::ReleaseAbove(size_t entries) {
    Stack.ReleaseAbove(entries);
    Failures.ReleaseAbove(entries * sizeof(BacktrackStack::Entry));
}

bool Matcher::TryMatchAt(const char* position) {
    Scratch.ClearSlots();
    // The try may set slot 0 and the slots of the program's groups.
    Scratch.SetSlots = Pattern.Groups + 1;
    ScanPos = position;
    Scratch.TryStart = position;
    Scratch.Stack.Reset(Limits.BacktrackEntries);
    std::fill(Scratch.LoopMarks.begin(), Scratch.LoopMarks.end(), nullptr);
    if (!MatchPrim(Pattern.Program() + 1)) return false;
    Scratch.Start[0] = position;
    Scratch.End[0] = ScanPos;
    return true;
}

}  // namespace regexpr::detail
