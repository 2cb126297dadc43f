// bench/threads.hpp: throughput of one Pattern shared by several threads.
#pragma once

#include <string_view>

namespace bench {

// Registers threads/<pattern>/<n>: n threads (1 and 2) walk the whole corpus with the
// same Pattern object at once; the figure is the corpus bytes all of them searched
// per second of wall time. corpus must outlive the benchmark run.
void RegisterThreadBenchmarks(std::string_view corpus);

}  // namespace bench
