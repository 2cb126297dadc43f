// tool/rewrite.hpp: exports LineRewriter (the per-line step, RewriteLine) and
// RewriteTemplate (the rewriting loop over the template's lines).
#pragma once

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

    bool IsCompiled() const { return Engine.has_value(); }

  private:
    std::optional<regexpr::Regex> Engine;
    std::optional<LineFilter> Filter;  // set when Engine is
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
