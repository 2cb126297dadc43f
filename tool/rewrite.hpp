// tool/rewrite.hpp: exports LineRewriter (the per-line step, RewriteLine) and
// RewriteTemplate (the rewriting loop over the template's lines).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "regexpr/regex.hpp"
#include "tool/line_filter.hpp"

namespace mirev {

// Replaces every match of one expression by one fixed text, line after line.
// The expression is compiled once and the engine object reused: every
// ReplaceAll starts with a fresh search, so each line comes out exactly as it
// would from a new object.
class LineRewriter {
  public:
    LineRewriter(std::string_view expression, std::string_view replacement);

    // The line with every match replaced. The line unchanged when the
    // expression did not compile, or when the search fails part-way (in
    // practice the backtracking limit): half a rewritten line is never given.
    // A line in which the search would try no position does not reach the
    // engine. The result is valid until the next call and while line lives.
    std::string_view RewriteLine(std::string_view line);

    // Where in bytes (any number of lines) the first place stands that could
    // change a line holding it; npos when no line of them can change.
    size_t FirstCandidate(std::string_view bytes) const;

    // True when the expression matches one fixed text with no CR or LF in it:
    // RewriteLines then takes whole stretches of lines at once.
    bool RewritesStretches() const { return Literal.has_value(); }

    // Hands to `write`, in pieces, the lines (see LineReader::ReadWholeLines: each
    // ends in CR LF, none holds a NUL) as RewriteLine would give them, each followed by
    // CR LF. Only when RewritesStretches: a match of such a text never touches the
    // end of a line, so a search over the stretch finds the same matches as a search
    // of each line.
    using WriteBytes = std::function<void(std::string_view bytes)>;
    void RewriteLines(std::string_view lines, const WriteBytes& write) const;

    bool IsCompiled() const { return Engine.has_value(); }

  private:
    std::optional<regexpr::Regex> Engine;
    std::optional<std::string> Literal;  // what the expression matches, when fixed
    std::optional<LineFilter> Filter;    // set when Engine is
    std::string Replacement;
    std::string Result;
};

// Copies the template to the output line by line through RewriteLine, with
// replacement as the text put in place of every match. The output is begun
// only once the template is open, and takes the old output's place only once
// every line is written: after a failure the old output is left as it was.
// Failures are thrown (platform::IoError); the caller decides to be silent.
void RewriteTemplate(const std::string& templatePath, const std::string& outputPath,
                     std::string_view expression, std::string_view replacement);

}  // namespace mirev
