// bench/catastrophic_groups.hpp: the runaway table's large subjects, where a loop over a
// group runs for millions of passes in one match: a JSON string value of megabytes and
// a loop of two-byte alternatives. Each engine reports the match with its groups, which
// catastrophic_report.py compares with RE2's. Exports RunGroupCases.
#pragma once

#include <string_view>

namespace bench {

// The deadline of one large search: RE2 reads the groups of a 256 MiB match with its
// NFA, which takes tens of seconds on a slow machine.
inline constexpr double DefaultGroupTimeoutSeconds = 120;

// Runs every large case whose name holds filter (all when it is empty), those of
// hundreds of megabytes only when huge is set, and prints one JSON line per case and
// engine to standard output.
void RunGroupCases(std::string_view filter, double timeout, bool huge);

}  // namespace bench
