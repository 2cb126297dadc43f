// cli/byte_text.cpp: implements DisplayBytes, AppendDisplayByte and JsonString.
// Private: the digit tables.
#include "byte_text.hpp"

namespace regexpr::cli {

namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";
constexpr std::string_view LowerHexDigits = "0123456789abcdef";

bool IsPrintableAscii(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

}  // namespace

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

std::string JsonString(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (IsPrintableAscii(byte)) {
                    out += c;
                } else {
                    out += "\\u00";
                    out += LowerHexDigits[byte >> 4];
                    out += LowerHexDigits[byte & 0x0F];
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace regexpr::cli
