// cli/engine_setup.hpp: turns command-line settings into a compiled expression and
// reports what went wrong, or what may surprise, on the way.
// Exports EngineSettings, PatternOptionsOf and CompileReporting.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "regexpr/pattern.hpp"

namespace regexpr::cli {

// What the command line can change on the engine. The modifiers start from the
// dialect's defaults (classic: i off, r on, s on, bytes; extended: i, r and s off,
// UTF-8 on); the flags only move them away from it.
struct EngineSettings {
    bool Classic = false;               // -G, --classic: the classic dialect, mirev-local's
    bool IgnoreCase = false;            // -i: modifier i on
    bool NoCyrillicRanges = false;      // --no-r: modifier r off
    bool NoDotMatchesLineFeed = false;  // --no-s: modifier s off
    bool NoUtf8 = false;                // --no-utf8: bytes, as (?-u)
    bool UnicodeClasses = false;        // --ucp: \d \s \w \b in their Unicode meanings
    std::optional<int64_t> BacktrackLimit;
    std::optional<int64_t> StepLimit;
    std::string Expression;
    bool WholeWords = false;  // -w: a match must not touch a letter, digit or '_'
    // Groups the command line added around the user's expression (-x adds one),
    // left out of what is shown.
    int HiddenGroups = 0;
    // --no-notes: no warning on constructs that compile but mean something else
    // here, or on sed's habits, for someone who knows them.
    bool NoNotes = false;
};

// The options a Pattern is compiled and searched with.
PatternOptions PatternOptionsOf(const EngineSettings& settings);
inline Dialect SyntaxOf(const EngineSettings& settings) {
    return settings.Classic ? Dialect::Classic : Dialect::Extended;
}
// Whether the expression starts out in UTF-8 mode; an inline (?-u) may still leave it.
inline bool StartsInUtf8(const EngineSettings& settings) {
    return !settings.Classic && !settings.NoUtf8;
}

// Runs `compile`. A RegexError it throws is written to `err` as a report (see
// RenderRegexError) and gives false, and so does an empty expression, reported as
// error 1003 as the engine object reports it; on success, the warnings for
// constructs that mean something else here than in other dialects go to `err`,
// unless NoNotes.
// The report of a search that failed on line `number` of `name`: the engine's
// message and, for a limit, a line of help that names the flag that raises it.
std::string SearchFailureText(std::string_view name, int64_t number, const RegexError& error);

bool CompileReporting(const EngineSettings& settings, std::ostream& err,
                      const std::function<void()>& compile);

}  // namespace regexpr::cli
