// bench/threads.cpp: implements threads.hpp.
#include "threads.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "patterns.hpp"
#include "regexpr/pattern.hpp"

namespace bench {

// Walks the pattern table and registers one benchmark per entry, each timed with one thread and
// then with two. The registered lambdas run after this function has returned, so each owns its
// compiled pattern through a shared_ptr, while corpus is captured only as a view.
void RegisterThreadBenchmarks(std::string_view corpus) {
    for (const Pattern& entry : SearchPatterns) {
        // Shared by every thread of every run of this benchmark.
        auto shared = std::make_shared<const regexpr::Pattern>(
            std::string(entry.Expression),
            regexpr::PatternOptions{.Syntax = regexpr::Dialect::Classic,
                                    .IgnoreCase = entry.Caseless});
        const std::string name = "threads/" + std::string(entry.Name) + "/pattern";
        benchmark::RegisterBenchmark(
            name.c_str(),
            [shared, corpus](benchmark::State& state) {
                // Declared inside the body, which each thread runs for itself, so threads share
                // the const pattern but not this cache.
                regexpr::SearchCache cache;
                size_t matches = 0;
                for (auto _ : state) {
                    for (auto match = shared->Search(corpus, 0, cache); match;
                         match = shared->Search(corpus, match->NextSearchStart(), cache)) {
                        ++matches;
                    }
                }
                // Keeps the count observable, so the optimizer cannot drop the searches behind it.
                benchmark::DoNotOptimize(matches);
                state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                        static_cast<int64_t>(corpus.size()));
            })
            ->Threads(1)
            ->Threads(2)
            ->UseRealTime();
    }
}

}  // namespace bench
