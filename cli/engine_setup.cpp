// cli/engine_setup.cpp: implements ConfigureRegex and CompileReporting.
#include "engine_setup.hpp"

#include "dialect_notes.hpp"
#include "error_report.hpp"

namespace regexpr::cli {

void ConfigureRegex(Regex& regex, const EngineSettings& settings) {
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
}

bool CompileReporting(const EngineSettings& settings, std::ostream& err,
                      const std::function<void()>& compile) {
    try {
        compile();
    } catch (const RegexError& error) {
        err << RenderRegexError(settings.Expression, error);
        return false;
    }
    for (const std::string& warning : DialectWarnings(settings.Expression)) {
        err << "regexpr: warning: " << warning << '\n';
    }
    return true;
}

}  // namespace regexpr::cli
