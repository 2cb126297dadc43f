// tests/cli/in_place_test.cpp: sed's habits in `replace`: --in-place[=SUFFIX]
// edits files through mirev-local's temporary file and rename, -r walks folders
// with match's filters, and -i and \1 are warned about, since here they mean
// something else than in sed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(InPlace, RewritesTheFileKeepingLineEndsAndMode) {
    const ScratchDir dir;
    const std::string file = dir.Write("app.log", "error one\r\nfine\nerror two");
    chmod(file.c_str(), 0640);
    const Outcome result = RunCli({"replace", "--in-place", "error", "E", file});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(Contents(file), "E one\r\nfine\nE two");
    struct stat info {};
    stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Only the file remains: the temporary one took its place.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(InPlace, SuffixKeepsTheOldContent) {
    const ScratchDir dir;
    const std::string file = dir.Write("a.conf", "root=%ROOT%\n");
    const Outcome result = RunCli({"replace", "--in-place=.orig", "%ROOT%", "/opt", file});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(Contents(file), "root=/opt\n");
    EXPECT_EQ(Contents(file + ".orig"), "root=%ROOT%\n");
}

// A file that cannot be written keeps its old content, and the run says so.
TEST(InPlace, FailureLeavesTheFileAsItWas) {
    const ScratchDir dir;
    const std::string file = dir.Write("a.txt", "aaa\n");
    const Outcome missing =
        RunCli({"replace", "--in-place", "a", "b", (dir.Path() / "none.txt").string(), file});
    EXPECT_NE(missing.Err, "");
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_EQ(Contents(file), "bbb\n");
    const Outcome standardInput = RunCli({"replace", "--in-place", "a", "b"}, "a\n");
    EXPECT_EQ(standardInput.Err,
              "regexpr: --in-place edits files; standard input has none to edit\n");
    EXPECT_EQ(standardInput.ExitCode, 2);
}

TEST(InPlace, RecursiveWithTheWalkFilters) {
    const ScratchDir dir;
    std::filesystem::create_directories(dir.Path() / "d" / "e");
    dir.Write("d/e/f.txt", "aaa\n");
    dir.Write("d/.hidden", "aaa\n");
    dir.Write("d/skip.tmp", "aaa\n");
    const Outcome result =
        RunCliIn(dir.Path(), {"replace", "-r", "--exclude", "*.tmp", "--in-place", "a", "b", "d"});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(Contents(dir.Path() / "d/e/f.txt"), "bbb\n");
    EXPECT_EQ(Contents(dir.Path() / "d/.hidden"), "aaa\n");
    EXPECT_EQ(Contents(dir.Path() / "d/skip.tmp"), "aaa\n");
    // Without --in-place, the walk prints what the files would become.
    EXPECT_EQ(RunCliIn(dir.Path(), {"replace", "-r", "b", "c", "d"}).Out, "ccc\naaa\n");
}

// The sed habits that mean something else here are never silent.
TEST(SedHabits, AreWarnedAbout) {
    const ScratchDir dir;
    const std::string file = dir.Write("app.log", "error\n");
    const Outcome ignoreCase = RunCli({"replace", "-i", "ERROR", "E", file});
    EXPECT_EQ(ignoreCase.Err,
              "regexpr: warning: -i is ignore-case here, not sed's in-place edit: the files are "
              "not changed; write --in-place to edit them\n");
    EXPECT_EQ(ignoreCase.Out, "E\n");
    EXPECT_EQ(Contents(file), "error\n");
    const Outcome sedGroup = RunCli({"replace", "(e)rror", "\\1", file});
    EXPECT_EQ(sedGroup.Err,
              "regexpr: warning: \\1 in REPLACEMENT is a backslash and a digit here; a group is "
              "written $1\n");
    EXPECT_EQ(sedGroup.Out, "\\1\n");
    EXPECT_EQ(RunCli({"replace", "--literal", "(e)rror", "\\1", file}).Err, "");
}

}  // namespace
}  // namespace cli_test
