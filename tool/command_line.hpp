// tool/command_line.hpp: exports the platform-free command-line rules of
// mirev-local: which arguments count on POSIX, and the Windows splitting of a
// raw command line into arguments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mirev {

// A Windows argument ends after this many characters and the characters after
// them begin a further one: the splitting rule reproduced here reads each
// argument into a buffer of this size, and the count of arguments depends on it.
inline constexpr size_t MaxWindowsArgumentLength = 4096;

struct SplitCommandLine {
    std::string ProgramName;
    // The counted arguments: those after the program name, up to (not
    // including) the first empty one.
    std::vector<std::string> Arguments;
};

// Splits a raw Windows command line. Bytes 1 to 32 separate arguments; a pair
// of double quotes where an argument would start is skipped like a separator;
// inside an argument a double quote opens a quoted run up to the next quote or
// the end, the quotes are dropped, and quoted and unquoted runs join. A NUL
// byte ends the command line. A quoted run that crosses the length limit is
// kept whole: the limit is checked only where an unquoted character or a new
// quoted run would be taken.
SplitCommandLine SplitWindowsCommandLine(std::string_view commandLine);

// POSIX: the arguments after argv[0] up to (not including) the first empty
// one, so that an empty argument ends the count as it does on Windows.
std::vector<std::string> CountedArguments(int argc, const char* const* argv);

}  // namespace mirev
