// cli/match_command.cpp: implements RunMatch, the grep-like subcommand: the
// per-file selection, the summary forms (-c, -l, -L, -q) and when output goes out.
#include <cstdio>
#include <cstdlib>
#include <deque>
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

// Printed between groups of lines with context that are not next to each other.
constexpr std::string_view GroupSeparator = "--";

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
        : Options(options),
          Engine(searcher),
          Output(out, options.LineBuffered || StdoutIsTerminal()),
          Err(err) {
        Style.Form = options.Output;
        Style.FileNames = ShowNames(options);
        Style.LineNumbers = options.LineNumbers;
        Style.Colour = options.Output != MatchOutput::Json && UseColour(options.Colour);
        Style.Inverted = options.Invert;
        if (Style.Colour) Style.Colours = GrepColoursFromEnvironment();
        Style.WriteLong = [this](std::string_view bytes) { WriteLong(bytes); };
    }

    // Reads one input; false once the run can stop (-q has seen a selected line).
    bool ReadInput(std::string_view name, LineReader& reader);

    void Finish() { Output.Flush(); }

    bool AnySelected = false;
    bool SearchFailed = false;

  private:
    // Whether the line is selected, printing it when it is; std::nullopt when its
    // search failed. `print` is false for the summary forms.
    std::optional<bool> Select(const SelectedLine& line, bool print);
    // Prints each match as it is found; whether there was one.
    bool PrintMatchByMatch(const SelectedLine& line);
    void ReportSearchFailure(const SelectedLine& line, const RegexError& error);
    // -A, -B, -C: a line around the selected ones, its group's start, and the
    // lines held until it is known whether they come before a selected one.
    void PrintContext(const SelectedLine& line);
    void BeginGroup(std::string_view name, int64_t first);
    void KeepForContext(const SelectedLine& line);
    // Writes a long run of the current line in pieces, handing back what is written.
    void WriteLong(std::string_view bytes);

    struct Held {
        int64_t Number;
        std::string Text;
        LineEnd End;
    };
    std::deque<Held> Before;
    int64_t AfterLeft = 0;
    int64_t LastPrinted = 0;  // the number of the last line printed from this file
    bool PrintedAny = false;

    const MatchOptions& Options;
    Searcher& Engine;
    BufferedOutput Output;
    std::ostream& Err;
    OutputStyle Style;
    std::vector<Found> Matches;
    std::vector<Found> ContextMatches;
    std::string_view Text;
    LineReader* Reader = nullptr;  // the input being read
};

void MatchRun::WriteLong(std::string_view bytes) {
    // Pieces of a size that keeps the pages written, and not yet handed back, few.
    constexpr size_t PieceSize = 1024 * 1024;
    for (size_t at = 0; at < bytes.size(); at += PieceSize) {
        const std::string_view piece = bytes.substr(at, PieceSize);
        Output.Write(piece);
        Reader->Release(piece.data() + piece.size());
    }
}

void MatchRun::ReportSearchFailure(const SelectedLine& line, const RegexError& error) {
    Output.Flush();
    Err << SearchFailureText(line.FileName, line.Number, error);
    SearchFailed = true;
}

bool MatchRun::PrintMatchByMatch(const SelectedLine& line) {
    bool found = false;
    Engine.ForEachMatch(line.Text, [&](const Found& match) {
        found = true;
        AppendFoundMatch(Output.Text(), Style, line, match);
        Output.LineDone();
        // The next search starts at the end of this match at the earliest.
        Reader->Release(line.Text.data() + match.Whole.End);
    });
    return found;
}

std::optional<bool> MatchRun::Select(const SelectedLine& line, bool print) {
    try {
        // The forms that show matches get them one at a time, or for the line alone
        // (details, highlights); the others need one search and keep nothing.
        if (print && !Options.Invert && PrintsMatchByMatch(Style.Form)) {
            return PrintMatchByMatch(line);
        }
        const bool showsMatches =
            print && !Options.Invert && (Style.Form == MatchOutput::Details || Style.Colour);
        bool found = false;
        if (showsMatches) {
            Engine.FindAll(line.Text, Matches);
            found = !Matches.empty();
        } else {
            Matches.clear();
            found = Engine.Contains(line.Text);
        }
        if (print && found != Options.Invert) {
            AppendSelectedLine(Output.Text(), Style, line);
            Output.LineDone();
        }
        return found != Options.Invert;
    } catch (const RegexError& error) {
        ReportSearchFailure(line, error);
        return std::nullopt;
    }
}

void MatchRun::PrintContext(const SelectedLine& line) {
    // Under -v the context lines are the ones that match, and grep colours their
    // matches (mc); otherwise a context line shows none, even one after -m.
    ContextMatches.clear();
    if (Options.Invert && Style.Colour) {
        try {
            Engine.FindAll(line.Text, ContextMatches);
        } catch (const RegexError& error) {
            ReportSearchFailure(line, error);
        }
    }
    SelectedLine context = line;
    context.Matches = &ContextMatches;
    context.Separator = '-';
    AppendSelectedLine(Output.Text(), Style, context);
    Output.LineDone();
    LastPrinted = line.Number;
}

