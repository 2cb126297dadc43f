// cli/match_output.cpp: implements AppendSelectedLine and AppendFoundMatch: one
// function per form.
#include "match_output.hpp"

#include "byte_text.hpp"
#include "json_text.hpp"

namespace regexpr::cli {

namespace {

// Bold red around matched text, as grep shows it; then back to normal.
constexpr std::string_view HighlightOn = "\x1b[1;31m";
constexpr std::string_view HighlightOff = "\x1b[0m";

// Ends an output line that stands for an input line without a line end of its own.
constexpr std::string_view DefaultLineEnd = "\n";

// How a piece of the line is written: as it is, or escaped for the eye.
using Shown = void (*)(std::string& out, std::string_view bytes);

void AppendRaw(std::string& out, std::string_view bytes) {
    out += bytes;
}

void AppendDisplayed(std::string& out, std::string_view bytes) {
    for (const char c : bytes) AppendDisplayByte(out, static_cast<unsigned char>(c));
}

std::string_view TextOf(std::string_view line, Span span) {
    return line.substr(span.Start, span.Length());
}

void AppendHighlighted(std::string& out, std::string_view bytes, bool colour, Shown shown) {
    if (colour) out += HighlightOn;
    shown(out, bytes);
    if (colour) out += HighlightOff;
}

// The line with every non-empty match highlighted, each part shown by `shown`.
void AppendMarkedLine(std::string& out, const SelectedLine& line, bool colour, Shown shown) {
    if (!colour) {
        shown(out, line.Text);
        return;
    }
    size_t from = 0;
    for (const Found& match : *line.Matches) {
        if (match.Whole.Length() == 0) continue;
        shown(out, line.Text.substr(from, match.Whole.Start - from));
        AppendHighlighted(out, TextOf(line.Text, match.Whole), true, shown);
        from = match.Whole.End;
    }
    shown(out, line.Text.substr(from));
}

void AppendPrefix(std::string& out, const OutputStyle& style, const SelectedLine& line) {
    if (style.FileNames) {
        out += line.FileName;
        out += line.Separator;
    }
    if (style.LineNumbers) {
        out += std::to_string(line.Number);
        out += line.Separator;
    }
}

void AppendLines(std::string& out, const OutputStyle& style, const SelectedLine& line) {
    AppendPrefix(out, style, line);
    AppendMarkedLine(out, line, style.Colour, AppendRaw);
    out += line.End == LineEnd::None ? DefaultLineEnd : LineEndBytes(line.End);
}

void AppendOnlyMatch(std::string& out, const OutputStyle& style, const SelectedLine& line,
                     const Found& match) {
    if (match.Whole.Length() == 0) return;
    AppendPrefix(out, style, line);
    AppendHighlighted(out, TextOf(line.Text, match.Whole), style.Colour, AppendRaw);
    out += DefaultLineEnd;
}

void AppendSpan(std::string& out, std::string_view line, Span span) {
    out += " at " + std::to_string(span.Start) + ", length " + std::to_string(span.Length()) +
           ": \"" + DisplayBytes(TextOf(line, span)) + "\"\n";
}

void AppendDetails(std::string& out, const OutputStyle& style, const SelectedLine& line) {
    if (style.FileNames) {
        out += line.FileName;
        out += ':';
    }
    out += std::to_string(line.Number) + ": ";
    AppendMarkedLine(out, line, style.Colour, AppendDisplayed);
    out += '\n';
    for (const Found& match : *line.Matches) {
        out += "  match";
        AppendSpan(out, line.Text, match.Whole);
        for (size_t g = 0; g < match.Groups.size(); ++g) {
            out += "    group " + std::to_string(g + 1);
            if (match.Groups[g]) {
                AppendSpan(out, line.Text, *match.Groups[g]);
            } else {
                out += " unset\n";
            }
        }
    }
}

void AppendJsonSpan(std::string& out, std::string_view line, Span span) {
    out += "\"position\":" + std::to_string(span.Start) +
           ",\"length\":" + std::to_string(span.Length()) + ',';
    AppendJsonText(out, "text", TextOf(line, span));
}

void AppendJsonLine(std::string& out, const SelectedLine& line) {
    out += '{';
    AppendJsonText(out, "file", line.FileName);
    out += ",\"line\":" + std::to_string(line.Number) + ',';
    AppendJsonText(out, "text", line.Text);
    out += "}\n";
}

void AppendJsonMatch(std::string& out, const SelectedLine& line, const Found& match) {
    out += '{';
    AppendJsonText(out, "file", line.FileName);
    out += ",\"line\":" + std::to_string(line.Number) + ',';
    AppendJsonSpan(out, line.Text, match.Whole);
    out += ",\"groups\":[";
    for (size_t g = 0; g < match.Groups.size(); ++g) {
        if (g > 0) out += ',';
        if (!match.Groups[g]) {
            out += "null";
            continue;
        }
        out += '{';
        AppendJsonSpan(out, line.Text, *match.Groups[g]);
        out += '}';
    }
    out += "]}\n";
}

}  // namespace

void AppendSelectedLine(std::string& out, const OutputStyle& style, const SelectedLine& line) {
    switch (style.Form) {
        case MatchOutput::Lines:
            AppendLines(out, style, line);
            return;
        case MatchOutput::Json:
            // A line selected by -v has no match: the line itself is the object.
            if (line.Matches->empty()) {
                AppendJsonLine(out, line);
                return;
            }
            [[fallthrough]];
        case MatchOutput::OnlyMatching:
            for (const Found& match : *line.Matches) AppendFoundMatch(out, style, line, match);
            return;
        case MatchOutput::Details:
            AppendDetails(out, style, line);
            return;
    }
}

void AppendJsonSummary(std::string& out, std::string_view fileName, std::optional<int64_t> count) {
    out += '{';
    AppendJsonText(out, "file", fileName);
    if (count) out += ",\"count\":" + std::to_string(*count);
    out += "}\n";
}

bool PrintsMatchByMatch(MatchOutput form) {
    return form == MatchOutput::OnlyMatching || form == MatchOutput::Json;
}

void AppendFoundMatch(std::string& out, const OutputStyle& style, const SelectedLine& line,
                      const Found& match) {
    if (style.Form == MatchOutput::Json) {
        AppendJsonMatch(out, line, match);
    } else {
        AppendOnlyMatch(out, style, line, match);
    }
}

}  // namespace regexpr::cli
