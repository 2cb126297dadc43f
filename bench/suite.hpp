// bench/suite.hpp: turns the pattern table and the registered engines into benchmarks.
// Exports SuiteReport, ListTranslations and PrepareSuite; the per-pattern verification
// and the benchmark bodies stay in suite.cpp.
#pragma once

#include <cstddef>
#include <ostream>
#include <string_view>

namespace bench {

struct SuiteReport {
    size_t Disagreements = 0;    // peers that found other matches than this engine
    size_t ReferenceErrors = 0;  // patterns this engine itself failed on
};

// Prints every pattern with its text in each engine's dialect.
void ListTranslations(std::ostream& out);

// Runs every engine over the subject for every pattern and checks it against this engine,
// printing the verdicts to log. When registerBenchmarks is set it then registers:
//   search/<pattern>/<engine>   global search over the corpus, for the pairs that agree
//   compile/<pattern>/<engine>  compilation into a fresh object
//   deep/<engine>               the deep-subject case, for the engines that survive it
//   input-copy/regexpr          copying the corpus into the engine: the floor under Exec
//   threads/<pattern>/pattern   one shared Pattern searched by 1 and 2 threads at once
//   utf8/<row>/<engine>         the UTF-8 rows on the generated UTF-8 corpus (Pattern
//                               against PCRE2 in UTF mode), for the pairs that agree
//   user/..., user-compile/...  the groups table on the log corpus (user_suite.hpp)
// Pairs that disagree are registered as errored benchmarks carrying the difference, so
// that the JSON output records them. corpus must outlive the benchmark run.
// logBytes is the size of the groups table's log corpus.
SuiteReport PrepareSuite(std::string_view corpus, std::ostream& log, bool registerBenchmarks,
                         size_t logBytes);

}  // namespace bench
