// regexpr/memo_rows.cpp: the choice of the nodes the failure memo records.
#include "regexpr/memo_rows.hpp"

#include <algorithm>
#include <array>
#include <cassert>

#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

// One mark per program byte, on the stack for programs of up to InlineBits bytes (most
// are far smaller), so that choosing the rows allocates only for the rows themselves.
class ByteMarks {
  public:
    explicit ByteMarks(size_t size) {
        const size_t words = (size + WordBits - 1) / WordBits;
        if (words > Inline.size()) {
            Heap.assign(words, 0);
            Words = Heap.data();
        } else {
            std::fill_n(Inline.begin(), words, 0);
        }
    }
    ByteMarks(const ByteMarks&) = delete;
    ByteMarks& operator=(const ByteMarks&) = delete;
    void Mark(size_t at) { Words[at / WordBits] |= uint64_t{1} << (at % WordBits); }
    bool Marked(size_t at) const { return (Words[at / WordBits] >> (at % WordBits)) & 1; }

  private:
    static constexpr size_t WordBits = 64;
    static constexpr size_t InlineBits = 2048;
    std::array<uint64_t, InlineBits / WordBits> Inline;
    std::vector<uint64_t> Heap;
    uint64_t* Words = Inline.data();
};

}  // namespace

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
    ByteMarks inChain(static_cast<size_t>(size));
    // Room for a few rows at the first, rather than growth by one, two and four.
    constexpr size_t RowsReserved = 8;
    const auto add = [&rows](int32_t at) {
        if (rows.Offsets.empty()) rows.Offsets.reserve(RowsReserved);
        rows.Offsets.push_back(static_cast<uint32_t>(at));
    };
    for (int32_t at = 1; at < size; at += NodeSpan(program + at)) {
        const uint8_t* node = program + at;
        const uint8_t op = OpOf(node);
        if (IsBackReference(op)) rows.Memoizable = false;
        if (IsSimpleRepeat(op)) add(at);
        if (op != ALTERNATIVE) continue;
        const uint8_t* next = NextInChain(node);
        if (next == nullptr) continue;
        assert(next > node && "a chain links forward");
        inChain.Mark(static_cast<size_t>(next - program));
        if (!inChain.Marked(static_cast<size_t>(at))) add(at);
    }
    return rows;
}

}  // namespace regexpr::detail
