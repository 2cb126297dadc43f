// bench/verify.hpp: the check that every engine finds the same matches before any timing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine.hpp"

namespace bench {

enum class Verdict {
    Agrees,       // same count and the same (position, length) for every match
    Disagrees,    // found other matches: excluded from the ratios and reported
    Unsupported,  // the engine cannot express the pattern
    Rejected,     // the engine refused the translated pattern
    Failed,       // the search itself raised an error (a limit, a crash guard)
};

std::string_view VerdictName(Verdict verdict);

// Index of the first match where the lists differ, or nullopt when they are equal.
std::optional<size_t> FirstDifference(const std::vector<Span>& expected,
                                      const std::vector<Span>& actual);

// A readable account of how actual differs from expected, quoting the subject text.
std::string DescribeDifference(std::string_view subject, std::string_view expectedName,
                               const std::vector<Span>& expected, std::string_view actualName,
                               const std::vector<Span>& actual);

}  // namespace bench
