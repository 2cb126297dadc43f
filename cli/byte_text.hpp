// cli/byte_text.hpp: shows byte strings to people, one line of input on one line.
// Exports DisplayBytes, AppendDisplayByte and AppendHexEscape.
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

}  // namespace regexpr::cli
