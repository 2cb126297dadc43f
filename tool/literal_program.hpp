// tool/literal_program.hpp: exports LiteralOfProgram, which reads from a compiled
// program whether it matches one fixed text and nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirev {

// The text that `program` (the bytes Regex::ProgramBytes gives) matches, when the
// program is one alternative made only of exact literal runs: such a program matches
// exactly that text, wherever it stands, and every search of it succeeds or finds
// nothing, since no limit can stop it. Nothing for any other program.
std::optional<std::string> LiteralOfProgram(std::string_view program);

}  // namespace mirev
