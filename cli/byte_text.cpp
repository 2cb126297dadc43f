// cli/byte_text.cpp: shows byte strings to people: escapes, UTF-8 and the locale.
#include "byte_text.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace regexpr::cli {

namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";

bool IsPrintableAscii(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

}  // namespace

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

void AppendDisplayByte(std::string& out, unsigned char byte) {
    if (IsPrintableAscii(byte)) {
        out += static_cast<char>(byte);
        return;
    }
    AppendHexEscape(out, byte);
}

void AppendHexEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += HexDigits[byte >> 4];
    out += HexDigits[byte & 0x0F];
}

std::string DisplayBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) AppendDisplayByte(out, static_cast<unsigned char>(c));
    return out;
}

std::string DisplayText(std::string_view bytes, bool keepUtf8) {
    if (!keepUtf8) return DisplayBytes(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = Utf8SequenceLength(bytes, at);
        if (length > 1) {
            out += bytes.substr(at, length);
            at += length;
        } else {
            AppendDisplayByte(out, static_cast<unsigned char>(bytes[at++]));
        }
    }
    return out;
}

size_t DisplayColumns(std::string_view shown) {
    // Every byte but a UTF-8 continuation byte begins a character.
    return static_cast<size_t>(std::count_if(shown.begin(), shown.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

bool LocaleIsUtf8() {
    // The first of these that is set and not empty names the locale of characters,
    // as setlocale reads them; the workbench does not call setlocale, so the
    // engine's byte rules stay those of the C locale.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string lower(value);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
    }
    return false;
}

}  // namespace regexpr::cli
