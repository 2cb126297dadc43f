// tests/cli/grep_options_test.cpp: grep's everyday options on `match`, run in a
// folder of three small files: what each prints and its exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

struct GrepCase {
    std::vector<std::string> Args;  // after "match"
    std::string Out;
    int ExitCode;
};

void PrintTo(const GrepCase& c, std::ostream* os) {
    *os << Printable(c.Args);
}

// fruit.txt has LF line ends, its last line none; more.txt has CR LF; none.txt
// matches nothing; patterns.txt holds two expressions for -f.
class GrepOptions : public testing::TestWithParam<GrepCase> {
  protected:
    void SetUp() override {
        Folder.Write("fruit.txt", "apple\nbanana\ncherry pie\npie");
        Folder.Write("more.txt", "banana split\r\ndate\r\n");
        Folder.Write("none.txt", "nothing here\n");
        Folder.Write("patterns.txt", "app\r\n^ch\n");
    }
    ScratchDir Folder;
};

const GrepCase GrepCases[] = {
    // Plain lines, each with the line end it had; LF for a last line without one.
    {{"an", "fruit.txt"}, "banana\n", 0},
    {{"pie", "fruit.txt"}, "cherry pie\npie\n", 0},
    {{"an", "more.txt"}, "banana split\r\n", 0},
    {{"zzz", "fruit.txt"}, "", 1},
    // Names come in with several files, or -H; -h leaves them out; the last wins.
    {{"an", "fruit.txt", "more.txt"}, "fruit.txt:banana\nmore.txt:banana split\r\n", 0},
    {{"-H", "an", "fruit.txt"}, "fruit.txt:banana\n", 0},
    {{"-h", "an", "fruit.txt", "more.txt"}, "banana\nbanana split\r\n", 0},
    {{"-H", "-h", "an", "fruit.txt", "more.txt"}, "banana\nbanana split\r\n", 0},
    {{"-h", "-H", "an", "fruit.txt"}, "fruit.txt:banana\n", 0},
    // -n numbers lines, after the name.
    {{"-n", "pie", "fruit.txt"}, "3:cherry pie\n4:pie\n", 0},
    {{"-Hn", "date", "more.txt"}, "more.txt:2:date\r\n", 0},
    // -o: every non-empty match on its own line, prefixes per match.
    {{"-o", "an", "fruit.txt"}, "an\nan\n", 0},
    {{"-on", "a.", "fruit.txt", "more.txt"},
     "fruit.txt:1:ap\nfruit.txt:2:an\nfruit.txt:2:an\nmore.txt:1:an\nmore.txt:1:an\n"
     "more.txt:1:a \nmore.txt:2:at\n",
     0},
    // x* matches the empty text on every line, which selects it, as in grep; -o
    // prints no empty match. The classic dialect tries it only where an x stands.
    {{"-o", "x*", "fruit.txt"}, "", 0},
    {{"-G", "-o", "x*", "fruit.txt"}, "", 1},
    // -v selects the lines without a match.
    {{"-v", "an", "fruit.txt"}, "apple\ncherry pie\npie\n", 0},
    {{"-vn", ".", "none.txt"}, "", 1},
    {{"-vo", "zzz", "fruit.txt"}, "", 0},
    // -c counts selected lines per file.
    {{"-c", "an", "fruit.txt"}, "1\n", 0},
    {{"-c", "a", "fruit.txt", "more.txt", "none.txt"}, "fruit.txt:2\nmore.txt:2\nnone.txt:0\n", 0},
    {{"-cv", "a", "fruit.txt"}, "2\n", 0},
    {{"-c", "zzz", "fruit.txt"}, "0\n", 1},
    // -l and -L name the files with and without a selected line.
    {{"-l", "an", "fruit.txt", "more.txt", "none.txt"}, "fruit.txt\nmore.txt\n", 0},
    {{"-L", "an", "fruit.txt", "more.txt", "none.txt"}, "none.txt\n", 0},
    {{"-L", "e", "fruit.txt", "more.txt"}, "", 0},
    {{"-l", "zzz", "fruit.txt"}, "", 1},
    {{"-lc", "an", "fruit.txt", "none.txt"}, "fruit.txt\n", 0},
    // -q prints nothing, whatever else is asked.
    {{"-q", "an", "fruit.txt"}, "", 0},
    {{"-q", "zzz", "fruit.txt"}, "", 1},
    {{"-qc", "an", "fruit.txt"}, "", 0},
    // -- ends the options: an expression may then begin with '-'.
    {{"--", "-b", "-"}, "", 1},
    {{"-n", "--", "-i", "none.txt", "fruit.txt"}, "", 1},
    // Long forms.
    {{"--count", "--invert-match", "--line-number", "p", "fruit.txt"}, "1\n", 0},
    {{"--files-with-matches", "--with-filename", "an", "more.txt"}, "more.txt\n", 0},
    {{"--only-matching", "--no-filename", "--quiet", "an", "more.txt"}, "", 0},
    // -w: a match no letter, digit or '_' touches; a later one in the line counts.
    {{"-w", "pie", "fruit.txt"}, "cherry pie\npie\n", 0},
    {{"-w", "an", "fruit.txt"}, "", 1},
    {{"-wo", "p[a-z]*", "fruit.txt"}, "pie\npie\n", 0},
    // -x: the whole line; its added group is never shown.
    {{"-x", "pie", "fruit.txt"}, "pie\n", 0},
    {{"-x", "apple|pie", "fruit.txt"}, "apple\npie\n", 0},
    {{"-x", "--json", "(p)ie", "fruit.txt"},
     R"({"file":"fruit.txt","line":4,"position":0,"length":3,"text":"pie","groups":[{"position":0,"length":1,"text":"p"}]})"
     "\n",
     0},
    // -F: every character as it stands.
    {{"-F", "a.", "fruit.txt"}, "", 1},
    {{"-Fc", "y p", "fruit.txt"}, "1\n", 0},
    {{"-F", "a|b", "fruit.txt"}, "", 1},
    // -e and -f: any of several expressions; the positional arguments are files.
    {{"-e", "apple", "-e", "date", "fruit.txt", "more.txt"},
     "fruit.txt:apple\nmore.txt:date\r\n",
     0},
    {{"-f", "patterns.txt", "fruit.txt"}, "apple\ncherry pie\n", 0},
    {{"-F", "-f", "patterns.txt", "-c", "more.txt"}, "0\n", 1},
    // -m stops reading a file after that many selected lines.
    {{"-m1", "a", "fruit.txt", "more.txt"}, "fruit.txt:apple\nmore.txt:banana split\r\n", 0},
    {{"-c", "-m", "1", "p", "fruit.txt"}, "1\n", 0},
    {{"-m0", "a", "fruit.txt"}, "", 1},
    // Context: '-' after the name and number of a context line, "--" between groups.
    {{"-n", "-A1", "apple", "fruit.txt"}, "1:apple\n2-banana\n", 0},
    {{"-n", "-B1", "^pie", "fruit.txt"}, "3-cherry pie\n4:pie\n", 0},
    {{"-A1", "apple|^pie", "fruit.txt"}, "apple\nbanana\n--\npie\n", 0},
    {{"-C1", "apple|^pie", "fruit.txt"}, "apple\nbanana\ncherry pie\npie\n", 0},
    {{"-A5", "-c", "apple", "fruit.txt"}, "1\n", 0},
    // After the last line -m lets through, its trailing context still goes out, as
    // grep prints it: the lines after, whether they match or not, and no further.
    {{"-m1", "-A2", "-n", "a", "fruit.txt", "more.txt"},
     "fruit.txt:1:apple\nfruit.txt-2-banana\nfruit.txt-3-cherry pie\n--\n"
     "more.txt:1:banana split\r\nmore.txt-2-date\r\n",
     0},
    {{"-m1", "-A1", "p", "fruit.txt"}, "apple\nbanana\n", 0},
    {{"-m2", "-C1", "-n", "an|ie", "fruit.txt"}, "1-apple\n2:banana\n3:cherry pie\n4-pie\n", 0},
    {{"-m1", "-v", "-A5", "-n", "e", "fruit.txt"}, "2:banana\n3-cherry pie\n4-pie\n", 0},
    {{"-m1", "-A1", "-c", "a", "fruit.txt"}, "1\n", 0},
    // -s: an unreadable file is not reported, the status still tells.
    {{"-s", "an", "missing.txt", "fruit.txt"}, "fruit.txt:banana\n", 2},
    // JSON forms of -c, -l and -v.
    {{"--json", "-c", "an", "fruit.txt", "none.txt"},
     "{\"file\":\"fruit.txt\",\"count\":1}\n{\"file\":\"none.txt\",\"count\":0}\n",
     0},
    {{"--json", "-l", "an", "fruit.txt", "none.txt"}, "{\"file\":\"fruit.txt\"}\n", 0},
    {{"--json", "-v", "a|p", "fruit.txt", "none.txt"},
     "{\"file\":\"none.txt\",\"line\":1,\"text\":\"nothing here\"}\n",
     0},
    // grep's dialect switches are taken.
    {{"-E", "-P", "-G", "--classic", "-c", "an", "fruit.txt"}, "1\n", 0},
};

