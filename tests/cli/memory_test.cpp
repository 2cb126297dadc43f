// tests/cli/memory_test.cpp: one long line with millions of matches, in a file,
// takes bounded memory, neither that of the line nor that of its matches, in
// every form that needs no more.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

// A line of 100 MB holding about 16 million matches of "key": holding the line,
// gathering its matches (32 bytes and more each) or its output would pass the
// bound; the mapped file's pages are handed back behind the search.
constexpr size_t LineSize = 100'000'000;
constexpr std::string_view Token = "key=1;";
// The line is written in pieces of this size, whole tokens each.
constexpr size_t PieceSize = 1024 * 1024;
// The program, its buffers and the few pages of the line around the search.
constexpr long PeakBoundKilobytes = 64 * 1024;
// AddressSanitizer's shadow memory and quarantine weigh more than any gathering of
// matches would: under it only the outcomes are checked.
#ifdef __SANITIZE_ADDRESS__
constexpr bool PeakIsTheProgramsOwn = false;
#else
constexpr bool PeakIsTheProgramsOwn = true;
#endif

// Writes the line piece by piece: the peak a child reports starts from this
// process's own, which must stay small.
std::string WriteLongLine(const ScratchDir& dir) {
    const std::filesystem::path path = dir.Path() / "long.txt";
    std::ofstream out(path, std::ios::binary);
    std::string piece;
    while (piece.size() < PieceSize) piece += Token;
    for (size_t written = 0; written < LineSize; written += piece.size()) out << piece;
    out << '\n';
    return path.string();
}

TEST(LongLine, PeakMemoryStaysBounded) {
    const ScratchDir dir;
    const std::string file = WriteLongLine(dir);
    // -n prints the whole line, which goes out from the file in pieces.
    const std::vector<std::vector<std::string>> runs{{"-q"}, {"-c"},     {"-l"}, {"-v", "-c"},
                                                     {"-o"}, {"--json"}, {"-n"}};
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
