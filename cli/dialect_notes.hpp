// cli/dialect_notes.hpp: recognises what people bring from other regular-expression
// dialects (PCRE, Python, JavaScript, POSIX) and says what it means here.
// Exports DialectWarnings and DialectNote; the expression walk stays private.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/errors.hpp"

namespace regexpr::cli {

// One line for each kind of construct the expression holds that compiles but means
// something else here (\b is the letter b, \w has no digits, [[:digit:]] is a set
// of characters, ...), in the order first met; none for an expression without them.
std::vector<std::string> DialectWarnings(std::string_view expression);

// For a compile error (code, position) or an empty expression that comes from
// another dialect's construct ((?:, (?<name>, look-around, lazy and possessive
// quantifiers), one line on what this syntax has instead.
std::optional<std::string> DialectNote(std::string_view expression, ErrorCode code,
                                       int32_t position);

}  // namespace regexpr::cli
