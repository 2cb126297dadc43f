// regexpr/memo_rows.cpp: the choice of the nodes the failure memo records.
#include "regexpr/memo_rows.hpp"

#include <algorithm>
#include <cassert>

#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

size_t MemoRows::RowOf(uint32_t offset) const {
    return static_cast<size_t>(std::lower_bound(Offsets.begin(), Offsets.end(), offset) -
                               Offsets.begin());
}

MemoRows ChooseMemoRows(const uint8_t* program, int32_t size, bool emptyLoopPasses) {
    MemoRows rows;
    rows.Memoizable = !emptyLoopPasses;
    // Nodes lie one after another, each operand inside its node (a simple repeat's
    // operand node follows it), so a linear scan meets every node once. An ALTERNATIVE
    // that another one links to is a later member of a chain: the matcher reaches it
    // only by backtracking, never by arriving, so it needs no row of its own. A chain
    // links forward, so the scan has marked a member before it meets it.
    std::vector<bool> inChain(static_cast<size_t>(size), false);
    for (int32_t at = 1; at < size; at += NodeSpan(program + at)) {
        const uint8_t* node = program + at;
        const uint8_t op = OpOf(node);
        if (IsBackReference(op)) rows.Memoizable = false;
        if (IsSimpleRepeat(op)) rows.Offsets.push_back(static_cast<uint32_t>(at));
        if (op != ALTERNATIVE) continue;
        const uint8_t* next = NextInChain(node);
        if (next == nullptr) continue;
        assert(next > node && "a chain links forward");
        inChain[static_cast<size_t>(next - program)] = true;
        if (!inChain[static_cast<size_t>(at)]) rows.Offsets.push_back(static_cast<uint32_t>(at));
    }
    return rows;
}

}  // namespace regexpr::detail
