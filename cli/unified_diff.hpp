// cli/unified_diff.hpp: writes the changes `replace --dry-run` would make as a
// unified diff, the form `diff -u` and patch(1) use, while the lines stream by.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace regexpr::cli {

// Takes each line of a file beside what it becomes, both with their line ends, and
// writes the hunks that differ with three lines of context, as `diff -u --label
// a/NAME --label b/NAME` prints them. A line is paired with its own replacement, so
// memory stays at one hunk. A replaced text may hold line feeds: it then counts as
// that many lines on the new side.
class UnifiedDiff {
  public:
    using Writer = std::function<void(std::string_view)>;
    UnifiedDiff(std::string_view name, Writer write);

    void Add(std::string_view before, std::string_view after);
    // Writes the last hunk; returns whether the file would change at all.
    bool Finish();

  private:
    struct Entry {
        std::string Before;
        std::string After;  // equal to Before for a line of context
        bool Changed() const { return Before != After; }
    };
    void OpenHunk();
    void WriteHunk();
    void WriteLines(char mark, std::string_view unit);

    std::string Name;
    Writer Write;
    bool AnyChange = false;
    int64_t OldLine = 1;  // the number of the next line on each side
    int64_t NewLine = 1;
    std::deque<Entry> Before;  // the last unchanged lines, context for a hunk to come
    std::vector<Entry> Hunk;   // empty when no hunk is open
    int Trailing = 0;          // unchanged lines at the end of the open hunk
};

}  // namespace regexpr::cli
