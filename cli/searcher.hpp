// cli/searcher.hpp: the compiled expression as the commands use it, line by line,
// with 0-based spans. Exports Span, Found and Searcher.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine_setup.hpp"
#include "line_reader.hpp"
#include "regexpr/regex.hpp"

namespace regexpr::cli {

// A byte range of a line, 0-based, End excluded.
struct Span {
    size_t Start = 0;
    size_t End = 0;
    size_t Length() const { return End - Start; }
};

// One match: the whole of it and every group of the expression, group 1 first;
// nothing for a group that took no part.
struct Found {
    Span Whole;
    std::vector<std::optional<Span>> Groups;
};

class Searcher {
  public:
    // Compiles the expression with the settings; throws RegexError. Under Template
    // rules the engine sees a line as mirev-local's does: up to its first NUL byte.
    Searcher(const EngineSettings& settings, LineRules rules);

    int GroupCount() const { return Groups; }

    // Every match in the line, left to right, into `found` (emptied first); throws
    // RegexError when a search passes a limit of the settings.
    void FindAll(std::string_view line, std::vector<Found>& found);

    // The line with every match replaced by `replacement`, inserted literally, into
    // `out`; throws RegexError as FindAll does.
    void Replace(std::string_view line, std::string_view replacement, std::string& out);

  private:
    Span SpanOf(int n) const;

    Regex Engine;
    int Groups = 0;
};

}  // namespace regexpr::cli
