// tests/cli/walk_filters_test.cpp: what `match -r` leaves out, as ripgrep does
// (hidden entries, what .gitignore names, binary files) and as grep's --include,
// --exclude and --exclude-dir say; and how a binary file named on the command
// line is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

struct WalkCase {
    std::vector<std::string> Flags;  // before "-rl needle"
    std::string Out;                 // the files listed, in name order
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << Printable(c.Flags);
}

// Every file holds "needle"; which of them a walk reads shows in -l's list.
class WalkFilters : public testing::TestWithParam<WalkCase> {
  protected:
    void SetUp() override {
        for (const char* folder : {"build/deep", "src/.cache", "logs", "docs/build"}) {
            std::filesystem::create_directories(Folder.Path() / folder);
        }
        Folder.Write(".gitignore", "# generated\n/build/\n*.log\n!keep.log\ndocs/*.tmp\n");
        for (const char* file :
             {"build/deep/a.txt", "docs/build/b.txt", "docs/c.tmp", "src/d.tmp", "src/e.c",
              "src/f.h", "src/.cache/g", ".hidden", "logs/x.log", "logs/keep.log"}) {
            Folder.Write(file, "needle\n");
        }
        Folder.Write("src/bin.o", std::string("needle\0bytes\n", 13));
    }
    ScratchDir Folder;
};

const WalkCase WalkCases[] = {
    // /build/ is anchored: docs/build stays; *.log everywhere but keep.log;
    // docs/*.tmp is anchored by its '/', so src/d.tmp stays.
    {{}, "docs/build/b.txt\nlogs/keep.log\nsrc/d.tmp\nsrc/e.c\nsrc/f.h\n"},
    {{"--hidden"},
     ".hidden\ndocs/build/b.txt\nlogs/keep.log\nsrc/.cache/g\nsrc/d.tmp\nsrc/e.c\nsrc/f.h\n"},
    {{"--no-ignore"},
     "build/deep/a.txt\ndocs/build/b.txt\ndocs/c.tmp\nlogs/keep.log\nlogs/x.log\nsrc/d.tmp\n"
     "src/e.c\nsrc/f.h\n"},
    {{"-a"}, "docs/build/b.txt\nlogs/keep.log\nsrc/bin.o\nsrc/d.tmp\nsrc/e.c\nsrc/f.h\n"},
    {{"-u"},
     ".hidden\nbuild/deep/a.txt\ndocs/build/b.txt\ndocs/c.tmp\nlogs/keep.log\n"
     "logs/x.log\nsrc/.cache/g\nsrc/bin.o\nsrc/d.tmp\nsrc/e.c\nsrc/f.h\n"},
    {{"--include", "*.c", "--include", "*.h"}, "src/e.c\nsrc/f.h\n"},
    {{"--exclude", "*.tmp"}, "docs/build/b.txt\nlogs/keep.log\nsrc/e.c\nsrc/f.h\n"},
    {{"--exclude-dir", "src", "--exclude-dir", "b*"}, "logs/keep.log\n"},
};

TEST_P(WalkFilters, LeaveOutWhatTheySay) {
    std::vector<std::string> args{"match"};
    args.insert(args.end(), GetParam().Flags.begin(), GetParam().Flags.end());
    args.insert(args.end(), {"-rl", "needle"});
    const Outcome result = RunCliIn(Folder.Path(), args);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out, GetParam().Out);
}

INSTANTIATE_TEST_SUITE_P(Cli, WalkFilters, testing::ValuesIn(WalkCases));

// A name given on the command line is read whatever the filters say.
TEST_F(WalkFilters, NamedFilesAreAlwaysRead) {
    const Outcome result =
        RunCliIn(Folder.Path(), {"match", "-l", "needle", ".hidden", "logs/x.log"});
    EXPECT_EQ(result.Out, ".hidden\nlogs/x.log\n");
}

// A file with a NUL in its first block: one line says it matched, unless -a;
// counts and names are as for any file.
TEST(BinaryFile, SaysItMatchesInsteadOfPrintingBytes) {
    const ScratchDir dir;
    const std::string file = dir.Write("prog", std::string("\x7f"
                                                           "ELF\0\0x ELF\nELF again\n",
                                                           22));
    const Outcome lines = RunCli({"match", "ELF", file});
    EXPECT_EQ(lines.Out, "regexpr: " + file + ": binary file matches\n");
    EXPECT_EQ(lines.ExitCode, 0);
    EXPECT_EQ(RunCli({"match", "-c", "ELF", file}).Out, "2\n");
    EXPECT_EQ(RunCli({"match", "zzz", file}).ExitCode, 1);
    EXPECT_EQ(RunCli({"match", "-a", "again", file}).Out, "ELF again\n");
}

}  // namespace
}  // namespace cli_test
