// cli/input_files.hpp: walks the lines of the named inputs.
// Exports ForEachLine and StandardInputName; opening, closing and error texts stay private.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace regexpr::cli {

// How standard input is named in reports, as grep names it.
inline constexpr std::string_view StandardInputName = "(standard input)";

// Names standard input on the command line.
inline constexpr std::string_view StandardInputArgument = "-";

using LineHandler =
    std::function<void(std::string_view name, int64_t number, const std::string& line)>;

// Reads each named file (standard input for "-", or when `names` is empty) with
// LineReader and calls `handler` for every line, numbered from 1 in each file.
// A file that cannot be opened or read is reported on `err` as
// "regexpr: NAME: REASON" and skipped; the result is false when that happened.
bool ForEachLine(const std::vector<std::string>& names, std::ostream& err,
                 const LineHandler& handler);

}  // namespace regexpr::cli
