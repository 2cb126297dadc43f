// cli/match_command.cpp: implements RunMatch, the grep-like subcommand.
// Private: the terminal test, the per-file selection and the summary forms
// (-c, -l, -L, -q).
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "buffered_output.hpp"
#include "commands.hpp"
#include "input_files.hpp"
#include "match_output.hpp"
#include "searcher.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace regexpr::cli {

namespace {

bool StdoutIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

// Auto colours a terminal unless NO_COLOR is set to a non-empty value.
bool UseColour(ColourMode mode) {
    if (mode != ColourMode::Auto) return mode == ColourMode::Always;
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour != nullptr && *noColour != '\0') return false;
    return StdoutIsTerminal();
}

bool ShowNames(const MatchOptions& options) {
    if (options.Names != FileNames::Auto) return options.Names == FileNames::Always;
    return ShowsFileNames(options.Files, options.Input);
}

// Whether the lines themselves are printed, or only a summary per file or run.
bool PrintsLines(const MatchOptions& options) {
    return !options.Quiet && !options.FilesWithMatches && !options.FilesWithoutMatch &&
           !options.CountOnly;
}

class MatchRun {
  public:
    MatchRun(const MatchOptions& options, Searcher& searcher, std::ostream& out, std::ostream& err)
        : Options(options), Engine(searcher), Output(out), Err(err) {
        Style.Form = options.Output;
        Style.FileNames = ShowNames(options);
        Style.LineNumbers = options.LineNumbers;
        Style.Colour = options.Output != MatchOutput::Json && UseColour(options.Colour);
    }

    // Reads one input; false once the run can stop (-q has seen a selected line).
    bool ReadInput(std::string_view name, LineReader& reader);

    void Finish() { Output.Flush(); }

    bool AnySelected = false;
    bool SearchFailed = false;

  private:
    // Whether the line is selected; std::nullopt when its search failed.
    std::optional<bool> Select(std::string_view name, int64_t number, std::string_view text);

    const MatchOptions& Options;
    Searcher& Engine;
    BufferedOutput Output;
    std::ostream& Err;
    OutputStyle Style;
    std::vector<Found> Matches;
    std::string Text;
};

std::optional<bool> MatchRun::Select(std::string_view name, int64_t number, std::string_view text) {
    try {
        Engine.FindAll(text, Matches);
    } catch (const RegexError& error) {
        Output.Flush();
        Err << "regexpr: " << name << ':' << number << ": " << error.what() << '\n';
        SearchFailed = true;
        return std::nullopt;
    }
    return Matches.empty() == Options.Invert;
}

bool MatchRun::ReadInput(std::string_view name, LineReader& reader) {
    const bool printLines = PrintsLines(Options);
    // A file name alone, for -l and -L, needs only the first selected line.
    const bool stopAtFirst = Options.Quiet || Options.FilesWithMatches || Options.FilesWithoutMatch;
    int64_t number = 0;
    int64_t selected = 0;
    LineEnd end = LineEnd::None;
    while (reader.Next(Text, end)) {
        ++number;
        if (Select(name, number, Text) != true) continue;
        ++selected;
        AnySelected = true;
        if (stopAtFirst) break;
        if (!printLines) continue;
        if (Options.Invert) Matches.clear();
        AppendSelectedLine(Output.Text(), Style, {name, number, Text, end, &Matches});
        Output.LineDone();
    }
    if (Options.Quiet) return selected == 0;
    std::string& summary = Output.Text();
    if (Options.FilesWithMatches && selected > 0) summary.append(name).append("\n");
    if (Options.FilesWithoutMatch && selected == 0) summary.append(name).append("\n");
    if (Options.CountOnly && !Options.FilesWithMatches && !Options.FilesWithoutMatch) {
        if (Style.FileNames) summary.append(name).append(":");
        summary.append(std::to_string(selected)).append("\n");
    }
    // Open and read errors of the next input go to the other stream: keep the order.
    Output.Flush();
    return true;
}

}  // namespace

int RunMatch(const MatchOptions& options, std::ostream& out, std::ostream& err) {
    std::optional<Searcher> searcher;
    if (!CompileReporting(options.Engine, err,
                          [&] { searcher.emplace(options.Engine, options.Input.Rules); })) {
        return ExitError;
    }
    MatchRun run(options, *searcher, out, err);
    const bool allRead = ForEachInput(
        options.Files, options.Input, err,
        [&](std::string_view name, LineReader& reader) { return run.ReadInput(name, reader); });
    run.Finish();
    out.flush();
    // As with grep, -q that found a line succeeds whatever else went wrong.
    if (options.Quiet && run.AnySelected) return ExitMatched;
    if (run.SearchFailed || !allRead) return ExitError;
    return run.AnySelected ? ExitMatched : ExitNoMatch;
}

}  // namespace regexpr::cli
