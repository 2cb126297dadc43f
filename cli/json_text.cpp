// cli/json_text.cpp: implements AppendJsonText.
// Private: the UTF-8 check and the escapes.
#include "json_text.hpp"

#include <cstdint>

namespace regexpr::cli {

namespace {

constexpr std::string_view LowerHexDigits = "0123456789abcdef";

// U+FFFD REPLACEMENT CHARACTER, in UTF-8.
constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when the
// byte there starts none: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t Utf8SequenceLength(std::string_view bytes, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint8_t low = 0x80;   // the range of the second byte, which rules out the
    uint8_t high = 0xBF;  // overlong, surrogate and too-large forms
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() - at < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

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
        at += length == 0 ? 1 : length;
    }
    out += '"';
    if (valid) return;
    out += ",\"";
    out += key;
    out += "_bytes\":\"";
    for (const char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        out += LowerHexDigits[byte >> 4];
        out += LowerHexDigits[byte & 0x0F];
    }
    out += '"';
}

}  // namespace regexpr::cli
