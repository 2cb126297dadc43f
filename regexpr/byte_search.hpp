// regexpr/byte_search.hpp: the vector scans the search finds its candidates with.
// Exports FindLiteral (a literal's next occurrence: the literal every match begins
// with, or contains), FindLiteralCaseless (the same, where each byte of the subject
// may also be the flipped literal byte) and FindInRange (the next byte of a range of
// values: the first characters of a match, when they form one range), FindPair (the
// next place where one of a few two-character beginnings stands), FindAtOffsets (the next
// place with one of a few bytes at a fixed distance after it, and perhaps one of a few
// others at a second), FindAnyOf (the next of up to three bytes) and CopyUntilNul (a
// subject copied up to its first NUL in one pass). Works on bytes alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace regexpr::detail {

// A case flip as a table: every byte's other case, or the byte itself.
using CaseFlips = std::array<uint8_t, 256>;

// The first occurrence of literal that begins at or after from and ends by end, or
// null. An empty literal occurs at from.
const char* FindLiteral(std::string_view literal, const char* from, const char* end);

// The first occurrence of literal at or after from, ending by end, where the subject
// byte at each place equals the literal byte or its image in flip; or null. The
// literal holds at least one byte.
const char* FindLiteralCaseless(std::string_view literal, const std::array<uint8_t, 256>& flip,
                                const char* from, const char* end);

// The first byte at or after from, before end, whose value lies in [low, high], or null.
const char* FindInRange(unsigned char low, unsigned char high, const char* from, const char* end);

// The most pairs FindPair takes: each costs two compares per 16 positions, and with
// more the scan would cost about as much as the tries it spares.
inline constexpr size_t FindPairMax = 8;

// The first position p at or after from, with p + 1 before end, where p[0] | fold and
// p[1] | fold are one of pairs (1 to FindPairMax of them); or null.
const char* FindPair(std::span<const std::array<char, 2>> pairs, uint8_t fold, const char* from,
                     const char* end);

// The most bytes an OffsetProbe holds: each costs a compare per 16 positions, and a set
// of more is no longer rare enough to scan for.
inline constexpr size_t OffsetProbeBytesMax = 3;

// A few bytes, one of which stands at Offset from every match's start.
struct OffsetProbe {
    uint32_t Offset = 0;
    uint32_t Count = 0;  // 0 to OffsetProbeBytesMax; none: the probe is not used
    std::array<char, OffsetProbeBytesMax> Bytes{};
};

// The first position p in [from, last] where p[first.Offset] is one of first's bytes
// and, when second has any, p[second.Offset] one of second's; or null. `first` has at
// least one byte, and every byte up to last plus the larger offset may be read.
const char* FindAtOffsets(const OffsetProbe& first, const OffsetProbe& second, const char* from,
                          const char* last);

// The most bytes FindAnyOf looks for at once: each costs a compare per 16 positions.
inline constexpr size_t FindAnyOfMax = 3;

// The first byte at or after from, before end, that is one of bytes (at most
// FindAnyOfMax of them) or, when `high`, from 0x80 up; end when there is none.
const char* FindAnyOf(std::span<const uint8_t> bytes, bool high, const char* from, const char* end);

// Copies `from` up to its first NUL byte, or whole, into `to`, which has room for
// all of it; returns the number of bytes copied.
size_t CopyUntilNul(std::string_view from, char* to);

}  // namespace regexpr::detail
