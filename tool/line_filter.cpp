// tool/line_filter.cpp: implements line_filter.hpp.
#include "tool/line_filter.hpp"

namespace mirev {

LineFilter::LineFilter(const regexpr::SearchHints& hints) : Candidates(hints.Candidates) {}

bool LineFilter::MayMatch(std::string_view line) const {
    // Compared with npos and not with zero, since a candidate at offset 0 also means the line may
    // match.
    return FirstCandidate(line) != std::string_view::npos;
}

size_t LineFilter::FirstCandidate(std::string_view bytes) const {
    return Candidates.FirstCandidate(bytes);
}

}  // namespace mirev
