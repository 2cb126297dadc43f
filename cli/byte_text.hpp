// cli/byte_text.hpp: shows byte strings to people, one line of input on one line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace regexpr::cli {

// Printable ASCII (blank to tilde) stays as it is; every other byte becomes \xHH
// with upper-case digits, so one line of input is always one line of output.
std::string DisplayBytes(std::string_view bytes);
void AppendDisplayByte(std::string& out, unsigned char byte);

// Appends \xHH, upper-case digits.
void AppendHexEscape(std::string& out, unsigned char byte);

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when the
// byte there starts none: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t Utf8SequenceLength(std::string_view bytes, size_t at);

// As DisplayBytes, but with `keepUtf8` a valid UTF-8 sequence of two bytes or more
// stays as it is, for a terminal that shows it ("п", not "\xD0\xBF"); control
// bytes and bytes of no valid sequence are still \xHH.
std::string DisplayText(std::string_view bytes, bool keepUtf8);

// The columns `shown` (made by DisplayText) takes on a terminal, one for each
// character; characters drawn two columns wide are counted as one.
size_t DisplayColumns(std::string_view shown);

// Whether the locale variables (LC_ALL, LC_CTYPE, LANG: the first one set) name
// UTF-8 as the character set.
bool LocaleIsUtf8();

}  // namespace regexpr::cli
