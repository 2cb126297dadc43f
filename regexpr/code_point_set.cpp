// regexpr/code_point_set.cpp: building code-point sets and writing them as UTFSET nodes.
#include "regexpr/code_point_set.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

// Heap's size is the capacity and Count alone says how many ranges are in use, so the copied-in
// tail holds spare entries. The copy comes before the move because Data() switches from Inline to
// Heap once Heap is non-empty.
void CodePointSet::RangeList::reserve(size_t n) {
    if (n <= Capacity()) return;
    std::vector<Range> grown(n);
    std::copy(begin(), end(), grown.begin());
    Heap = std::move(grown);
}

void CodePointSet::Add(char32_t first, char32_t last) {
    if (first > last) return;
    Ranges.push_back({first, std::min(last, unicode::CodePointMax)});
    Normal = false;
}

void CodePointSet::Add(std::span<const Range> ranges) {
    Ranges.reserve(Ranges.size() + ranges.size());
    for (const Range& range : ranges) Add(range.First, range.Last);
}

// Going through a bitmap drops duplicates and sorts the bytes, so "cab" adds the single range a to
// c.
void CodePointSet::AddBytes(std::string_view bytes) {
    std::array<uint64_t, 4> words{};
    for (const char b : bytes) {
        const auto c = static_cast<uint8_t>(b);
        words[c >> 6] |= uint64_t{1} << (c & 63);
    }
    AddWords(words);
}

void CodePointSet::AddMap(const program::CharSet& map) {
    std::array<uint64_t, 4> words{};
    for (size_t w = 0; w < words.size(); ++w) {
        uint64_t word = 0;  // built in a register: one store per word, not one per byte
        // Shifting byte b to bits 8b and up puts character c at bit c % 64 whatever the machine's
        // byte order.
        for (size_t b = 0; b < 8; ++b) word |= uint64_t{map[8 * w + b]} << (8 * b);
        words[w] = word;
    }
    AddWords(words);
}

void CodePointSet::AddWords(const std::array<uint64_t, 4>& words) {
    // Each run of set bits is one range.
    for (unsigned c = 0; c < 256;) {
        const uint64_t rest = words[c >> 6] >> (c & 63);
        if (rest == 0) {
            // No member is left in this word, so c moves to the start of the next: 70 becomes 128.
            c = (c | 63) + 1;
            continue;
        }
        c += static_cast<unsigned>(std::countr_zero(rest));
        const unsigned first = c;
        // A run may cross words. With bits 60 to 66 set, the first word gives 4 ones in a room of
        // 4, so the loop goes on; the next gives 3 of 64 and ends it with c at 67, and 60 to 66 is
        // added.
        while (c < 256) {
            const unsigned ones = static_cast<unsigned>(std::countr_one(words[c >> 6] >> (c & 63)));
            const unsigned room = 64 - (c & 63);
            c += std::min(ones, room);
            if (ones < room) break;
        }
        Add(static_cast<char32_t>(first), static_cast<char32_t>(c - 1));
    }
}

void CodePointSet::Normalize() {
    if (Normal) return;
    const auto byFirst = [](const Range& a, const Range& b) { return a.First < b.First; };
    // Ranges taken from a table come in order already.
    if (!std::is_sorted(Ranges.begin(), Ranges.end(), byFirst)) {
        std::sort(Ranges.begin(), Ranges.end(), byFirst);
    }
    // Merged in place: the kept ranges never outrun the one being read.
    size_t kept = 0;
    for (const Range& range : Ranges) {
        // The + 1 also joins neighbours, a-c and d-f into a-f; the max below keeps the longer end
        // when one range lies inside another.
        if (kept > 0 && range.First <= Ranges[kept - 1].Last + 1) {
            Ranges[kept - 1].Last = std::max(Ranges[kept - 1].Last, range.Last);
        } else {
            Ranges[kept++] = range;
        }
    }
    Ranges.shrink(kept);
    Normal = true;
}

std::span<const CodePointSet::Range> CodePointSet::Members() {
    Normalize();
    return {Ranges.begin(), Ranges.size()};
}

void CodePointSet::Negate() {
    Normalize();
    RangeList outside;
    // n ranges leave at most n + 1 gaps: before, between and after them.
    outside.reserve(Ranges.size() + 1);
    char32_t next = 0;
    for (const Range& range : Ranges) {
        if (range.First > next) outside.push_back({next, range.First - 1});
        next = range.Last + 1;
    }
    if (next <= unicode::CodePointMax) outside.push_back({next, unicode::CodePointMax});
    // Normal stays true: the gaps come out in order, and a non-empty range lies between any two.
    Ranges = std::move(outside);
}

void CodePointSet::CloseUnderCase() {
    Normalize();
    // Collected apart, since adding to Ranges while walking it could move its storage.
    std::vector<Range> added;
    // Both lists are sorted: each range visits only the cased code points inside it.
    const std::span<const char32_t> cased = unicode::CodePointsWithOtherCases();
    for (const Range& range : Ranges) {
        for (auto c = std::lower_bound(cased.begin(), cased.end(), range.First);
             c != cased.end() && *c <= range.Last; ++c) {
            for (const char32_t other : unicode::OtherCases(*c)) added.push_back({other, other});
        }
    }
    Add(added);
}

bool CodePointSet::IsAscii() {
    Normalize();
    return Ranges.empty() || Ranges.back().Last < 0x80;
}

Node CodePointSet::EmitUtfSet(Emitter& emitter) {
    Normalize();
    // The ASCII members as two 64-bit words, a range at a time.
    std::array<uint64_t, 2> words{};
    size_t high = 0;  // the ranges that reach past ASCII, which the node lists
    for (const Range& range : Ranges) {
        for (size_t w = 0; w < words.size(); ++w) {
            const char32_t low = std::max<char32_t>(range.First, 64 * static_cast<char32_t>(w));
            const char32_t top = std::min<char32_t>(range.Last, 64 * static_cast<char32_t>(w) + 63);
            if (low > top) continue;
            // top - low + 1 ones, moved to low's bit: a-z (97 to 122) gives 26 ones shifted by 33
            // in word 1. Shifting ones down keeps the shift within 0 to 63 even for a full word.
            words[w] |= (~uint64_t{0} >> (63 - (top - low))) << (low - 64 * w);
        }
        if (range.Last >= 0x80) ++high;
    }
    std::array<uint8_t, AsciiMapSize> ascii{};
    for (size_t i = 0; i < ascii.size(); ++i)
        ascii[i] = static_cast<uint8_t>(words[i / 8] >> (8 * (i % 8)));
    // Checked before anything is emitted, as the count must fit the node's two bytes, written low
    // byte first.
    if (high > static_cast<size_t>(UtfSetRangesMax)) throw CompileStop{ErrorCode::ProgramTooBig};
    const Node node = emitter.AppendNode(UTFSET);
    emitter.AppendBytes(ascii);
    emitter.AppendByte(static_cast<uint8_t>(high & 0xFF));
    emitter.AppendByte(static_cast<uint8_t>(high >> 8));
    for (const Range& range : Ranges) {
        // The same test as the one that counted high, so the count matches the ranges written. A
        // range across the border is split: 0x70 to 0x90 has its ASCII part in the map and is
        // listed from 0x80.
        if (range.Last < 0x80) continue;
        std::array<uint8_t, RangeSize> bytes{};
        WriteCodePoint(bytes.data(), std::max<char32_t>(range.First, 0x80));
        WriteCodePoint(bytes.data() + CodePointSize, range.Last);
        emitter.AppendBytes(bytes);
    }
    return node;
}

}  // namespace regexpr::detail
