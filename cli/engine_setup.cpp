// cli/engine_setup.cpp: implements PatternOptionsOf and CompileReporting.
#include "engine_setup.hpp"

#include "dialect_notes.hpp"
#include "error_report.hpp"

namespace regexpr::cli {

PatternOptions PatternOptionsOf(const EngineSettings& settings) {
    PatternOptions options;
    options.IgnoreCase = settings.IgnoreCase;
    options.CyrillicRanges = !settings.NoCyrillicRanges;
    options.DotMatchesNewline = !settings.NoDotMatchesLineFeed;
    if (settings.BacktrackLimit) options.BacktrackLimit = *settings.BacktrackLimit;
    if (settings.StepLimit) options.MatchStepLimit = *settings.StepLimit;
    return options;
}

bool CompileReporting(const EngineSettings& settings, std::ostream& err,
                      const std::function<void()>& compile) {
    try {
        // An empty expression compiles to a program that can begin nowhere, so it
        // would select nothing, silently; mirev-local's engine object refuses it at
        // its first search. Say so as that object does.
        if (settings.Expression.empty())
            throw RegexError::FromCode(CodeOf(ErrorCode::NoExpression));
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
