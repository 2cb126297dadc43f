// tool/line_filter.hpp: exports LineFilter, which tells from the engine's search
// hints that a line cannot hold a match, so that the line can skip the engine.
#pragma once

#include <array>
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

  private:
    enum class Test { Everything, Literal, OneChar, TwoChars, Table };

    Test Kind = Test::Everything;
    std::string Literal;
    std::array<char, 2> Chars{};
    std::array<bool, 256> Candidates{};
};

}  // namespace mirev
