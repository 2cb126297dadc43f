// bench/user_suite.hpp: the groups table, Pattern run as a new user runs it.
// Exports PrepareUserSuite; the rows, the checks with groups and the benchmark bodies
// stay in user_suite.cpp.
#pragma once

#include <cstddef>
#include <ostream>
#include <string_view>

#include "suite.hpp"

namespace bench {

// Builds logBytes of log corpus from text (log_corpus.hpp), then for every row (each of
// SearchPatterns, translated to PCRE2's and RE2's syntax with its groups kept, then the
// UserPatterns) runs every group engine over it and checks each match and each group
// against Pattern's, printing the verdicts to log and counting problems into report.
// When registerBenchmarks is set it registers, for the pairs that agree:
//   user/<row>/<engine>          every match with every group read
//   user-compile/<row>/<engine>  compilation into a fresh object (pcre2: pcre2_compile
//                                alone; pcre2-jit: with pcre2_jit_compile)
// and errored benchmarks for the pairs that disagree. text must outlive the run.
void PrepareUserSuite(std::string_view text, size_t logBytes, std::ostream& log,
                      bool registerBenchmarks, SuiteReport& report);

}  // namespace bench
