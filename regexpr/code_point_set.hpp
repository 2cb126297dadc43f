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

    std::vector<Range> Ranges;
    bool Normal = true;
};

}  // namespace regexpr::detail
