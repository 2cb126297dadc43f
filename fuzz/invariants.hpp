// fuzz/invariants.hpp: the properties every fuzz target checks after each call into
// the engine; how a program is walked stays in invariants.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "regexpr/pattern.hpp"
#include "regexpr/regex.hpp"

namespace regexpr::fuzz {

// Stops the process with a message when an invariant does not hold. A fuzz target
// must crash to report a finding, so this aborts instead of throwing. The location
// comes from the compiler built-ins: clang 14 has no std::source_location.
void Require(bool holds, std::string_view what, const char* file = __builtin_FILE(),
             int line = __builtin_LINE());

// A compilation error that may legitimately leave SetExpression or SetModifier:
// a code of the table between 101 and 127, a message made of the code's text and
// " (pos N)", and a position inside the expression (0 to its length up to the
// first NUL).
void CheckCompileError(const Regex& regex, const RegexError& error, std::string_view expression);

// A search error that may legitimately leave Exec, ExecNext or ReplaceAll: only
// the two limits (1014 backtracking stack, 1016 match steps), without a position.
void CheckSearchError(const Regex& regex, const RegexError& error);

// The compiled program's layout: the magic byte, nodes that tile the buffer
// exactly, every link landing on a node start, simple-repeat operands of the
// allowed kinds, and the operand rules of the format as `dialect` writes them.
void CheckProgramLayout(std::string_view program, Dialect dialect = Dialect::Classic);

// After a successful search over `subject` (seen up to its first NUL): slot 0 lies
// inside the subject, and every capture that is set lies inside slot 0. Returns
// the 1-based position and the length of the match.
struct MatchSpan {
    int32_t Position = 0;
    int32_t Length = 0;
};
MatchSpan CheckCaptures(const Regex& regex, std::string_view subject);

// The promise of the search plan's first candidate over `subject` (seen up to its
// first NUL), on which a line filter relies to pass text through unsearched:
// `pattern` (compiled like the program `finder` came from) searching the bytes
// before it finds nothing and raises no error, and the leftmost match, when the
// search found one, does not lie wholly before it (it starts at or after it, or
// reaches past it when it contains the required literal that sets the candidate).
void CheckFirstCandidate(const CandidateFinder& finder, const Pattern& pattern,
                         std::string_view subject, std::optional<MatchSpan> leftmost);

// The engine a search runs changes no result: the walk over every match of `expression`
// compiled with `options` (either dialect) in `subject`, every group included, is the
// same under the backtracker alone as under the automata (Auto, Automata, and Auto with
// a DFA cache too small for its states), or ends with the same error. Nothing is
// compared when the backtracker alone ends with a limit.
void CheckEnginesAgree(std::string_view expression, PatternOptions options,
                       std::string_view subject);

// The subject's length as the engine sees it: up to its first NUL byte.
size_t VisibleLength(std::string_view subject);

}  // namespace regexpr::fuzz
