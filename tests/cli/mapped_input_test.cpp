// tests/cli/mapped_input_test.cpp: a regular file, which is mapped, gives the same
// output byte for byte as the same bytes through a pipe, which are read; lines
// longer than the steps in which mapped pages are handed back included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

// Past the mapped input's scan and hand-back steps (1 MiB) several times over, so
// that pages behind a match are handed back and read again.
constexpr size_t LongLineSize = 3 * 1024 * 1024 + 123;

// Words that -w takes and words it refuses, touching at the step edges somewhere:
// the token's length shares no factor with the steps.
constexpr std::string_view Token = "key=1 akey key_ ..................................keyz ";

// A long line, short lines with LF and CR LF, an empty line, a second long line
// that ends in a CR LF, and a last line without an end.
std::string MixedInput() {
    std::string line;
    while (line.size() < LongLineSize) line += Token;
    return line + "\nshort key\r\n\nno match here\n" + line.substr(7) + "\r\nkey at the end";
}

TEST(MappedInput, SameOutputAsThroughAPipe) {
    const ScratchDir dir;
    const std::string file = dir.Write("mixed.txt", MixedInput());
    // The arguments after "match", the file or the pipe coming after them.
    const std::vector<std::string> runs{"-n key",        "-c key",    "-o -w key",
                                        "--json -w key", "-v -n k",   "-x -c k",
                                        "-z -c key",     "-o 'k.y='", "-n --color=always key"};
    for (const std::string& run : runs) {
        SCOPED_TRACE(run);
        const std::string command = "regexpr match " + run;
        // Standard input both times, so that JSON names the same file.
        const Outcome mapped = RunShell(dir.Path(), command + " < mixed.txt");
        const Outcome read = RunShell(dir.Path(), "cat mixed.txt | " + command);
        EXPECT_EQ(mapped.ExitCode, read.ExitCode);
        EXPECT_EQ(mapped.Out.size(), read.Out.size());
        EXPECT_TRUE(mapped.Out == read.Out);
    }
}

// Standard input redirected from a file that was read in part: the lines start at
// its position, as grep starts them.
TEST(MappedInput, StandardInputFromItsPosition) {
    const ScratchDir dir;
    dir.Write("in.txt", "skip1\nx one\nx two\n");
    const Outcome result = RunShell(
        dir.Path(), "{ dd bs=6 count=1 of=/dev/null 2>/dev/null; regexpr match -n x; } < in.txt");
    EXPECT_EQ(result.Out, "1:x one\n2:x two\n");
}

}  // namespace
}  // namespace cli_test
