// tests/differential/extended_series.hpp: what the random series of the extended
// dialect share, in bytes and in UTF-8: the tally that shows the generator still
// produces cases worth comparing, and the check that both engines refuse alike.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/differential/extended_generator.hpp"
#include "tests/differential/extended_peer.hpp"

namespace differential {

// After this many disagreements the rest would only repeat them.
inline constexpr int MaxReportedDisagreements = 10;

struct Tally {
    uint64_t Compared = 0;
    uint64_t Matched = 0;
    uint64_t RefusedByBoth = 0;
    uint64_t ComparedBehind = 0;  // compared walks of expressions with a look-behind
    int Disagreements = 0;
    bool Enough() { return ++Disagreements >= MaxReportedDisagreements; }
};

inline std::string Settings(const DialectOptions& options) {
    return std::string("options ") + (options.Caseless ? "i" : "-") +
           (options.Multiline ? "m" : "-") + (options.DotAll ? "s" : "-") +
           (options.FreeSpacing ? "x" : "-") + (options.Utf8 ? " utf" : "") +
           (options.UnicodeClasses ? " ucp" : "");
}

// Whether both engines refuse the expression or both compile it; a failure otherwise.
inline bool CompileOutcomesAgree(const ExtendedCase& generated, const std::string& where,
                                 const Pcre2Dialect& peer, const std::string& ourError,
                                 Tally& tally) {
    if (!peer.Error().empty() && ourError.empty()) {
        ADD_FAILURE() << where << "\n  PCRE2 refuses it (" << peer.Error() << "), ours compiles";
        return false;
    }
    if (peer.Error().empty() && !ourError.empty()) {
        ADD_FAILURE() << where << "\n  ours refuses it (" << ourError << "), PCRE2 compiles";
        return false;
    }
    if (!ourError.empty()) ++tally.RefusedByBoth;
    EXPECT_TRUE(!generated.Broken || !ourError.empty())
        << where << "\n  a construct put in to be refused was accepted by both";
    return true;
}

}  // namespace differential
