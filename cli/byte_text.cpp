// cli/byte_text.cpp: implements DisplayBytes, AppendDisplayByte and AppendHexEscape.
// Private: the digit table.
#include "byte_text.hpp"

namespace regexpr::cli {

namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";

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

}  // namespace regexpr::cli
