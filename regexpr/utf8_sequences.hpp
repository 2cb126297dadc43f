// regexpr/utf8_sequences.hpp: a range of code points as the byte-range sequences of its
// UTF-8 forms, so that automata over bytes can take whole characters. Each sequence is
// one to four byte ranges; a byte string is the UTF-8 form of a code point of the range
// exactly when it matches one of them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "regexpr/utf8.hpp"

namespace regexpr::detail::utf8 {

struct ByteRange {
    uint8_t Low;
    uint8_t High;
    bool operator==(const ByteRange&) const = default;
};

struct Sequence {
    std::array<ByteRange, 4> Ranges{};
    int Length = 0;
};

// The largest code point, and the surrogates, which no valid UTF-8 encodes.
inline constexpr char32_t CodePointMax = 0x10FFFF;
inline constexpr char32_t SurrogateFirst = 0xD800;
inline constexpr char32_t SurrogateLast = 0xDFFF;

namespace sequences_detail {

inline std::array<uint8_t, 4> Encode(char32_t c, int length) {
    std::array<uint8_t, 4> bytes{};
    if (length == 1) {
        bytes[0] = static_cast<uint8_t>(c);
        return bytes;
    }
    static constexpr std::array<uint8_t, 5> Lead{0, 0, 0xC0, 0xE0, 0xF0};
    for (int i = length - 1; i > 0; --i) {
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        c >>= 6;
    }
    bytes[0] = static_cast<uint8_t>(Lead[static_cast<size_t>(length)] | c);
    return bytes;
}

}  // namespace sequences_detail

// Appends the sequences of [first, last] to `out`, in the order of their code points.
inline void AppendSequences(char32_t first, char32_t last, std::vector<Sequence>& out) {
    if (last > CodePointMax) last = CodePointMax;
    if (first > last) return;
    if (first <= SurrogateLast && last >= SurrogateFirst) {
        if (first < SurrogateFirst) AppendSequences(first, SurrogateFirst - 1, out);
        if (last > SurrogateLast) AppendSequences(SurrogateLast + 1, last, out);
        return;
    }
    // One length of form per piece.
    for (const char32_t bound : {char32_t{0x7F}, char32_t{0x7FF}, char32_t{0xFFFF}}) {
        if (first <= bound && last > bound) {
            AppendSequences(first, bound, out);
            AppendSequences(bound + 1, last, out);
            return;
        }
    }
    const int length = EncodedLength(first);
    // Cut where a trailing byte would not run over its whole range while the bytes
    // before it differ: then each byte ranges on its own.
    for (int i = 1; i < length; ++i) {
        const char32_t low = (char32_t{1} << (6 * i)) - 1;
        if ((first & ~low) == (last & ~low)) continue;
        if ((first & low) != 0) {
            AppendSequences(first, first | low, out);
            AppendSequences((first | low) + 1, last, out);
            return;
        }
        if ((last & low) != low) {
            AppendSequences(first, (last & ~low) - 1, out);
            AppendSequences(last & ~low, last, out);
            return;
        }
    }
    const auto from = sequences_detail::Encode(first, length);
    const auto to = sequences_detail::Encode(last, length);
    Sequence sequence;
    sequence.Length = length;
    for (size_t i = 0; i < static_cast<size_t>(length); ++i) sequence.Ranges[i] = {from[i], to[i]};
    out.push_back(sequence);
}

}  // namespace regexpr::detail::utf8
