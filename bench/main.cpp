// bench/main.cpp: the regexpr_bench entry point; exports nothing.
// Takes its own options out of the command line before Google Benchmark reads the rest:
//   --corpus=PATH   the text to search (else $REGEXPR_BENCH_CORPUS, else the built-in path)
//   --list          print every pattern as each engine receives it, and stop
//   --verify-only   check that the engines agree, and stop (exit 1 on a disagreement)
//   --log-corpus-bytes=N  the size of the groups table's log corpus (default 16 MiB;
//                   a quick run takes less, the 1000-word rows take seconds a pass)
// Verification output goes to standard error so that standard output can carry JSON.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.hpp"
#include "patterns.hpp"
#include "suite.hpp"

namespace {

// The corpus scripts/make-corpus writes in the source tree; CMake passes its path.
constexpr std::string_view DefaultCorpusPath = REGEXPR_BENCH_DEFAULT_CORPUS;

struct Options {
    std::string Corpus;
    bool List = false;
    bool VerifyOnly = false;
    size_t LogCorpusBytes = bench::LogCorpusBytes;
};

// Removes the options this program knows from argv, leaving Google Benchmark's.
Options TakeOwnOptions(int& argc, char** argv) {
    constexpr std::string_view corpusFlag = "--corpus=";
    constexpr std::string_view logFlag = "--log-corpus-bytes=";
    Options options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with(corpusFlag)) {
            options.Corpus = arg.substr(corpusFlag.size());
        } else if (arg.starts_with(logFlag)) {
            options.LogCorpusBytes = std::strtoull(argv[i] + logFlag.size(), nullptr, 10);
        } else if (arg == "--list") {
            options.List = true;
        } else if (arg == "--verify-only") {
            options.VerifyOnly = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = TakeOwnOptions(argc, argv);
    if (options.List) {
        bench::ListTranslations(std::cout);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const std::string path = bench::CorpusPathFrom(options.Corpus, DefaultCorpusPath);
    std::string corpus;
    try {
        corpus = bench::LoadCorpus(path);
    } catch (const std::exception& e) {
        std::cerr << "regexpr_bench: " << e.what() << '\n';
        return 1;
    }
    benchmark::AddCustomContext("corpus", path);

    const bench::SuiteReport report =
        bench::PrepareSuite(corpus, std::cerr, !options.VerifyOnly, options.LogCorpusBytes);
    if (report.Disagreements > 0 || report.ReferenceErrors > 0) {
        std::cerr << "!!! " << report.Disagreements << " disagreement(s), "
                  << report.ReferenceErrors
                  << " pattern(s) failed in regexpr: those pairs are left out of the ratios\n\n";
    }
    if (options.VerifyOnly) return report.Disagreements + report.ReferenceErrors > 0 ? 1 : 0;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
