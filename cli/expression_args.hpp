// cli/expression_args.hpp: grep's ways of giving the expression (EXPR, -e, -f, -F,
// -x) turned into the one expression the engine compiles.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine_setup.hpp"

namespace regexpr::cli {

struct ExpressionArgs {
    std::string First;                      // the first positional argument, as parsed
    std::vector<std::string> Rest;          // the others
    std::vector<std::string> Positionals;   // EXPR then FILEs, or FILEs alone after -e/-f
    std::vector<std::string> Patterns;      // -e, in order
    std::vector<std::string> PatternFiles;  // -f: one expression per line
    bool Fixed = false;                     // -F: the expressions are plain text
    bool WholeLine = false;                 // -x: a match must take the whole line
};

// Sets settings.Expression (and HiddenGroups) and `files` from the arguments:
// several expressions become alternatives, -F escapes every special character and
// -x anchors the whole at both ends in a group of its own. A leading (*UCP), which
// holds only at the very start, is taken off an expression that would move from
// there, and turns on UnicodeClasses instead. Reports on `err` and
// gives false when there is no expression or a pattern file cannot be read.
bool ResolveExpression(const ExpressionArgs& args, EngineSettings& settings,
                       std::vector<std::string>& files, std::ostream& err);

// The text as an expression that matches exactly it. In UTF-8 mode (`utf8`) the
// bytes above 127 stand as they are, since \xHH there is the code point U+00HH and
// not the byte; a byte of no valid sequence then draws error 222 at its place.
std::string EscapeFixed(std::string_view text, bool utf8);

}  // namespace regexpr::cli
