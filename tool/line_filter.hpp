// tool/line_filter.hpp: exports LineFilter, which tells from the engine's search
// hints that a line cannot hold a match, so that the line can skip the engine.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "regexpr/common.hpp"

namespace mirev {

// A line is passed over by a search only when the search would try no position in
// it: the search tries positions only where a first character stands, and only in a
// subject that holds the required literal. Anchored expressions are tried at the
// start of every line, so they pass every line to the engine.
class LineFilter {
  public:
    explicit LineFilter(const regexpr::SearchHints& hints);

    // False when a search of line makes no try, so the line comes out unchanged.
    // A NUL ends what the engine sees; a candidate after it only costs a search.
    bool MayMatch(std::string_view line) const;

    // Where in bytes (one line or many) the first candidate stands: the first
    // place a search might try, or where the required literal begins; npos when
    // there is none. A line of bytes that lies wholly before it cannot match.
    size_t FirstCandidate(std::string_view bytes) const;

  private:
    enum class Test { Everything, Literal, OneChar, TwoChars, Table };

    Test Kind = Test::Everything;
    std::string Literal;
    std::array<char, 2> Chars{};
    std::array<bool, 256> Candidates{};
};

}  // namespace mirev
