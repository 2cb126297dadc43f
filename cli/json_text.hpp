// cli/json_text.hpp: writes byte strings into JSON so that text reads as text and
// nothing is lost.
#pragma once

#include <string>
#include <string_view>

namespace regexpr::cli {

// Appends "key":"value" for the bytes. Valid UTF-8 goes into the value as it is
// (quote, backslash and control characters escaped), so "é" stays "é". Bytes that
// are no part of valid UTF-8 show as U+FFFD in the value, and a second field
// "key_bytes" then holds every byte of the original in lower-case hexadecimal,
// two digits a byte, for a reader that needs them exactly.
void AppendJsonText(std::string& out, std::string_view key, std::string_view bytes);

}  // namespace regexpr::cli
