// regexpr/memo_rows.cpp: the choice of the nodes the failure memo records.
#include "regexpr/memo_rows.hpp"

#include <algorithm>
#include <array>
#include <cassert>

#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

size_t MemoRows::RowOf(uint32_t offset) const {
    return static_cast<size_t>(std::lower_bound(Offsets.begin(), Offsets.end(), offset) -
                               Offsets.begin());
}

MemoRowsScan::MemoRowsScan(const uint8_t* program, int32_t size, bool emptyLoopPasses)
    : Program(program) {
    Chosen.Memoizable = !emptyLoopPasses;
    const size_t words = (static_cast<size_t>(size) + WordBits - 1) / WordBits;
    if (words > Inline.size()) {
        Heap.assign(words, 0);
        Words = Heap.data();
    } else {
        std::fill_n(Inline.begin(), words, 0);
    }
}

// Room for a few rows at the first, rather than growth by one, two and four.
constexpr size_t RowsReserved = 8;

void MemoRowsScan::Add(int32_t at) {
    if (Chosen.Offsets.empty()) Chosen.Offsets.reserve(RowsReserved);
    Chosen.Offsets.push_back(static_cast<uint32_t>(at));
}

// Nodes lie one after another, each operand inside its node (a simple repeat's operand
// node follows it), so a linear scan meets every node once. An ALTERNATIVE that another
// one links to is a later member of a chain: the matcher reaches it only by
// backtracking, never by arriving, so it needs no row of its own. A chain links
// forward, so the scan has marked a member before it meets it.
void MemoRowsScan::Visit(int32_t at) {
    const uint8_t* node = Program + at;
    const uint8_t op = OpOf(node);
    if (IsBackReference(op)) Chosen.Memoizable = false;
    if (IsSimpleRepeat(op)) Add(at);
    if (op != ALTERNATIVE) return;
    const uint8_t* next = NextInChain(node);
    if (next == nullptr) return;
    assert(next > node && "a chain links forward");
    Mark(static_cast<size_t>(next - Program));
    if (!Marked(static_cast<size_t>(at))) Add(at);
}

MemoRows ChooseMemoRows(const uint8_t* program, int32_t size, bool emptyLoopPasses) {
    MemoRowsScan scan(program, size, emptyLoopPasses);
    for (int32_t at = 1; at < size; at += NodeSpan(program + at)) scan.Visit(at);
    return std::move(scan).Rows();
}

}  // namespace regexpr::detail
