// cli/match_command.cpp: implements RunMatch, the grep-like subcommand.
// Private: the terminal test, the match collection and the two output forms.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "byte_text.hpp"
#include "commands.hpp"
#include "input_files.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace regexpr::cli {

namespace {

// Bold red around matched text, as grep shows it; then back to normal.
constexpr std::string_view HighlightOn = "\x1b[1;31m";
constexpr std::string_view HighlightOff = "\x1b[0m";

// Where and how long, 1-based as the engine reports it; Position -1 when unset.
struct Span {
    int32_t Position = -1;
    int32_t Length = -1;
    bool IsSet() const { return Position > 0; }
};

struct Match {
    Span Whole;
    std::vector<Span> Groups;  // group 1 first
};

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

Span SpanOf(const Regex& regex, int32_t n) {
    return {regex.MatchPosition(n), regex.MatchLength(n)};
}

std::string_view TextOf(std::string_view line, Span span) {
    return line.substr(static_cast<size_t>(span.Position - 1), static_cast<size_t>(span.Length));
}

// Every match in the line, left to right; passes RegexError on.
std::vector<Match> FindMatches(Regex& regex, const std::string& line, int32_t groups) {
    std::vector<Match> matches;
    for (bool found = regex.Exec(line); found; found = regex.ExecNext()) {
        Match match;
        match.Whole = SpanOf(regex, 0);
        for (int32_t n = 1; n <= groups; ++n) match.Groups.push_back(SpanOf(regex, n));
        matches.push_back(std::move(match));
    }
    return matches;
}

std::string HighlightedLine(std::string_view line, const std::vector<Match>& matches, bool colour) {
    if (!colour) return DisplayBytes(line);
    std::string out;
    size_t from = 0;
    for (const Match& match : matches) {
        if (match.Whole.Length == 0) continue;
        const auto start = static_cast<size_t>(match.Whole.Position - 1);
        out += DisplayBytes(line.substr(from, start - from));
        out += HighlightOn;
        out += DisplayBytes(TextOf(line, match.Whole));
        out += HighlightOff;
        from = start + static_cast<size_t>(match.Whole.Length);
    }
    out += DisplayBytes(line.substr(from));
    return out;
}

void AppendSpan(std::string& out, std::string_view line, Span span) {
    out += " at " + std::to_string(span.Position) + ", length " + std::to_string(span.Length) +
           ": \"" + DisplayBytes(TextOf(line, span)) + "\"\n";
}

// NAME:N: line, then one line per match and one per group under it.
std::string HumanReport(std::string_view prefix, int64_t number, std::string_view line,
                        const std::vector<Match>& matches, bool colour) {
    std::string out(prefix);
    out += std::to_string(number) + ": " + HighlightedLine(line, matches, colour) + '\n';
    for (const Match& match : matches) {
        out += "  match";
        AppendSpan(out, line, match.Whole);
        for (size_t g = 0; g < match.Groups.size(); ++g) {
            out += "    group " + std::to_string(g + 1);
            if (match.Groups[g].IsSet()) {
                AppendSpan(out, line, match.Groups[g]);
            } else {
                out += " unset\n";
            }
        }
    }
    return out;
}

std::string JsonSpanFields(std::string_view line, Span span) {
    return "\"position\":" + std::to_string(span.Position) +
           ",\"length\":" + std::to_string(span.Length) +
           ",\"text\":" + JsonString(TextOf(line, span));
}

// One JSON object per match, one per output line.
std::string JsonReport(std::string_view name, int64_t number, std::string_view line,
                       const std::vector<Match>& matches) {
    std::string out;
    for (const Match& match : matches) {
        out += "{\"file\":" + JsonString(name) + ",\"line\":" + std::to_string(number) + ',' +
               JsonSpanFields(line, match.Whole) + ",\"groups\":[";
        for (size_t g = 0; g < match.Groups.size(); ++g) {
            if (g > 0) out += ',';
            out += match.Groups[g].IsSet() ? '{' + JsonSpanFields(line, match.Groups[g]) + '}'
                                           : std::string("null");
        }
        out += "]}\n";
    }
    return out;
}

}  // namespace

int RunMatch(const MatchOptions& options, std::ostream& out, std::ostream& err) {
    Regex regex;
    if (!PrepareRegex(regex, options.Engine, err)) return ExitError;
    const int32_t groups = GroupCount(regex);
    const bool colour = !options.Json && UseColour(options.Colour);
    const bool namePrefix = options.Files.size() > 1;
    bool matched = false;
    bool failed = false;

    const bool allRead = ForEachLine(
        options.Files, err, [&](std::string_view name, int64_t number, const std::string& line) {
            std::vector<Match> matches;
            try {
                matches = FindMatches(regex, line, groups);
            } catch (const RegexError& error) {
                err << "regexpr: " << name << ':' << number << ": " << error.what() << '\n';
                failed = true;
                return;
            }
            if (matches.empty()) return;
            matched = true;
            if (options.Json) {
                out << JsonReport(name, number, line, matches);
            } else {
                const std::string prefix = namePrefix ? std::string(name) + ':' : std::string();
                out << HumanReport(prefix, number, line, matches, colour);
            }
        });
    out.flush();
    if (failed || !allRead) return ExitError;
    return matched ? ExitMatched : ExitNoMatch;
}

}  // namespace regexpr::cli
