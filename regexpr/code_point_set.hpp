// regexpr/code_point_set.hpp: a set of code points while the compiler builds it (a
// bracket expression, a class escape, a property), and the node it becomes in UTF-8
// mode: a byte set when every member is ASCII, else a UTFSET of ranges.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "regexpr/emitter.hpp"
#include "regexpr/unicode.hpp"

namespace regexpr::detail {

class CodePointSet {
  public:
    using Range = unicode::Range;

    void Add(char32_t c) { Add(c, c); }
    void Add(char32_t first, char32_t last);
    void Add(std::span<const Range> ranges);
    void Add(CodePointSet& other) { Add(other.Members()); }
    // Each byte of `bytes` as the code point of its value.
    void AddBytes(std::string_view bytes);
    // Each byte of `map` (bit c % 8 of byte c / 8 marks c) as the code point of its value.
    void AddMap(const program::CharSet& map);
    // Every code point not in the set.
    void Negate();
    // Adds the other cases of every member (simple case folding).
    void CloseUnderCase();

    // Sorted, disjoint and not adjacent.
    std::span<const Range> Members();
    bool Empty() const { return Ranges.empty(); }
    // Whether every member is ASCII, so that the set can be matched a byte at a time.
    bool IsAscii();

    // Emits the UTFSET node that holds the set; 101 when it has more ranges than a node
    // can hold.
    Node EmitUtfSet(Emitter& emitter);

  private:
    void Normalize();
    // The bytes whose bits are set in four 64-bit words, byte c at bit c % 64 of word
    // c / 64.
    void AddWords(const std::array<uint64_t, 4>& words);

    // The ranges, in place up to InlineRanges of them, so that a bracket expression or
    // a class escape allocates nothing; past that, on the heap. Copies and moves keep
    // no pointer into themselves.
    class RangeList {
      public:
        Range* begin() { return Data(); }
        Range* end() { return Data() + Count; }
        const Range* begin() const { return Data(); }
        const Range* end() const { return Data() + Count; }
        size_t size() const { return Count; }
        bool empty() const { return Count == 0; }
        Range& operator[](size_t i) { return Data()[i]; }
        Range& back() { return Data()[Count - 1]; }
        const Range& back() const { return Data()[Count - 1]; }
        void reserve(size_t n);
        void push_back(const Range& range) {
            if (Count == Capacity()) reserve(2 * Count);
            Data()[Count++] = range;
        }
        // Keeps the first n ranges, n <= size().
        void shrink(size_t n) { Count = n; }

      private:
        // Most sets are a few ranges: a bracket expression, \w, a negated class.
        static constexpr size_t InlineRanges = 8;
        Range* Data() { return Heap.empty() ? Inline.data() : Heap.data(); }
        const Range* Data() const { return Heap.empty() ? Inline.data() : Heap.data(); }
        size_t Capacity() const { return Heap.empty() ? InlineRanges : Heap.size(); }

        std::array<Range, InlineRanges> Inline{};
        std::vector<Range> Heap;  // the ranges, once there are more than fit in Inline
        size_t Count = 0;
    };

    RangeList Ranges;
    bool Normal = true;
};

}  // namespace regexpr::detail
