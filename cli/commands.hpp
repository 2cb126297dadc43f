// cli/commands.hpp: the three subcommands of the workbench: their options, exit
// codes and Run functions.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine_setup.hpp"
#include "expression_args.hpp"
#include "input_files.hpp"
#include "searcher.hpp"

namespace regexpr::cli {

// Exit codes as grep has them.
inline constexpr int ExitMatched = 0;  // also: replace and dump succeeded
inline constexpr int ExitNoMatch = 1;
inline constexpr int ExitError = 2;

enum class ColourMode { Auto, Always, Never };

// What `match` prints for each selected line.
enum class MatchOutput {
    Lines,         // the line as it is, as grep prints it
    OnlyMatching,  // -o: each matched text on a line of its own
    Details,       // --details: the line shown escaped, every match and group with its place
    Json,          // --json: one object per match
};

// Whether lines and counts carry their file's name: -H, -h, or as grep decides.
enum class FileNames { Auto, Always, Never };

struct MatchOptions {
    EngineSettings Engine;
    ExpressionArgs Given;  // how the expression and files were given; resolved by RunMatch
    InputOptions Input;
    MatchOutput Output = MatchOutput::Lines;
    bool Invert = false;              // -v: select the lines without a match
    bool LineNumbers = false;         // -n
    bool CountOnly = false;           // -c
    bool FilesWithMatches = false;    // -l
    bool FilesWithoutMatch = false;   // -L
    bool Quiet = false;               // -q
    bool LineBuffered = false;        // --line-buffered (always so on a terminal)
    std::optional<int64_t> MaxCount;  // -m: stop reading a file after that many selected lines
    int64_t Before = 0;               // -B: context lines before each selected line
    int64_t After = 0;                // -A: context lines after it
    FileNames Names = FileNames::Auto;
    ColourMode Colour = ColourMode::Auto;
    std::vector<std::string> Files;
};

struct ReplaceOptions {
    EngineSettings Engine;
    InputOptions Input;
    std::string Replacement;
    ReplaceMode Mode = ReplaceMode::References;
    // --in-place[=SUFFIX]: each file is rewritten; with a suffix, its old content
    // is kept beside it under that suffix.
    std::optional<std::string> InPlace;
    // --dry-run: a unified diff of what would change, and nothing changed.
    bool DryRun = false;
    std::vector<std::string> Files;
};

// How `dump` shows the program.
enum class DumpForm {
    Listing,  // the engine's listing and the search hints
    Dot,      // --dot: a Graphviz graph
    Json,     // --json: the nodes for tools
};

struct DumpOptions {
    EngineSettings Engine;
    DumpForm Form = DumpForm::Listing;
};

int RunMatch(const MatchOptions& options, std::ostream& out, std::ostream& err);
int RunReplace(const ReplaceOptions& options, std::ostream& out, std::ostream& err);
int RunDump(const DumpOptions& options, std::ostream& out, std::ostream& err);

}  // namespace regexpr::cli