void MatchRun::BeginGroup(std::string_view name, int64_t first) {
    // grep's "--" between groups of lines that are not next to each other.
    if (PrintedAny && (LastPrinted == 0 || first > LastPrinted + 1)) {
        AppendSeparator(Output.Text(), Style, GroupSeparator);
        Output.Text() += '\n';
        Output.LineDone();
    }
    for (const Held& held : Before) {
        PrintContext({name, held.Number, held.Text, held.End, nullptr});
    }
    Before.clear();
    PrintedAny = true;
}

void MatchRun::KeepForContext(const SelectedLine& line) {
    if (AfterLeft > 0) {
        --AfterLeft;
        PrintContext(line);
        return;
    }
    if (Options.Before == 0) return;
    if (static_cast<int64_t>(Before.size()) == Options.Before) Before.pop_front();
    Before.push_back({line.Number, std::string(line.Text), line.End});
}

bool MatchRun::ReadInput(std::string_view name, LineReader& reader) {
    const bool printLines = PrintsLines(Options);
    // Context goes with whole lines, as grep prints it.
    const bool context =
        printLines && Style.Form == MatchOutput::Lines && (Options.Before > 0 || Options.After > 0);
    // A file name alone, for -l and -L, needs only the first selected line.
    const bool stopAtFirst = Options.Quiet || Options.FilesWithMatches || Options.FilesWithoutMatch;
    int64_t number = 0;
    int64_t selected = 0;
    LineEnd end = LineEnd::None;
    LastPrinted = 0;
    AfterLeft = 0;
    Before.clear();
    Reader = &reader;
    // A binary file's lines are searched but not printed, as grep does: one line
    // says that it matched. JSON escapes every byte, so it prints them.
    const bool binary = printLines && Style.Form != MatchOutput::Json && !Options.Input.Binary &&
                        Options.Input.Rules == LineRules::Text && reader.FirstBlockHasNul();
    if (binary) {
        while (reader.Next(Text, end)) {
            ++number;
            if (Select({name, number, Text, end, &Matches}, false) != true) continue;
            AnySelected = true;
            Output.Text().append("regexpr: ").append(name).append(": binary file matches\n");
            Output.LineDone();
            break;
        }
        Output.Flush();
        return true;
    }
    while ((!Options.MaxCount || selected < *Options.MaxCount) && reader.Next(Text, end)) {
        ++number;
        const SelectedLine line{name, number, Text, end, &Matches};
        if (context) {
            // The group and its lines before must go out before the selected line,
            // so the line is searched first and printed after them.
            const std::optional<bool> chosen = Select(line, false);
            if (chosen != true) {
                if (chosen) KeepForContext(line);
                continue;
            }
            BeginGroup(name, number - static_cast<int64_t>(Before.size()));
            Select(line, true);
            LastPrinted = number;
            AfterLeft = Options.After;
        } else if (Select(line, printLines) != true) {
            continue;
        }
        ++selected;
        AnySelected = true;
        if (stopAtFirst) break;
    }
    // grep still prints the context after the last line -m lets through. Only then:
    // at the end of a terminal's input another read would wait for more.
    if (context && Options.MaxCount && selected >= *Options.MaxCount) {
        while (AfterLeft > 0 && reader.Next(Text, end)) {
            --AfterLeft;
            PrintContext({name, ++number, Text, end, nullptr});
        }
    }
    if (Options.Quiet) return selected == 0;
    std::string& summary = Output.Text();
    const bool json = Style.Form == MatchOutput::Json;
    const bool namesFile =
        (Options.FilesWithMatches && selected > 0) || (Options.FilesWithoutMatch && selected == 0);
    if (namesFile) {
        if (json) {
            AppendJsonSummary(summary, name, std::nullopt);
        } else {
            AppendFileName(summary, Style, name);
            summary += '\n';
        }
    }
    if (Options.CountOnly && !Options.FilesWithMatches && !Options.FilesWithoutMatch) {
        if (json) {
            AppendJsonSummary(summary, name, selected);
        } else {
            if (Style.FileNames) {
                AppendFileName(summary, Style, name);
                AppendSeparator(summary, Style, ":");
            }
            summary.append(std::to_string(selected)).append("\n");
        }
    }
    // Open and read errors of the next input go to the other stream: keep the order.
    Output.Flush();
    return true;
}

}  // namespace

int RunMatch(const MatchOptions& given, std::ostream& out, std::ostream& err) {
    MatchOptions options = given;
    if (!ResolveExpression(given.Given, options.Engine, options.Files, err)) return ExitError;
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
