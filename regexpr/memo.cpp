// regexpr/memo.cpp: the failure memo's bit table.
#include "regexpr/memo.hpp"

#include <algorithm>
#include <bit>
#include <iterator>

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

// The table's first size, in 64-position columns: small enough that a short search
// that starts recording clears almost nothing.
constexpr size_t FirstColumns = 16;

}  // namespace

int64_t FailureMemo::BytesFor(size_t rows, size_t width) {
    const auto words = static_cast<int64_t>(WordsFor(width));
    const auto count = static_cast<int64_t>(rows);
    // Beyond any budget long before it could overflow. Every search asks, and small
    // tables need no division to tell.
    constexpr int64_t Small = int64_t{1} << 28;
    if ((count >= Small || words >= Small) && count != 0 && words > INT64_MAX / 8 / count) {
        return INT64_MAX;
    }
    return count * words * 8;
}

void FailureMemo::Start(size_t rows, size_t width) {
    Rows = rows;
    MaxWords = rows * WordsFor(width);
    Bits.clear();
    Tags.clear();
    Active = true;
}

void FailureMemo::Grow(size_t at) {
    // Doubling keeps the cost of growing in proportion to the table's final size.
    const size_t needed = (at / WordBits + 1) * Rows;
    const size_t doubled = std::max(Bits.size() * 2, FirstColumns * Rows);
    Bits.resize(std::max(needed, std::min(doubled, MaxWords)), 0);
}

size_t FailureMemo::FirstMarkedInWord(size_t row, size_t from, size_t to) const {
    const size_t index = IndexOf(row, from);
    if (index >= Bits.size()) return to;
    const size_t base = from - from % WordBits;
    const uint64_t marked = Bits[index] & BitRange(from - base, to - base);
    return marked == 0 ? to : base + static_cast<size_t>(std::countr_zero(marked));
}

void FailureMemo::MarkRange(size_t row, size_t from, size_t to) {
    if (from >= to) return;
    if (IndexOf(row, to - 1) >= Bits.size()) Grow(to - 1);
    while (from < to) {
        const size_t base = from - from % WordBits;
        const size_t end = std::min(to, base + WordBits);
        Bits[IndexOf(row, from)] |= BitRange(from - base, end - base);
        from = end;
    }
}

// A loop that commits or matches tags one position per pass, all alike: a range that
// meets one of the same tag joins it, so that the map holds a few ranges, not a node per
// position.
void FailureMemo::SetTag(size_t row, size_t from, size_t to, const MemoTag& given) {
    MemoTag tag = given;
    if (tag.Record < 0) tag.Height = 0;  // only a record reads the height
    const auto same = [&tag](const MemoTag& other) {
        return other.Outcome == tag.Outcome && other.Record == tag.Record &&
               other.Height == tag.Height;
    };
    auto next = Tags.lower_bound({row, from});
    if (next != Tags.end() && next->first == std::pair{row, to} && same(next->second.Tag)) {
        to = next->second.To;
        next = Tags.erase(next);
    }
    if (next != Tags.begin()) {
        const auto previous = std::prev(next);
        if (previous->first.first == row && previous->second.To == from &&
            same(previous->second.Tag)) {
            previous->second.To = to;
            return;
        }
    }
    Tags.emplace_hint(next, std::pair{row, from}, TaggedRange{to, tag});
}

const MemoTag* FailureMemo::TagOf(size_t row, size_t at) const {
    if (Tags.empty()) return nullptr;
    auto found = Tags.upper_bound({row, at});
    if (found == Tags.begin()) return nullptr;
    --found;
    if (found->first.first != row || at >= found->second.To) return nullptr;
    return &found->second.Tag;
}

void FailureMemo::ReleaseAbove(size_t bytes) {
    if (Bits.capacity() * sizeof(uint64_t) > bytes) std::vector<uint64_t>().swap(Bits);
    if (!Tags.empty()) Tags.clear();  // a map frees its nodes as it clears
}

}  // namespace regexpr::detail
