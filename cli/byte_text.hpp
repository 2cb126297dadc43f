// cli/byte_text.hpp: shows byte strings to people and to JSON readers.
// Exports DisplayBytes, AppendDisplayByte, AppendHexEscape and JsonString.
#pragma once

#include <string>
#include <string_view>

namespace regexpr::cli {

// Printable ASCII (blank to tilde) stays as it is; every other byte becomes \xHH
// with upper-case digits, so one line of input is always one line of output.
std::string DisplayBytes(std::string_view bytes);
void AppendDisplayByte(std::string& out, unsigned char byte);

// Appends \xHH, upper-case digits.
void AppendHexEscape(std::string& out, unsigned char byte);

// A JSON string literal, quotes included. The subject is bytes, not UTF-8, so each
// byte stands for the code point of the same number (U+0000 to U+00FF): printable
// ASCII is written as is, every other byte as an escape, and a reader gets the
// original bytes back by taking each code point as one byte.
std::string JsonString(std::string_view bytes);

}  // namespace regexpr::cli
