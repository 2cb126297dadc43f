// tests/cli/fault_test.cpp: output that cannot be written (a full device, a full
// small file system, a reader that left) and memory that runs out: the workbench
// never reports lost output as success and never aborts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

constexpr std::string_view FullDeviceMessage = "regexpr: write error: No space left on device\n";

struct FullCase {
    const char* Name;
    std::string Command;  // run in a folder holding log.txt, standard output to /dev/full
};

void PrintTo(const FullCase& c, std::ostream* os) {
    *os << c.Name;
}

const FullCase FullCases[] = {
    {"Lines", "regexpr match ERROR log.txt"},
    {"Count", "regexpr match -c ERROR log.txt"},
    {"Json", "regexpr match --json ERROR log.txt"},
    {"OnlyMatching", "regexpr match -o ERROR log.txt"},
    {"LineBuffered", "regexpr match --line-buffered ERROR log.txt"},
    {"Replace", "regexpr replace ERROR FAIL log.txt"},
    {"Dump", "regexpr dump 'a|b'"},
    {"Help", "regexpr --help"},
};

class FullDevice : public testing::TestWithParam<FullCase> {};

TEST_P(FullDevice, ReportsTheErrorAndExits2) {
    const ScratchDir dir;
    dir.Write("log.txt", "ERROR one\nfine\nERROR two\n");
    const Outcome result = RunShell(dir.Path(), GetParam().Command + " > /dev/full");
    EXPECT_EQ(result.Out, FullDeviceMessage);
    EXPECT_EQ(result.ExitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Cli, FullDevice, testing::ValuesIn(FullCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A file system that fills up part-way: the `> out && mv out file` habit must not
// see success, and the output stops rather than going on with a hole in it.
TEST(FullFileSystem, StopsWithAnErrorPartWay) {
    const ScratchDir dir;
    std::string log;
    while (log.size() < 3 * 1024 * 1024) log += "ERROR at step ";
    dir.Write("log.txt", log + "\n");
    const Outcome mounted =
        RunShell(dir.Path(), "mkdir tiny && mount -t tmpfs -o size=1m tmpfs tiny 2>&1");
    if (mounted.ExitCode != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << mounted.Out;
    }
    const Outcome result =
        RunShell(dir.Path(),
                 "regexpr replace ERROR FAIL log.txt > tiny/out && echo ok; "
                 "regexpr match -n ERROR log.txt > tiny/out2 && echo ok; umount tiny");
    EXPECT_EQ(result.Out, std::string(FullDeviceMessage) + std::string(FullDeviceMessage));
}

// A reader that goes away is no error to report: with SIGPIPE ignored the write
// fails with EPIPE, and the run ends quietly.
TEST(ClosedPipe, EndsQuietly) {
    const ScratchDir dir;
    std::string lines;
    for (int i = 0; i < 200000; ++i) lines += "y\n";
    dir.Write("many.txt", lines);
    const Outcome result =
        RunShell(dir.Path(), "trap '' PIPE; regexpr match y many.txt 2>err | head -n 1; cat err");
    EXPECT_EQ(result.Out, "y\n");
}

// Memory that runs out (a line longer than the address space allows, printed
// whole) is an error message and status 2, not an abort.
TEST(OutOfMemory, IsAnErrorNotAnAbort) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer maps its shadow memory beyond any ulimit -v";
#endif
    const ScratchDir dir;
    constexpr size_t LineSize = 48 * 1024 * 1024;
    dir.Write("long.txt", std::string(LineSize, 'a') + "\n");
    const Outcome result =
        RunShell(dir.Path(), "ulimit -v 40000 && regexpr match -n a long.txt > /dev/null");
    EXPECT_EQ(result.Out, "regexpr: out of memory\n");
    EXPECT_EQ(result.ExitCode, 2);
}

}  // namespace
}  // namespace cli_test
