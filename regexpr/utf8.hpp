// regexpr/utf8.hpp: reading and writing UTF-8 in the subject and the expression. A
// sequence is valid as RFC 3629 has it: shortest form, no surrogates, at most U+10FFFF.
// Everything is bounded by the end given; nothing reads past it.
#pragma once

#include <cstdint>
#include <string>

namespace regexpr::detail::utf8 {

// Bytes 0x80 to 0xBF: never the first byte of a sequence.
constexpr bool IsContinuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// The length of the valid sequence at p, or 0 when the bytes there are not one (or p is
// the end); the code point goes to `c`.
inline int Decode(const uint8_t* p, const uint8_t* end, char32_t& c) {
    if (p >= end) return 0;
    const uint8_t b0 = p[0];
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    const auto more = [&](int n) { return end - p > n && IsContinuation(p[n]); };
    if (b0 < 0xC2) return 0;
    if (b0 < 0xE0) {
        if (!more(1)) return 0;
        c = char32_t(b0 & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (b0 < 0xF0) {
        if (!more(1) || !more(2)) return 0;
        if (b0 == 0xE0 && p[1] < 0xA0) return 0;   // overlong
        if (b0 == 0xED && p[1] >= 0xA0) return 0;  // a surrogate
        c = char32_t(b0 & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        return 3;
    }
    if (b0 > 0xF4 || !more(1) || !more(2) || !more(3)) return 0;
    if (b0 == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
    c = char32_t(b0 & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 |
        (p[3] & 0x3F);
    return 4;
}

inline int Decode(const char* p, const char* end, char32_t& c) {
    return Decode(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(end), c);
}

// The length of the valid sequence that ends just before p, not reaching before
// `begin`, or 0; its code point goes to `c`.
inline int DecodeBefore(const uint8_t* p, const uint8_t* begin, char32_t& c) {
    for (int n = 1; n <= 4 && p - n >= begin; ++n) {
        const uint8_t b = p[-n];
        if (IsContinuation(b)) continue;
        return Decode(p - n, p, c) == n ? n : 0;
    }
    return 0;
}

inline int DecodeBefore(const char* p, const char* begin, char32_t& c) {
    return DecodeBefore(reinterpret_cast<const uint8_t*>(p),
                        reinterpret_cast<const uint8_t*>(begin), c);
}

// The bytes of c, a code point that is not a surrogate, appended to `out`.
inline void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the sequence c takes.
constexpr int EncodedLength(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

}  // namespace regexpr::detail::utf8