TEST_P(GrepOptions, PrintAndExitAsGrep) {
    const GrepCase& c = GetParam();
    std::vector<std::string> args{"match"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const Outcome result = RunCliIn(Folder.Path(), args);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_EQ(result.ExitCode, c.ExitCode);
}

INSTANTIATE_TEST_SUITE_P(Cli, GrepOptions, testing::ValuesIn(GrepCases));

// An expression that begins with '-' after --, and "-" for standard input.
TEST(EndOfOptions, ExpressionBeginsWithDash) {
    const Outcome result = RunCli({"match", "--", "-b", "-"}, "a-b\nab\n");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out, "a-b\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(RunCli({"match", "-b"}, "a-b").ExitCode, 2);
}

// -q stops at the first selected line: an unreadable input after it is never opened,
// and one before it does not spoil the success.
TEST(Quiet, SucceedsOnceALineIsSelected) {
    const ScratchDir dir;
    const std::string good = dir.Write("good.txt", "yes");
    const std::string missing = (dir.Path() / "missing.txt").string();
    const Outcome stopsEarly = RunCli({"match", "-q", "yes", good, missing});
    EXPECT_EQ(stopsEarly.Err, "");
    EXPECT_EQ(stopsEarly.ExitCode, 0);
    const Outcome errorFirst = RunCli({"match", "-q", "yes", missing, good});
    EXPECT_NE(errorFirst.Err, "");
    EXPECT_EQ(errorFirst.ExitCode, 0);
    EXPECT_EQ(RunCli({"match", "-q", "no", missing, good}).ExitCode, 2);
}

// -z: lines end at NUL bytes, and go out with one.
TEST(NulData, LinesEndAtNul) {
    const Outcome result = RunCli({"match", "-z", "b"}, std::string("a\nb\0c\0b", 7));
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out, std::string("a\nb\0b\n", 6));
}

