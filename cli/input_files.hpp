// cli/input_files.hpp: opens the named inputs one after another, walking folders
// when asked to. Exports InputOptions, InputHandler, ForEachInput, ShowsFileNames
// and the names of standard input; opening, walking and error texts stay private.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ignore_rules.hpp"
#include "line_reader.hpp"

namespace regexpr::cli {

// How standard input is named in reports, as grep names it.
inline constexpr std::string_view StandardInputName = "(standard input)";

// Names standard input on the command line.
inline constexpr std::string_view StandardInputArgument = "-";

struct InputOptions {
    LineRules Rules = LineRules::Text;
    // Folders are searched file by file, as grep -r does: no names means the
    // current folder, entries go in name order, and symbolic links and special
    // files met inside a folder are skipped.
    bool Recursive = false;
    // -s: files that cannot be opened or read are not reported (the exit status
    // still tells).
    bool NoMessages = false;
    // What a folder walk leaves out, as ripgrep does: hidden entries (unless
    // Hidden), what .gitignore files name (unless NoIgnore), binary files (unless
    // Binary), and what the name filters refuse. Names given on the command line
    // are always read.
    bool Hidden = false;
    bool NoIgnore = false;
    bool Binary = false;
    NameFilters Filters;
};

// Whether the first block read holds a NUL byte, as grep tells a binary file.
bool LooksBinary(LineReader& reader);

// Called with each input's name as reports show it and a reader at its first line.
// Returns false to stop the walk, leaving the remaining inputs unopened.
using InputHandler = std::function<bool(std::string_view name, LineReader& reader)>;

// Hands every input to `handler`: the named files in order, standard input when
// there are none (and no recursion) or for "-". An input that cannot be opened or
// read is reported on `err` as "regexpr: NAME: REASON" and skipped (a folder
// without recursion too); the result is false when that happened.
bool ForEachInput(const std::vector<std::string>& names, const InputOptions& options,
                  std::ostream& err, const InputHandler& handler);

// Whether lines should carry their file's name when neither -H nor -h decides: as
// with grep, when more than one file can be read, that is for several names or
// for a folder walked.
bool ShowsFileNames(const std::vector<std::string>& names, const InputOptions& options);

}  // namespace regexpr::cli
