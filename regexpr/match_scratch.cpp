// regexpr/match_scratch.cpp: unsetting the result slots of a MatchScratch and freeing
// its large allocations.
#include <algorithm>

#include "regexpr/matcher.hpp"

namespace regexpr::detail {

namespace {

// Slots cleared by plain stores: a loop over them would become two memset calls, which
// cost more than the stores for the few groups most programs have, at every try.
constexpr int32_t StoredSlotsMax = 4;

}  // namespace

void MatchScratch::ClearSlots() {
    const int32_t set = SetSlots;
    SetSlots = 0;
    if (set > StoredSlotsMax) {
        std::fill(Start.begin(), Start.begin() + set, nullptr);
        std::fill(End.begin(), End.begin() + set, nullptr);
        return;
    }
    for (int32_t n = 0; n < StoredSlotsMax; ++n) {
        if (n == set) break;
        Start[static_cast<size_t>(n)] = nullptr;
        End[static_cast<size_t>(n)] = nullptr;
    }
}

void MatchScratch::ReleaseAbove(size_t entries) {
    Stack.ReleaseAbove(entries);
    Failures.ReleaseAbove(entries * sizeof(Frame));
}

}  // namespace regexpr::detail
