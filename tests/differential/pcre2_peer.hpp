// tests/differential/pcre2_peer.hpp: PCRE2 as the peer engine of the differential test:
// an owned compiled pattern, and the global search in the shape our Exec/ExecNext
// sequence reports.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/pattern.hpp"
#include "regexpr/regex.hpp"

namespace differential {

// One match: 0-based [start, end) per capture slot, -1 for a slot that is unset.
struct MatchRecord {
    std::array<int, regexpr::NSUBEXP> Start{};
    std::array<int, regexpr::NSUBEXP> End{};
    bool operator==(const MatchRecord&) const = default;
};

// Our engine's step limit: far above what the generated patterns need on short
// subjects, so only exponential cases reach it, and they are then left out of the
// comparison. A Pattern must be compiled with it.
inline constexpr int64_t OurStepLimit = 5'000'000;

// The outcome of a global search: every match, or nothing when the engine gave up
// (a limit was reached), which makes the case incomparable.
using SearchResult = std::optional<std::vector<MatchRecord>>;

// "[0:1-3 1:2-3] [0:5-6]": each match's set slots as slot:start-end; "no match";
// "(gave up)".
std::string Describe(const SearchResult& result);

class Pcre2Pattern {
  public:
    // Compiles `pattern` (PCRE2 syntax, 8-bit, no UTF); caseless sets
    // PCRE2_CASELESS. Error() is non-empty when it does not compile.
    Pcre2Pattern(std::string_view pattern, bool caseless);
    ~Pcre2Pattern();
    Pcre2Pattern(const Pcre2Pattern&) = delete;
    Pcre2Pattern& operator=(const Pcre2Pattern&) = delete;

    const std::string& Error() const { return CompileError; }

    // Whether the pattern matches the empty subject.
    bool MatchesEmpty() const;

    // Every match from left to right, each search starting where the previous
    // match ended; only meaningful for patterns that cannot match the empty text.
    SearchResult FindAll(std::string_view subject) const;

  private:
    struct Handles;
    std::unique_ptr<Handles> Pcre;
    std::string CompileError;
};

// The same sequence from our engine: Exec, then ExecNext until it fails.
SearchResult FindAll(regexpr::Regex& regex, std::string_view subject);
// The same sequence from a Pattern's FindAll; its options must set OurStepLimit.
SearchResult FindAll(const regexpr::Pattern& pattern, std::string_view subject);

}  // namespace differential
