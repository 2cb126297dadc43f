// regexpr/candidate_finder.cpp: CandidateFinder (common.hpp), the public face of a
// compiled pattern's search plan.
#include <utility>

#include "regexpr/common.hpp"
#include "regexpr/search_plan.hpp"

namespace regexpr {

CandidateFinder::CandidateFinder(std::shared_ptr<const detail::SearchPlan> plan)
    : Plan(std::move(plan)) {}

size_t CandidateFinder::FirstCandidate(std::string_view bytes) const {
    constexpr size_t None = std::string_view::npos;
    // An anchored search tries its start, even in an empty subject, and so does one
    // that can match the empty string everywhere.
    if (Plan == nullptr || Plan->Kind == detail::StartKind::Anchored || Plan->MatchesEmpty)
        return 0;
    // Any other tries no position at the end. (An empty view may carry a null pointer.)
    if (bytes.empty()) return None;
    const char* const begin = bytes.data();
    detail::SearchCursor cursor(*Plan, begin, begin + bytes.size());
    if (!cursor.Open()) return None;
    const char* found = cursor.Next(begin);
    if (found == nullptr) return None;
    // A stretch that lies wholly before the required literal's next occurrence holds
    // no occurrence at or after any of its candidates.
    const char* const required = cursor.RequiredAt();
    if (required != nullptr && required > found) found = required;
    return static_cast<size_t>(found - begin);
}

}  // namespace regexpr
