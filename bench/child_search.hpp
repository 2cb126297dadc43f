// bench/child_search.hpp: one search in a child process with a deadline, for the runaway
// table (POSIX: fork, pipe and poll). Exports Search, Outcome, Measure and Quoted.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace bench {

// A search as the child runs it: its outcome in words ("match", "no match", "error:
// ...", or for the large subjects "match" followed by the groups).
using Search = std::function<std::string(const std::string& subject)>;

struct Outcome {
    std::string Text;  // the search's words, or "timeout" or "crash (signal N)"
    double Seconds = 0;
};

// Runs search in a child process, which writes its time and outcome to a pipe; the
// child is killed after timeout seconds.
Outcome Measure(const Search& search, const std::string& subject, double timeout);

// text as a JSON string, quotes included.
std::string Quoted(std::string_view text);

}  // namespace bench
