// tests/cli/dry_run_test.cpp: `replace --dry-run` prints what the replacement would
// change as `diff -u` does, changes nothing, and says by its exit status whether
// anything would change.
#include <gtest/gtest.h>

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

// Numbered lines "line 1\n" .. "line N\n", with "hit" put into the lines named.
std::string NumberedLines(int count, const std::vector<int>& hits) {
    std::string text;
    for (int k = 1; k <= count; ++k) {
        text += "line " + std::to_string(k);
        for (const int hit : hits) text += hit == k ? " hit" : "";
        text += '\n';
    }
    return text;
}

struct DiffCase {
    const char* Name;
    std::string Content;
    std::string Expression;
    std::string Replacement;
};

// The hunks must be diff's own: its context, the merging of hunks whose gap is
// at most six lines, runs of changes with their old lines first, the counts of
// one and of nothing, a last line without its line end, and CR LF kept.
TEST(DryRun, PrintsWhatDiffPrints) {
    const std::vector<DiffCase> cases{
        {"one change in the middle", NumberedLines(12, {6}), "hit", "HIT"},
        {"gap of six lines: one hunk", NumberedLines(20, {3, 10}), "hit", "HIT"},
        {"gap of seven lines: two hunks", NumberedLines(20, {3, 11}), "hit", "HIT"},
        {"a run of changes, first and last lines", NumberedLines(9, {1, 2, 3, 9}), "hit", "X"},
        {"a one-line file", "hit\n", "hit", "HIT"},
        {"last line without its line end", "a\nb\nc hit", "hit", "HIT"},
        {"unchanged last line without its line end", "hit\nb", "hit", "HIT"},
        {"the last line emptied", "a\nhit", "hit", ""},
        {"CR LF lines", "a\r\nhit\r\nb\r\n", "hit", "HIT"},
        {"a replacement that adds a line", "a\nhit\nb\n", "hit", "x\ny"},
    };
    for (const DiffCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const ScratchDir dir;
        dir.Write("f", test.Content);
        dir.Write("expr", test.Expression);
        dir.Write("repl", test.Replacement);
        const Outcome dry =
            RunCliIn(dir.Path(), {"replace", "--dry-run", test.Expression, test.Replacement, "f"});
        EXPECT_EQ(dry.Err, "");
        EXPECT_EQ(dry.ExitCode, 0);
        EXPECT_EQ(Contents(dir.Path() / "f"), test.Content);
        const Outcome diff = RunShell(dir.Path(),
                                      "regexpr replace \"$(cat expr)\" \"$(cat repl)\" f > f.new "
                                      "&& diff -u --label a/f --label b/f f f.new");
        EXPECT_EQ(dry.Out, diff.Out);
    }
}

TEST(DryRun, NothingToChangeExitsOne) {
    const ScratchDir dir;
    const std::string file = dir.Write("f", "abc\n");
    const Outcome none = RunCli({"replace", "--dry-run", "x", "y", file});
    EXPECT_EQ(none.Out, "");
    EXPECT_EQ(none.ExitCode, 1);
    // With --in-place too, the dry run wins: the file stays as it is.
    const Outcome both = RunCli({"replace", "--in-place", "--dry-run", "b", "B", file});
    EXPECT_EQ(both.Out, "--- a/" + file + "\n+++ b/" + file + "\n@@ -1 +1 @@\n-abc\n+aBc\n");
    EXPECT_EQ(both.ExitCode, 0);
    EXPECT_EQ(Contents(file), "abc\n");
    const Outcome templateLines =
        RunCli({"replace", "--dry-run", "--template-lines", "b", "B", file});
    EXPECT_EQ(templateLines.ExitCode, 2);
    EXPECT_NE(templateLines.Err, "");
}

}  // namespace
}  // namespace cli_test
