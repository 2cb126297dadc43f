// cli/searcher.hpp: the compiled expression as the commands use it, line by line,
// with 0-based spans. Exports Found, ReplaceMode and Searcher.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine_setup.hpp"
#include "line_reader.hpp"
#include "regexpr/pattern.hpp"

namespace regexpr::cli {

// One match: the whole of it and every group of the expression, group 1 first;
// nothing for a group that took no part.
struct Found {
    Span Whole;
    std::vector<std::optional<Span>> Groups;
};

enum class ReplaceMode {
    References,  // $0 $& $1..$9 ${n} $$ are expanded
    Literal,     // inserted as it stands, as mirev-local does
};

class Searcher {
  public:
    // Compiles the expression with the settings; throws RegexError. Under Template
    // rules the engine sees a line as mirev-local's engine object does: up to its
    // first NUL byte. Otherwise the whole line is the subject.
    Searcher(const EngineSettings& settings, LineRules rules);

    // Every match in the line, left to right, into `found` (emptied first); throws
    // RegexError when a search passes a limit of the settings.
    void FindAll(std::string_view line, std::vector<Found>& found);

    // Whether the line has a match: one search, nothing kept. Throws as FindAll.
    bool Contains(std::string_view line);

    // Hands each match to `use` as it is found, left to right, so that no line's
    // matches are ever gathered; the Found is reused between calls. Throws as
    // FindAll, after the matches before the failing search were handed on.
    void ForEachMatch(std::string_view line, const std::function<void(const Found&)>& use);

    // Throws RegexError (code and position in `replacement`) for a reference to a
    // group the expression does not have, or a '$' that begins no reference.
    void CheckReplacement(std::string_view replacement, ReplaceMode mode) const;

    // The line with every match replaced, into `out`; the part of a template line
    // after its NUL is copied unchanged. Throws RegexError as FindAll does.
    void Replace(std::string_view line, std::string_view replacement, ReplaceMode mode,
                 std::string& out);

  private:
    std::string_view Subject(std::string_view line) const;
    // The leftmost match at or after `from` that -w accepts.
    std::optional<Match> Next(std::string_view subject, size_t from);

    Pattern Engine;
    bool WholeWords;
    int HiddenGroups;
    LineRules Rules;
    SearchCache Cache;
};

}  // namespace regexpr::cli
