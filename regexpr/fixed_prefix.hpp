// regexpr/fixed_prefix.hpp: the bytes that can stand at each offset of the beginning of
// every match that has a fixed width, from which the search plan may pick a rare byte to
// scan for.
#pragma once

#include "regexpr/compiled.hpp"
#include "regexpr/search_plan.hpp"

namespace regexpr::detail {

// Fills `offsets` from the program of `pattern`: the beginning runs through items that
// each take one byte of a known set, literals, counted repeats of such items, groups, and
// alternations whose branches have one width, past zero-width assertions and
// look-arounds; it ends at the first item of another kind (a repeat of more than one
// count, a loop, a back-reference, a character of UTF-8 mode that may take more than
// one byte), at a branch narrower than the others, or after OffsetSetsMax bytes.
void FindOffsetSets(const CompiledPattern& pattern, OffsetSets& offsets);

}  // namespace regexpr::detail
