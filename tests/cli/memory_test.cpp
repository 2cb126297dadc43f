// tests/cli/memory_test.cpp: one long line with millions of matches takes the
// memory of the line and fixed buffers, not of its matches, in every form that
// needs no more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

// A line of 16 MiB holding about 2.8 million matches of "key": gathering the
// matches (32 bytes and more each) or the output of one line would pass the bound.
constexpr size_t LineSize = 16 * 1024 * 1024;
constexpr std::string_view Token = "key=1;";
// The line, the read buffers and the program: well under 4 times the line.
constexpr long PeakBoundKilobytes = 64 * 1024;
// AddressSanitizer's shadow memory and quarantine weigh more than any gathering of
// matches would: under it only the outcomes are checked.
#ifdef __SANITIZE_ADDRESS__
constexpr bool PeakIsTheProgramsOwn = false;
#else
constexpr bool PeakIsTheProgramsOwn = true;
#endif

std::string LongLine() {
    std::string line;
    line.reserve(LineSize + Token.size() + 1);
    while (line.size() < LineSize) line += Token;
    return line + "\n";
}

TEST(LongLine, PeakMemoryStaysBounded) {
    const ScratchDir dir;
    const std::string file = dir.Write("long.txt", LongLine());
    const std::vector<std::vector<std::string>> runs{{"-q"},       {"-c"}, {"-l"},
                                                     {"-v", "-c"}, {"-o"}, {"--json"}};
    for (const std::vector<std::string>& flags : runs) {
        std::vector<std::string> args{"match"};
        args.insert(args.end(), flags.begin(), flags.end());
        args.insert(args.end(), {"key", file});
        const Outcome result = RunCliDiscardingOutput(args);
        EXPECT_EQ(result.ExitCode, flags.front() == "-v" ? 1 : 0) << Printable(flags);
        if (PeakIsTheProgramsOwn) {
            EXPECT_LT(result.PeakKilobytes, PeakBoundKilobytes) << Printable(flags);
        }
    }
}

}  // namespace
}  // namespace cli_test
