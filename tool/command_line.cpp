// tool/command_line.cpp: implements command_line.hpp. Private: the reader of
// one Windows argument.
#include "tool/command_line.hpp"

#include <utility>

namespace mirev {

namespace {

constexpr unsigned char Quote = '"';
constexpr unsigned char Blank = ' ';

// Reads the argument that starts at or after pos and leaves pos just past it;
// an empty result means the command line holds no further argument.
std::string NextWindowsArgument(std::string_view line, size_t& pos) {
    // A NUL, inside the view or past its end, ends the line.
    const auto at = [line](size_t i) -> unsigned char {
        return i < line.size() ? static_cast<unsigned char>(line[i]) : 0;
    };
    for (;;) {
        while (at(pos) != 0 && at(pos) <= Blank) ++pos;
        if (at(pos) != Quote || at(pos + 1) != Quote) break;
        pos += 2;
    }
    std::string argument;
    while (at(pos) > Blank && argument.size() < MaxWindowsArgumentLength) {
        if (at(pos) == Quote) {
            ++pos;
            while (at(pos) != 0 && at(pos) != Quote) argument += line[pos++];
            if (at(pos) == Quote) ++pos;
        } else {
            argument += line[pos++];
        }
    }
    return argument;
}

}  // namespace

SplitCommandLine SplitWindowsCommandLine(std::string_view commandLine) {
    SplitCommandLine result;
    size_t pos = 0;
    result.ProgramName = NextWindowsArgument(commandLine, pos);
    for (;;) {
        std::string argument = NextWindowsArgument(commandLine, pos);
        if (argument.empty()) break;
        result.Arguments.push_back(std::move(argument));
    }
    return result;
}

std::vector<std::string> CountedArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv[i] != nullptr && argv[i][0] != '\0'; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

}  // namespace mirev
