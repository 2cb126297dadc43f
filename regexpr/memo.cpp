// regexpr/memo.cpp: the failure memo's bit table.
#include "regexpr/memo.hpp"

#include <algorithm>
#include <bit>

namespace regexpr::detail {

namespace {

size_t WordsFor(size_t width) {
    return (width + FailureMemo::WordBits - 1) / FailureMemo::WordBits;
}

// The bits of a word from bit `from` up to, not including, bit `to` (to <= 64).
uint64_t BitRange(size_t from, size_t to) {
    const uint64_t upTo = to == FailureMemo::WordBits ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    return upTo & ~((uint64_t{1} << from) - 1);
}

}  // namespace

int64_t FailureMemo::BytesFor(size_t rows, size_t width) {
    const auto words = static_cast<int64_t>(WordsFor(width));
    const auto count = static_cast<int64_t>(rows);
    // Beyond any budget long before it could overflow.
    if (count != 0 && words > INT64_MAX / 8 / count) return INT64_MAX;
    return count * words * 8;
}

void FailureMemo::Start(size_t rows, size_t width) {
    WordsPerRow = WordsFor(width);
    Bits.assign(rows * WordsPerRow, 0);
    Active = true;
}

size_t FailureMemo::FirstMarkedInWord(size_t row, size_t from, size_t to) const {
    const uint64_t word = Bits[row * WordsPerRow + from / WordBits];
    const size_t base = from - from % WordBits;
    const uint64_t marked = word & BitRange(from - base, to - base);
    return marked == 0 ? to : base + static_cast<size_t>(std::countr_zero(marked));
}

void FailureMemo::MarkRange(size_t row, size_t from, size_t to) {
    uint64_t* words = Bits.data() + row * WordsPerRow;
    while (from < to) {
        const size_t base = from - from % WordBits;
        const size_t end = std::min(to, base + WordBits);
        words[from / WordBits] |= BitRange(from - base, end - base);
        from = end;
    }
}

void FailureMemo::ReleaseAbove(size_t bytes) {
    if (Bits.capacity() * sizeof(uint64_t) > bytes) std::vector<uint64_t>().swap(Bits);
}

}  // namespace regexpr::detail
