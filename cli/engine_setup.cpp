// cli/engine_setup.cpp: implements PrepareRegex and GroupCount.
#include "engine_setup.hpp"

#include <algorithm>
#include <string_view>

#include "error_report.hpp"

namespace regexpr::cli {

bool PrepareRegex(Regex& regex, const EngineSettings& settings, std::ostream& err) {
    try {
        // Modifiers first, so that the expression is compiled once, with them.
        regex.SetModifier(ModifierI, settings.IgnoreCase);
        regex.SetModifier(ModifierR, !settings.NoCyrillicRanges);
        regex.SetModifier(ModifierS, !settings.NoDotMatchesLineFeed);
        if (settings.BacktrackLimit) regex.SetBacktrackLimit(*settings.BacktrackLimit);
        if (settings.StepLimit) regex.SetMatchStepLimit(*settings.StepLimit);
        regex.SetExpression(settings.Expression);
        // An empty expression leaves no program; the engine refuses it only at the
        // first search, so search once now to report it before any input is read.
        regex.Exec("");
    } catch (const RegexError& error) {
        err << RenderRegexError(settings.Expression, error);
        return false;
    }
    return true;
}

int32_t GroupCount(const Regex& regex) {
    // Every group has one "GROUPOPEN n" line in the listing.
    constexpr std::string_view Marker = "GROUPOPEN ";
    const std::string listing = regex.Dump();
    int32_t count = 0;
    for (size_t at = listing.find(Marker); at != std::string::npos;
         at = listing.find(Marker, at + 1)) {
        int32_t number = 0;
        for (size_t i = at + Marker.size();
             i < listing.size() && listing[i] >= '0' && listing[i] <= '9'; ++i) {
            number = number * 10 + (listing[i] - '0');
        }
        count = std::max(count, number);
    }
    return count;
}

}  // namespace regexpr::cli
