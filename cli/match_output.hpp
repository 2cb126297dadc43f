// cli/match_output.hpp: the forms in which `match` prints a selected line, or each
// match of it as it is found.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.hpp"
#include "grep_colours.hpp"
#include "line_reader.hpp"
#include "searcher.hpp"

namespace regexpr::cli {

struct SelectedLine {
    std::string_view FileName;
    int64_t Number = 0;
    std::string_view Text;  // without its line end
    LineEnd End = LineEnd::None;
    const std::vector<Found>* Matches = nullptr;  // empty for a line selected by -v
    char Separator = ':';  // after the name and number: '-' for a context line
};

struct OutputStyle {
    MatchOutput Form = MatchOutput::Lines;
    bool FileNames = false;    // prefix "NAME:" (JSON always names the file)
    bool LineNumbers = false;  // prefix "N:" (details and JSON always number)
    bool Colour = false;       // colour as grep does (never in JSON)
    GrepColours Colours;       // the colours, when Colour
    bool Inverted = false;     // -v: the matches shown are those of context lines
    // Writes a long run of a line's bytes straight out, after what was appended so
    // far, so that the output never holds a copy of a huge line; unset, the bytes
    // are appended as any others.
    std::function<void(std::string_view)> WriteLong;
};

// Appends "NAME" and the separator after it, coloured as grep colours them when
// the style says so: for the -l, -L and -c summaries.
void AppendFileName(std::string& out, const OutputStyle& style, std::string_view name);
void AppendSeparator(std::string& out, const OutputStyle& style, std::string_view separator);

// Appends the line in the style's form.
// - Lines: [NAME:][N:] and the line's bytes as they are, highlighted, ended by the
//   line end it had (LF for a last line that had none).
// - OnlyMatching: [NAME:][N:] and the bytes of each non-empty match, each ended by LF.
// - Details: [NAME:]N: and the line as DisplayBytes shows it, then under it each
//   match as "  match at P, length L: "TEXT"" and each group of the expression as
//   "    group G at P, length L: "TEXT"" or "    group G unset"; P is the byte offset from 0,
//   as everywhere in the workbench.
// - Json: per match {"file","line","position","length","text","groups":[...]}
//   with texts as AppendJsonText writes them and null for a group that took no part;
//   a line selected by -v is {"file","line","text"}.
void AppendSelectedLine(std::string& out, const OutputStyle& style, const SelectedLine& line);

// The JSON form of -l and -L ({"file":NAME}) and of -c ({"file":NAME,"count":N}).
void AppendJsonSummary(std::string& out, std::string_view fileName, std::optional<int64_t> count);

// Whether the form prints each match on its own (OnlyMatching, Json), so a line's
// matches can go out one by one as they are found (AppendFoundMatch).
bool PrintsMatchByMatch(MatchOutput form);

// Appends one match of the line (line.Matches is not read) in a form for which
// PrintsMatchByMatch holds, as AppendSelectedLine would have written it.
void AppendFoundMatch(std::string& out, const OutputStyle& style, const SelectedLine& line,
                      const Found& match);

}  // namespace regexpr::cli
