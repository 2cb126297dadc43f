// cli/error_report.hpp: renders an engine error for a person.
#pragma once

#include <string>
#include <string_view>

#include "regexpr/errors.hpp"
#include "regexpr/pattern.hpp"

namespace regexpr::cli {

// "regexpr: " and the engine's message on one line. A compilation error (code
// below 1000) adds two lines: the expression, shown with DisplayText (UTF-8 kept
// when the locale's character set is UTF-8) and indented by two blanks, and a caret
// under the character at ErrorPos, aligned with its shown form (under the
// backslash of \xHH; one past the text for an error at its end), or, for an
// unclosed group, under the '(' that opens it (see UnclosedGroupOpening). Under them, "help: " and
// one line of plain words for the codes people meet, and "note: " where the expression holds
// another dialect's construct that explains the error, or is not UTF-8 in UTF-8 mode
// (see DialectNote).
std::string RenderRegexError(std::string_view expression, const RegexError& error, Dialect syntax);

// The same for an error in the references of a replacement text: the message, the
// replacement with a caret under the position, and a line of help.
std::string RenderReplacementError(std::string_view replacement, const RegexError& error);

}  // namespace regexpr::cli
