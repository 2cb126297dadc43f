// bench/engine.hpp: the common face of every engine the suite measures.
// Exports Span, Searcher, EngineInfo and the registry; each engine lives in its own
// engine_*.cpp and registers itself there, so an engine whose library is missing is
// simply not compiled in.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "translate.hpp"

namespace bench {

// A whole match: byte offset from the start of the subject, and length.
struct Span {
    size_t Pos = 0;
    size_t Len = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// One compiled pattern of one engine. Every search is global: all matches from the
// start of the subject, each search resuming at the end of the previous match, one
// byte further after an empty match.
class Searcher {
  public:
    virtual ~Searcher() = default;
    virtual size_t CountMatches(std::string_view subject) = 0;
    virtual std::vector<Span> FindMatches(std::string_view subject) = 0;
};

struct EngineInfo {
    std::string Name;  // as it appears in benchmark names and the report
    int Rank = 0;      // column order in the report: ours first, then the peers
    Dialect Syntax = Dialect::Native;
    // Builds a searcher; throws Unsupported, or std::runtime_error when the engine
    // rejects the pattern.
    std::unique_ptr<Searcher> (*Make)(const PeerPattern& pattern) = nullptr;
    // Compiles the pattern into a fresh object and discards it: what the compile
    // benchmarks time, without the search-side allocations Make adds.
    void (*CompileOnly)(const PeerPattern& pattern) = nullptr;
    // False for an engine whose recursion grows with the match and crashes the
    // process on the deep subject.
    bool SurvivesDeepSubjects = true;
};

// Registration happens during static initialisation, from each engine_*.cpp.
bool RegisterEngine(EngineInfo info);

// The registered engines in rank order.
std::vector<EngineInfo> Engines();

// The engine every other one is checked against and measured against.
inline constexpr std::string_view ReferenceEngine = "regexpr";

}  // namespace bench
