// cli/grep_colours.hpp: the colours of `match --color`, read from GREP_COLORS as
// grep reads them, and the escape sequences grep wraps each piece in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace regexpr::cli {

// The SGR parameters of each piece (as "01;31"); an empty one leaves that piece
// uncoloured. The defaults are grep's.
struct GrepColours {
    std::string SelectedMatch = "01;31";  // ms: matched text in a selected line
    std::string ContextMatch = "01;31";   // mc: matched text in a context line
    std::string SelectedLine;             // sl: the rest of a selected line
    std::string ContextLine;              // cx: the rest of a context line
    std::string FileName = "35";          // fn
    std::string LineNumber = "32";        // ln
    std::string ByteOffset = "32";        // bn: no option prints offsets yet
    std::string Separator = "36";         // se: ':', '-' and "--"
    bool EraseLine = true;                // \33[K after each sequence, unless "ne"
    bool ReverseVideo = false;            // rv: under -v, sl and cx trade places
};

// Which colours a line takes, as grep picks them: a selected line's matches take ms
// and a context line's mc; under -v the lines that match are the context ones.
// The line colour follows the line's role, except that rv swaps sl and cx under -v.
struct LineColours {
    std::string_view Line;
    std::string_view Match;
};
LineColours ColoursOfLine(const GrepColours& colours, bool context, bool inverted);

// grep's defaults changed by `spec`, the value of GREP_COLORS: NAME=SGR entries
// and the flags rv and ne, separated by ':'; "mt=" sets ms and mc. Unknown names,
// and a value that is not digits and ';', are ignored, as grep ignores them.
GrepColours ParseGrepColours(std::string_view spec);

// The colours for this run: GREP_COLORS when it is set, else grep's defaults.
GrepColours GrepColoursFromEnvironment();

// Appends `text` wrapped in the sequences that colour it with `sgr`, as grep
// writes them ("\33[SGRm\33[K" before, "\33[m\33[K" after); as it is when `sgr` is
// empty.
void AppendColoured(std::string& out, const GrepColours& colours, std::string_view sgr,
                    std::string_view text);
void AppendColourStart(std::string& out, const GrepColours& colours, std::string_view sgr);
void AppendColourEnd(std::string& out, const GrepColours& colours, std::string_view sgr);

// The colour of capture group `group` (from 1) under `match --details --color`:
// each group in its own colour, taken in turn from a small palette.
std::string_view GroupColour(size_t group);

}  // namespace regexpr::cli
