// cli/dialect_notes.hpp: the compiler's notes on what people bring from other
// regular-expression dialects (PCRE, Python, JavaScript, POSIX), in words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/errors.hpp"
#include "regexpr/pattern.hpp"

namespace regexpr::cli {

// One line for each kind of construct the expression holds that means something else
// in the classic dialect than in the extended one (\b is the letter b there, \w has no
// digits, [[:digit:]] is a set of characters, ...), in the order first met, worded
// for the dialect the expression is read in; none for an expression without them.
std::vector<std::string> DialectWarnings(std::string_view expression, Dialect syntax);

// For the compile error `error`, when another dialect's construct causes it ((?:,
// (?<name>, look-around, lazy and possessive quantifiers), or for an empty
// expression, one line on what this syntax has instead. The extended dialect has
// these constructs; its notes are on what it refuses of PCRE2's: non-atomic
// look-around, and look-behind without one fixed length or too long; and on what
// UTF-8 mode refuses: a byte of no valid UTF-8 sequence (named with its offset and
// value, with the two ways to search bytes) and an unknown property after \p.
std::optional<std::string> DialectNote(std::string_view expression, const RegexError& error,
                                       Dialect syntax);

}  // namespace regexpr::cli
