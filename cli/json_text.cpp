// cli/json_text.cpp: implements AppendJsonText and its escapes.
#include "json_text.hpp"

#include <cstdint>

#include "byte_text.hpp"

namespace regexpr::cli {

namespace {

constexpr std::string_view LowerHexDigits = "0123456789abcdef";

// U+FFFD REPLACEMENT CHARACTER, in UTF-8.
constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

void AppendEscapedAscii(std::string& out, char c) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    const auto byte = static_cast<uint8_t>(c);
    // Control characters must be escaped; DEL may stand as it is, but is invisible.
    if (byte < 0x20 || byte == 0x7F) {
        out += "\\u00";
        out += LowerHexDigits[byte >> 4];
        out += LowerHexDigits[byte & 0x0F];
        return;
    }
    out += c;
}

}  // namespace

// The key is written without escaping, so it must hold nothing that JSON would need escaped. With
// key "text", the bytes 'a' and 0xFF give a value of "a" and U+FFFD, followed by
// "text_bytes":"61ff".
void AppendJsonText(std::string& out, std::string_view key, std::string_view bytes) {
    out += '"';
    out += key;
    out += "\":\"";
    bool valid = true;
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = Utf8SequenceLength(bytes, at);
        if (length == 1) {
            AppendEscapedAscii(out, bytes[at]);
        } else if (length > 1) {
            out += bytes.substr(at, length);
        } else {
            out += ReplacementCharacter;
            valid = false;
        }
        // A length of 0 marks a byte that starts no valid sequence. Stepping over that one byte
        // keeps the loop moving and lets the next byte be tried as a new start.
        at += length == 0 ? 1 : length;
    }
    out += '"';
    if (valid) return;
    out += ",\"";
    out += key;
    out += "_bytes\":\"";
    for (const char c : bytes) {
        // char may be signed; without the cast a byte such as 0xFF would give a negative index
        // into the digits.
        const auto byte = static_cast<uint8_t>(c);
        out += LowerHexDigits[byte >> 4];
        out += LowerHexDigits[byte & 0x0F];
    }
    out += '"';
}

}  // namespace regexpr::cli
