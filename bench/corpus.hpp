// bench/corpus.hpp: where the measured text comes from.
// Exports CorpusPathFrom, LoadCorpus and MakeDeepSubject; the file reading stays in
// corpus.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bench {

// The environment variable that names the corpus when no --corpus= argument does.
inline constexpr std::string_view CorpusEnvironmentVariable = "REGEXPR_BENCH_CORPUS";

// The --corpus= value if given, else the environment variable, else fallback.
std::string CorpusPathFrom(std::string_view argument, std::string_view fallback);

// Reads the whole file; throws std::runtime_error when it is missing, empty or holds a
// NUL byte (this engine would see the subject only up to the NUL, the peers all of it).
std::string LoadCorpus(const std::string& path);

// repeats copies of "ab" followed by one "x".
std::string MakeDeepSubject(size_t repeats);

}  // namespace bench
