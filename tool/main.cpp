// tool/main.cpp: the entry point of mirev-local; exports main and nothing else.
// With exactly one argument it rewrites the template beside the executable;
// with any other count it prints the usage line.
#include <exception>
#include <string>
#include <string_view>

#include "tool/path_rules.hpp"
#include "tool/platform.hpp"
#include "tool/rewrite.hpp"

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitUsageNotWritten = 1;

std::string UsageLine(std::string_view executablePath) {
    return "usage: " + std::string(executablePath) + " input_reg_expr \r\n";
}

// The one place where a failure is not silent: exit code 1. Output that is not
// a console would have kept the line in a buffer until the process ended and
// ignored a failure then, so only a console makes the failure count.
int PrintUsage() {
    using namespace mirev::platform;
    std::string path;
    try {
        path = ExecutablePath();
    } catch (const IoError&) {
        return ExitUsageNotWritten;
    }
    // Decided before writing, as a stream decides its buffering when it opens.
    const bool console = StandardOutputIsConsole();
    try {
        WriteStandardOutput(UsageLine(path));
    } catch (const IoError&) {
        return console ? ExitUsageNotWritten : ExitSuccess;
    }
    return ExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace mirev;
    const std::vector<std::string> arguments = platform::Arguments(argc, argv);
    if (arguments.size() != 1) return PrintUsage();
    try {
        const std::string ExeDirectory = platform::DirectoryPart(platform::ExecutablePath());
        const char separator = platform::PathSeparator();
        RewriteTemplate(TemplatePath(ExeDirectory, separator), OutputPath(ExeDirectory, separator),
                        arguments.front(), ExeDirectory);
    } catch (const std::exception&) {
        // Every failure on the rewriting path ends the work without a word.
    }
    return ExitSuccess;
}