struct RefusedCase {
    std::vector<std::string> Args;
    std::string Err;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << Printable(c.Args);
}

// A command line that is not understood says what to do instead, exit status 2.
const RefusedCase RefusedCases[] = {
    {{"grep", "foo"},
     "regexpr: 'grep' is not a command; the commands are match, replace and dump\n"
     "  help: to search as grep does, type: regexpr match [OPTIONS] EXPR [FILE...]\n"},
    {{"sed", "s/a/b/"},
     "regexpr: 'sed' is not a command; the commands are match, replace and dump\n"
     "  help: for sed's s/EXPR/TEXT/g, type: regexpr replace EXPR TEXT [FILE...]\n"},
    {{"foo"},
     "regexpr: 'foo' is not a command; the commands are match, replace and dump\n"
     "  help: to search for 'foo', type: regexpr match 'foo' [FILE...]\n"},
    {{"match", "--frobnicate", "a"},
     "regexpr: The following argument was not expected: --frobnicate\n"
     "  help: 'regexpr match --help' lists the options; put -- before an expression that "
     "begins with '-'\n"},
    {{"match"},
     "regexpr: no expression given\n"
     "  help: regexpr match [OPTIONS] EXPR [FILE...], or -e EXPR, or -f FILE\n"},
};

class Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, SaysWhatToType) {
    const Outcome result = RunCli(GetParam().Args);
    EXPECT_EQ(result.Err, GetParam().Err);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.ExitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Cli, Refused, testing::ValuesIn(RefusedCases));

class Recursive : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(Folder.Path() / "src" / "deep");
        std::filesystem::create_directories(Folder.Path() / "empty");
        Folder.Write("top.txt", "needle\n");
        Folder.Write("src/b.txt", "hay\nneedle two\n");
        Folder.Write("src/a.txt", "needle one\n");
        Folder.Write("src/deep/c.txt", "needle three");
    }
    ScratchDir Folder;
};

// Entries in name order, folders walked where they stand, names joined with '/'.
TEST_F(Recursive, WalksAFolderInNameOrder) {
    const Outcome result = RunCliIn(Folder.Path(), {"match", "-rn", "needle", "src"});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out,
              "src/a.txt:1:needle one\nsrc/b.txt:2:needle two\nsrc/deep/c.txt:1:needle three\n");
}

// Without a name, -r searches the current folder and names files without "./".
TEST_F(Recursive, CurrentFolderWhenNoName) {
    const Outcome result = RunCliIn(Folder.Path(), {"match", "-rl", "needle"});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out, "src/a.txt\nsrc/b.txt\nsrc/deep/c.txt\ntop.txt\n");
}

// A single file named with -r is searched as grep searches it: without its name.
TEST_F(Recursive, SingleFileKeepsNoName) {
    const Outcome result = RunCliIn(Folder.Path(), {"match", "-r", "needle", "top.txt"});
    EXPECT_EQ(result.Out, "needle\n");
    const Outcome counted = RunCliIn(Folder.Path(), {"match", "-rc", "needle", "src/", "top.txt"});
    EXPECT_EQ(counted.Out, "src/a.txt:1\nsrc/b.txt:1\nsrc/deep/c.txt:1\ntop.txt:1\n");
}

// Symbolic links met inside a folder are skipped, as grep -r skips them.
TEST_F(Recursive, SkipsSymbolicLinksInside) {
    std::filesystem::create_symlink(Folder.Path() / "top.txt", Folder.Path() / "src" / "link.txt");
    const Outcome result = RunCliIn(Folder.Path(), {"match", "-rc", "needle", "src"});
    EXPECT_EQ(result.Out, "src/a.txt:1\nsrc/b.txt:1\nsrc/deep/c.txt:1\n");
}

// Without -r a folder is an input that cannot be read.
TEST_F(Recursive, FolderWithoutRecursionIsAnError) {
    const Outcome result = RunCliIn(Folder.Path(), {"match", "needle", "src", "top.txt"});
    EXPECT_EQ(result.Err, "regexpr: src: Is a directory\n");
    EXPECT_EQ(result.Out, "top.txt:needle\n");
    EXPECT_EQ(result.ExitCode, 2);
}

}  // namespace
}  // namespace cli_test
