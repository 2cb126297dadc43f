// tool/line_filter.hpp: LineFilter tells from the engine's own search plan that a line
// cannot hold a match, so that the line can skip the engine.
#pragma once

#include <cstddef>
#include <string_view>

#include "regexpr/common.hpp"

namespace mirev {

// A line is passed over only when a search of it would try no position: the engine's
// candidate finder walks the same plan the search walks.
class LineFilter {
  public:
    explicit LineFilter(const regexpr::SearchHints& hints);

    // False when a search of line makes no try, so the line comes out unchanged.
    // A NUL ends what the engine sees; a candidate after it only costs a search.
    bool MayMatch(std::string_view line) const;

    // Where in bytes (one line or many) the first candidate stands: a line of bytes
    // that lies wholly before it cannot match; npos when no line can.
    size_t FirstCandidate(std::string_view bytes) const;

  private:
    regexpr::CandidateFinder Candidates;
};

}  // namespace mirev
