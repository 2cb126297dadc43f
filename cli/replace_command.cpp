// cli/replace_command.cpp: implements RunReplace, which rewrites every line with
// each match replaced, as sed 's/EXPR/REPLACEMENT/g' would, with $ references.
#include <optional>
#include <string>

#include "buffered_output.hpp"
#include "commands.hpp"
#include "error_report.hpp"
#include "input_files.hpp"
#include "searcher.hpp"

namespace regexpr::cli {

namespace {

// mirev-local ends every line it writes with CR LF, whatever the template had.
constexpr std::string_view TemplateLineEnd = "\r\n";

}  // namespace

int RunReplace(const ReplaceOptions& options, std::ostream& out, std::ostream& err) {
    std::optional<Searcher> searcher;
    if (!CompileReporting(options.Engine, err,
                          [&] { searcher.emplace(options.Engine, options.Input.Rules); })) {
        return ExitError;
    }
    try {
        searcher->CheckReplacement(options.Replacement, options.Mode);
    } catch (const RegexError& error) {
        err << RenderReplacementError(options.Replacement, error);
        return ExitError;
    }
    const bool templateLines = options.Input.Rules == LineRules::Template;
    bool failed = false;
    std::string text;
    std::string replaced;
    BufferedOutput output(out);
    std::string& buffer = output.Text();
    const bool allRead = ForEachInput(
        options.Files, options.Input, err, [&](std::string_view name, LineReader& reader) {
            LineEnd end = LineEnd::None;
            for (int64_t number = 1; reader.Next(text, end); ++number) {
                try {
                    searcher->Replace(text, options.Replacement, options.Mode, replaced);
                    buffer += replaced;
                } catch (const RegexError& error) {
                    // The line goes out unchanged, so the output keeps every line.
                    output.Flush();
                    err << "regexpr: " << name << ':' << number << ": " << error.what() << '\n';
                    buffer += text;
                    failed = true;
                }
                buffer += templateLines ? TemplateLineEnd : LineEndBytes(end);
                output.LineDone();
            }
            // Open and read errors of the next input go to the other stream: keep the order.
            output.Flush();
            return true;
        });
    output.Flush();
    out.flush();
    return failed || !allRead ? ExitError : ExitMatched;
}

}  // namespace regexpr::cli
