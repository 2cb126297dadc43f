// cli/engine_setup.hpp: turns command-line settings into a ready Regex.
// Exports EngineSettings, PrepareRegex and GroupCount.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "regexpr/regex.hpp"

namespace regexpr::cli {

// What the command line can change on the engine. The modifiers start from the
// engine's defaults (i off, r on, s on); the flags only move them away from it.
struct EngineSettings {
    bool IgnoreCase = false;            // -i: modifier i on
    bool NoCyrillicRanges = false;      // --no-r: modifier r off
    bool NoDotMatchesLineFeed = false;  // --no-s: modifier s off
    std::optional<int64_t> BacktrackLimit;
    std::optional<int64_t> StepLimit;
    std::string Expression;
};

// Applies the settings and compiles the expression. On an error, writes the report
// (see RenderRegexError) to `err` and returns false.
bool PrepareRegex(Regex& regex, const EngineSettings& settings, std::ostream& err);

// The number of capture groups in the compiled program, read from its listing.
int32_t GroupCount(const Regex& regex);

}  // namespace regexpr::cli
