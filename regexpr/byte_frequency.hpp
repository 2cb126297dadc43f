// regexpr/byte_frequency.hpp: how often each byte stands in typical subjects, which the
// search plan weighs its choices with: a scan for a rare byte stops seldom.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "regexpr/program.hpp"

namespace regexpr::detail {

// The occurrences of each byte per 65,536 bytes of subject. Measured as the mean of three
// equal shares: 4 MiB of the bench's text corpus (licences and manual pages), 1.8 MB of
// C++ (this engine, its tests and benchmarks), and 8 MB of log lines in the bench's log
// format (ISO date-times, UUIDs, IPv4 addresses, key=value fields, quoted text). Two
// figures were set by hand where those sources are unlike most subjects: the tab, which
// none of them holds but tab-separated logs and much code do (given the line feed's
// figure), and the bytes from 0x80 on, nearly absent there but the whole of non-Latin
// UTF-8 text (given a middling 16 each, so that none looks rare). Every byte weighs at
// least 1, so that no set looks free. Only the order of magnitude matters: a plan is
// chosen only where its set is several times rarer than another's.
inline constexpr std::array<uint16_t, 128> AsciiFrequency = {
    // NUL to SI: the tab and the line feed.
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1107,
    1107,
    1,
    1,
    1,
    1,
    1,
    // DLE to US.
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    // space ! " # $ % & ' ( ) * + , - . /
    12373,
    13,
    525,
    18,
    17,
    7,
    38,
    54,
    290,
    290,
    33,
    49,
    952,
    1191,
    853,
    315,
    // 0 to 9, : ; < = > ?
    1859,
    1302,
    1177,
    674,
    780,
    602,
    539,
    532,
    537,
    516,
    497,
    188,
    84,
    914,
    65,
    17,
    // @ A to O
    4,
    364,
    181,
    291,
    264,
    573,
    247,
    132,
    41,
    202,
    7,
    30,
    170,
    92,
    190,
    235,
    // P to Z, [ \ ] ^ _
    222,
    17,
    270,
    258,
    461,
    134,
    23,
    65,
    30,
    30,
    114,
    67,
    79,
    65,
    4,
    329,
    // ` a to o
    12,
    2414,
    668,
    1700,
    1150,
    3788,
    777,
    602,
    798,
    2106,
    44,
    147,
    1311,
    843,
    2069,
    1949,
    // p to z, { | } ~ DEL
    813,
    140,
    1944,
    2343,
    2974,
    967,
    245,
    231,
    729,
    413,
    47,
    336,
    24,
    336,
    1,
    1,
};

// The figure of every byte from 0x80 on (see AsciiFrequency).
inline constexpr uint16_t HighByteFrequency = 16;

constexpr uint32_t ByteFrequency(uint8_t c) {
    return c < AsciiFrequency.size() ? AsciiFrequency[c] : HighByteFrequency;
}

// The occurrences per 65,536 bytes of any member of `set`, and how many members it has.
// Without initializers, so that a table of them is not zeroed before it is filled.
struct SetWeight {
    uint32_t Frequency;
    uint32_t Members;
};

// The bytes of a CharSet that map the ASCII characters.
inline constexpr size_t AsciiMapBytes = AsciiFrequency.size() / 8;

// AsciiMapFrequency[i][bits]: the frequency of the characters byte i of a set's map holds
// when it is `bits`, so that a set is weighed a byte of its map at a time.
inline constexpr auto AsciiMapFrequency = [] {
    std::array<std::array<uint32_t, 256>, AsciiMapBytes> table{};
    for (size_t byte = 0; byte < AsciiMapBytes; ++byte) {
        for (unsigned bits = 0; bits < 256; ++bits) {
            for (unsigned bit = 0; bit < 8; ++bit) {
                if ((bits >> bit) & 1) table[byte][bits] += AsciiFrequency[byte * 8 + bit];
            }
        }
    }
    return table;
}();

// The members of one byte of a map.
inline constexpr auto MapByteMembers = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned bits = 0; bits < 256; ++bits)
        table[bits] = static_cast<uint8_t>(std::popcount(bits));
    return table;
}();

// The eight bytes of a map from `at` as one word, byte i at bits 8i to 8i + 7 on the
// little-endian targets this builds for.
inline uint64_t MapWord(const program::CharSet& set, size_t at) {
    uint64_t word;
    std::memcpy(&word, set.data() + at, sizeof word);
    return word;
}

inline SetWeight WeighSet(const program::CharSet& set) {
    SetWeight weight{};
    // Most sets leave whole words of the map empty: those are passed at once.
    for (size_t at = 0; at < set.size(); at += 8) {
        if (MapWord(set, at) == 0) continue;
        for (size_t byte = at; byte < at + 8; ++byte) {
            const uint8_t bits = set[byte];
            weight.Members += MapByteMembers[bits];
            // Every byte from 0x80 on weighs the same.
            weight.Frequency += byte < AsciiMapBytes ? AsciiMapFrequency[byte][bits]
                                                     : MapByteMembers[bits] * HighByteFrequency;
        }
    }
    return weight;
}

}  // namespace regexpr::detail
