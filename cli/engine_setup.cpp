// cli/engine_setup.cpp: implements PatternOptionsOf and CompileReporting.
#include "engine_setup.hpp"

#include "dialect_notes.hpp"
#include "error_report.hpp"

namespace regexpr::cli {

PatternOptions PatternOptionsOf(const EngineSettings& settings) {
    PatternOptions options;
    options.Syntax = SyntaxOf(settings);
    options.IgnoreCase = settings.IgnoreCase;
    if (settings.NoCyrillicRanges) options.CyrillicRanges = false;
    if (settings.NoDotMatchesLineFeed) options.DotMatchesNewline = false;
    // Left unset otherwise: UTF-8 mode is the engine's default of the dialect, on in
    // the extended one, and the classic one never has it.
    if (settings.NoUtf8) options.Utf8 = false;
    options.UnicodeClasses = settings.UnicodeClasses;
    if (settings.BacktrackLimit) options.BacktrackLimit = *settings.BacktrackLimit;
    if (settings.StepLimit) options.MatchStepLimit = *settings.StepLimit;
    return options;
}

std::string SearchFailureText(std::string_view name, int64_t number, const RegexError& error) {
    std::string out =
        "regexpr: " + std::string(name) + ':' + std::to_string(number) + ": " + error.what() + '\n';
    if (error.Code() == ErrorCode::BacktrackLimitExceeded) {
        out +=
            "  help: the search passed the bound on its backtracking stack; raise it with "
            "--backtrack-limit N\n";
    } else if (error.Code() == ErrorCode::StepLimitExceeded) {
        out += "  help: the search passed the bound on its steps; raise it with --step-limit N\n";
    }
    return out;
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
        err << RenderRegexError(settings.Expression, error, SyntaxOf(settings));
        return false;
    }
    if (settings.NoNotes) return true;
    // The engine gives the classes their Unicode meanings in UTF-8 mode only; without
    // it the flag would change nothing, silently.
    if (settings.UnicodeClasses && !StartsInUtf8(settings)) {
        err << "regexpr: warning: --ucp changes nothing "
            << (settings.Classic ? "in the classic dialect (-G)" : "with --no-utf8")
            << ", which reads bytes\n";
    }
    for (const std::string& warning : DialectWarnings(settings.Expression, SyntaxOf(settings))) {
        err << "regexpr: warning: " << warning << '\n';
    }
    return true;
}

}  // namespace regexpr::cli
