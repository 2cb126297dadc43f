// regexpr/escape.cpp: Escape, which quotes a text as an expression that matches it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "regexpr/pattern.hpp"

namespace regexpr {

namespace {

// How a byte is written: as it stands, after a backslash, or as \xhh.
enum class Quoting : uint8_t { Plain, Backslash, Hex };

// Letters, digits and '_' mean themselves in both dialects, and so do the bytes from
// 0x80 on. A backslash before any other printable byte makes it literal in both.
// Control characters and white space take the hexadecimal form: it can write NUL,
// which an expression cannot hold as such, and no rule of free spacing drops it.
constexpr Quoting QuotingOf(uint8_t c) {
    const bool word =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (word || c >= 0x80) return Quoting::Plain;
    if (c <= ' ' || c == 0x7F) return Quoting::Hex;
    return Quoting::Backslash;
}

constexpr std::array<Quoting, 256> QuotingTable = [] {
    std::array<Quoting, 256> table{};
    for (size_t c = 0; c < table.size(); ++c) table[c] = QuotingOf(static_cast<uint8_t>(c));
    return table;
}();

constexpr std::string_view HexDigits = "0123456789abcdef";

}  // namespace

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        switch (QuotingTable[byte]) {
            case Quoting::Plain:
                out.push_back(c);
                break;
            case Quoting::Backslash:
                out.push_back('\\');
                out.push_back(c);
                break;
            case Quoting::Hex:
                out.append("\\x");
                out.push_back(HexDigits[byte >> 4]);
                out.push_back(HexDigits[byte & 0xF]);
                break;
        }
    }
    return out;
}

}  // namespace regexpr
