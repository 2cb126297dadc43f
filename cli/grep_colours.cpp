// cli/grep_colours.cpp: implements GREP_COLORS parsing and grep's colour sequences.
#include "grep_colours.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace regexpr::cli {

namespace {

// Each group's colour, in turn: green, yellow, blue, magenta, cyan, bold for a
// brighter second round; red stays the whole match's.
constexpr std::array<std::string_view, 10> GroupPalette{
    "32", "33", "34", "35", "36", "01;32", "01;33", "01;34", "01;35", "01;36"};

// The empty value passes too, so "ms=" switches that colour off.
bool IsSgr(std::string_view value) {
    return std::all_of(value.begin(), value.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

void Apply(GrepColours& colours, std::string_view name, std::string_view value) {
    if (!IsSgr(value)) return;
    const std::string sgr(value);
    // Entries apply in the order given, so a later one overrides: "mt=01;32:ms=01;31" ends with
    // SelectedMatch "01;31" and ContextMatch "01;32".
    if (name == "mt") colours.SelectedMatch = colours.ContextMatch = sgr;
    if (name == "ms") colours.SelectedMatch = sgr;
    if (name == "mc") colours.ContextMatch = sgr;
    if (name == "sl") colours.SelectedLine = sgr;
    if (name == "cx") colours.ContextLine = sgr;
    if (name == "fn") colours.FileName = sgr;
    if (name == "ln") colours.LineNumber = sgr;
    if (name == "bn") colours.ByteOffset = sgr;
    if (name == "se") colours.Separator = sgr;
}

}  // namespace

GrepColours ParseGrepColours(std::string_view spec) {
    GrepColours colours;
    while (!spec.empty()) {
        // Without a ':' find gives npos, which min turns into the length, so the rest of the text
        // is the last entry.
        const size_t end = std::min(spec.find(':'), spec.size());
        const std::string_view entry = spec.substr(0, end);
        // Steps over the ':' as well. The last entry has none, and removing more than the view
        // holds is undefined, hence the bound.
        spec.remove_prefix(std::min(end + 1, spec.size()));
        const size_t equals = entry.find('=');
        // Only the bare words count as flags: "ne=1" goes to Apply, which knows no such name and
        // ignores it.
        if (equals == std::string_view::npos) {
            if (entry == "ne") colours.EraseLine = false;
            if (entry == "rv") colours.ReverseVideo = true;
            continue;
        }
        Apply(colours, entry.substr(0, equals), entry.substr(equals + 1));
    }
    return colours;
}

// The result holds views into `colours`, which must therefore outlive it.
LineColours ColoursOfLine(const GrepColours& colours, bool context, bool inverted) {
    // The inner != works as an exclusive or: under -v with rv, a selected line gives true != true,
    // so it takes ContextLine, and a context line gives false != true, so it takes SelectedLine.
    const bool selectedLineColour = !context != (inverted && colours.ReverseVideo);
    return {selectedLineColour ? colours.SelectedLine : colours.ContextLine,
            context ? colours.ContextMatch : colours.SelectedMatch};
}

GrepColours GrepColoursFromEnvironment() {
    const char* spec = std::getenv("GREP_COLORS");
    return ParseGrepColours(spec == nullptr ? std::string_view() : std::string_view(spec));
}

// Start and end must be given the same `sgr`, since both write nothing for an empty one; differing
// values could leave a colour open.
void AppendColourStart(std::string& out, const GrepColours& colours, std::string_view sgr) {
    if (sgr.empty()) return;
    out += "\33[";
    out += sgr;
    out += 'm';
    if (colours.EraseLine) out += "\33[K";
}

void AppendColourEnd(std::string& out, const GrepColours& colours, std::string_view sgr) {
    if (sgr.empty()) return;
    out += "\33[m";
    if (colours.EraseLine) out += "\33[K";
}

void AppendColoured(std::string& out, const GrepColours& colours, std::string_view sgr,
                    std::string_view text) {
    AppendColourStart(out, colours, sgr);
    out += text;
    AppendColourEnd(out, colours, sgr);
}

// Groups count from 1, so group 1 takes index 0 and group 11 wraps to index 0 again, both "32".
// The view points at static text and stays valid.
std::string_view GroupColour(size_t group) {
    return GroupPalette[(group - 1) % GroupPalette.size()];
}

}  // namespace regexpr::cli
