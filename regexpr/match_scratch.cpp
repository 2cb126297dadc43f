// regexpr/match_scratch.cpp: unsetting the result slots of a MatchScratch and freeing
// its large allocations.
#include "regexpr/matcher.hpp"

namespace regexpr::detail {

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
    Failures.ReleaseAbove(entries * sizeof(Frame));
}

}  // namespace regexpr::detail
