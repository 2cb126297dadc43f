// cli/match_output.cpp: implements AppendSelectedLine and AppendFoundMatch: one
// function per form.
#include "match_output.hpp"

#include <algorithm>
#include <cstddef>

#include "byte_text.hpp"
#include "json_text.hpp"

namespace regexpr::cli {

namespace {

// Ends an output line that stands for an input line without a line end of its own.
constexpr std::string_view DefaultLineEnd = "\n";

// How a piece of the line is written: as it is, or escaped for the eye.
using Shown = void (*)(std::string& out, std::string_view bytes);

// A run of raw bytes at least this long goes out through OutputStyle::WriteLong
// when that is set: shorter runs cost less to gather than to write apart.
constexpr size_t LongRunSize = 64 * 1024;

void AppendRaw(std::string& out, std::string_view bytes) {
    out += bytes;
}

// Raw bytes of the line, uncoloured: a long run is written straight out.
void AppendPlain(std::string& out, const OutputStyle& style, std::string_view bytes) {
    if (style.WriteLong && bytes.size() >= LongRunSize) {
        style.WriteLong(bytes);
    } else {
        out += bytes;
    }
}

void AppendDisplayed(std::string& out, std::string_view bytes) {
    for (const char c : bytes) AppendDisplayByte(out, static_cast<unsigned char>(c));
}

std::string_view TextOf(std::string_view line, Span span) {
    return line.substr(span.Start, span.Length());
}

void AppendHighlighted(std::string& out, const OutputStyle& style, std::string_view sgr,
                       std::string_view bytes, Shown shown) {
    if (style.Colour) AppendColourStart(out, style.Colours, sgr);
    shown(out, bytes);
    if (style.Colour) AppendColourEnd(out, style.Colours, sgr);
}

// The line with every non-empty match highlighted, as grep writes it: the text
// before each match opens the line's colour (sl, cx) without closing it, and the
// rest after the last match is wrapped in it.
void AppendMarkedLine(std::string& out, const OutputStyle& style, const SelectedLine& line,
                      Shown shown) {
    if (!style.Colour) {
        shown(out, line.Text);
        return;
    }
    const GrepColours& colours = style.Colours;
    const LineColours roles = ColoursOfLine(colours, line.Separator == '-', style.Inverted);
    size_t from = 0;
    for (const Found& match : *line.Matches) {
        // With no match colour grep writes the line in its colour as one piece.
        if (match.Whole.Length() == 0 || roles.Match.empty()) continue;
        AppendColourStart(out, colours, roles.Line);
        shown(out, line.Text.substr(from, match.Whole.Start - from));
        AppendHighlighted(out, style, roles.Match, TextOf(line.Text, match.Whole), shown);
        from = match.Whole.End;
    }
    if (from < line.Text.size()) {
        AppendColourStart(out, colours, roles.Line);
        shown(out, line.Text.substr(from));
        AppendColourEnd(out, colours, roles.Line);
    }
}

void AppendPrefix(std::string& out, const OutputStyle& style, const SelectedLine& line) {
    const std::string_view separator(&line.Separator, 1);
    if (style.FileNames) {
        AppendFileName(out, style, line.FileName);
        AppendSeparator(out, style, separator);
    }
    if (style.LineNumbers) {
        const std::string number = std::to_string(line.Number);
        if (style.Colour) {
            AppendColoured(out, style.Colours, style.Colours.LineNumber, number);
        } else {
            out += number;
        }
        AppendSeparator(out, style, separator);
    }
}

void AppendLines(std::string& out, const OutputStyle& style, const SelectedLine& line) {
    AppendPrefix(out, style, line);
    if (style.Colour) {
        AppendMarkedLine(out, style, line, AppendRaw);
    } else {
        AppendPlain(out, style, line.Text);
    }
    out += line.End == LineEnd::None ? DefaultLineEnd : LineEndBytes(line.End);
}

void AppendOnlyMatch(std::string& out, const OutputStyle& style, const SelectedLine& line,
                     const Found& match) {
    if (match.Whole.Length() == 0) return;
    AppendPrefix(out, style, line);
    if (style.Colour) {
        AppendHighlighted(out, style, style.Colours.SelectedMatch, TextOf(line.Text, match.Whole),
                          AppendRaw);
    } else {
        AppendPlain(out, style, TextOf(line.Text, match.Whole));
    }
    out += DefaultLineEnd;
}

void AppendSpan(std::string& out, std::string_view line, Span span) {
    out += " at " + std::to_string(span.Start) + ", length " + std::to_string(span.Length()) +
           ": \"" + DisplayBytes(TextOf(line, span)) + "\"\n";
}

// The colour of each byte under --details --color: 0 none, 1 a match, G + 1
// group G. A group comes after every group that holds it, so the innermost wins.
std::vector<size_t> DetailColours(const SelectedLine& line) {
    std::vector<size_t> colours(line.Text.size(), 0);
    const auto paint = [&colours](Span span, size_t colour) {
        std::fill(colours.begin() + static_cast<std::ptrdiff_t>(span.Start),
                  colours.begin() + static_cast<std::ptrdiff_t>(span.End), colour);
    };
    for (const Found& match : *line.Matches) {
        paint(match.Whole, 1);
        for (size_t g = 0; g < match.Groups.size(); ++g) {
            if (match.Groups[g]) paint(*match.Groups[g], g + 2);
        }
    }
    return colours;
}

// The escaped line with matches in the match colour and each group in its own.
void AppendGroupColouredLine(std::string& out, const OutputStyle& style, const SelectedLine& line) {
    const std::vector<size_t> colours = DetailColours(line);
    for (size_t from = 0; from < colours.size();) {
        size_t to = from;
        while (to < colours.size() && colours[to] == colours[from]) ++to;
        const std::string_view sgr = colours[from] == 0   ? std::string_view()
                                     : colours[from] == 1 ? style.Colours.SelectedMatch
                                                          : GroupColour(colours[from] - 1);
        AppendColourStart(out, style.Colours, sgr);
        AppendDisplayed(out, line.Text.substr(from, to - from));
        AppendColourEnd(out, style.Colours, sgr);
        from = to;
    }
}

void AppendDetails(std::string& out, const OutputStyle& style, const SelectedLine& line) {
    if (style.FileNames) {
        AppendFileName(out, style, line.FileName);
        AppendSeparator(out, style, ":");
    }
    if (style.Colour) {
        AppendColoured(out, style.Colours, style.Colours.LineNumber, std::to_string(line.Number));
        AppendSeparator(out, style, ":");
        out += ' ';
        AppendGroupColouredLine(out, style, line);
    } else {
        out += std::to_string(line.Number) + ": ";
        AppendDisplayed(out, line.Text);
    }
    out += '\n';
    for (const Found& match : *line.Matches) {
        out += "  match";
        AppendSpan(out, line.Text, match.Whole);
        for (size_t g = 0; g < match.Groups.size(); ++g) {
            out += "    ";
            const std::string label = "group " + std::to_string(g + 1);
            if (style.Colour) {
                AppendColoured(out, style.Colours, GroupColour(g + 1), label);
            } else {
                out += label;
            }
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

void AppendFileName(std::string& out, const OutputStyle& style, std::string_view name) {
    if (style.Colour) {
        AppendColoured(out, style.Colours, style.Colours.FileName, name);
    } else {
        out += name;
    }
}

void AppendSeparator(std::string& out, const OutputStyle& style, std::string_view separator) {
    if (style.Colour) {
        AppendColoured(out, style.Colours, style.Colours.Separator, separator);
    } else {
        out += separator;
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
