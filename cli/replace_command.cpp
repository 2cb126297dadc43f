// cli/replace_command.cpp: implements RunReplace, which rewrites lines as
// mirev-local does, with a replacement of the user's choice.
#include <string>

#include "commands.hpp"
#include "input_files.hpp"

namespace regexpr::cli {

namespace {

// mirev-local ends every line it writes with CR LF, whatever the input had.
constexpr std::string_view LineEnd = "\r\n";

}  // namespace

int RunReplace(const ReplaceOptions& options, std::ostream& out, std::ostream& err) {
    Regex regex;
    if (!PrepareRegex(regex, options.Engine, err)) return ExitError;
    bool failed = false;
    const bool allRead = ForEachLine(
        options.Files, err, [&](std::string_view name, int64_t number, const std::string& line) {
            try {
                out << regex.ReplaceAll(line, options.Replacement) << LineEnd;
            } catch (const RegexError& error) {
                // The line goes out unchanged, so the output keeps every line.
                err << "regexpr: " << name << ':' << number << ": " << error.what() << '\n';
                out << line << LineEnd;
                failed = true;
            }
        });
    out.flush();
    return failed || !allRead ? ExitError : ExitMatched;
}

}  // namespace regexpr::cli
