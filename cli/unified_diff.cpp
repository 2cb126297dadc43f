// cli/unified_diff.cpp: implements UnifiedDiff, the hunks of `replace --dry-run`.
#include "unified_diff.hpp"

#include <algorithm>
#include <utility>

namespace regexpr::cli {

namespace {

// Lines of unchanged text shown around each change, diff -u's default.
constexpr int ContextLines = 3;

// The lines a piece of text spans: each LF ends one, and bytes after the last LF
// make one more (a last line without its line end).
int64_t LineCount(std::string_view unit) {
    int64_t lines = 0;
    for (const char byte : unit) lines += byte == '\n' ? 1 : 0;
    return lines + (!unit.empty() && unit.back() != '\n' ? 1 : 0);
}

// diff's range: the first line and the count, the count left out when it is 1; an
// empty side names the line before it.
std::string Range(int64_t first, int64_t count) {
    if (count == 1) return std::to_string(first);
    return std::to_string(count == 0 ? first - 1 : first) + "," + std::to_string(count);
}

}  // namespace

UnifiedDiff::UnifiedDiff(std::string_view name, Writer write)
    : Name(name), Write(std::move(write)) {}

void UnifiedDiff::Add(std::string_view before, std::string_view after) {
    const bool changed = before != after;
    // The numbers of the lines after this one: a hunk closed below ends with it.
    OldLine += LineCount(before);
    NewLine += LineCount(after);
    if (changed) {
        if (Hunk.empty()) OpenHunk();
        Hunk.push_back({std::string(before), std::string(after)});
        Trailing = 0;
    } else if (!Hunk.empty()) {
        Hunk.push_back({std::string(before), std::string(before)});
        // Two changes closer than twice the context share one hunk, as with diff.
        if (++Trailing > 2 * ContextLines) {
            WriteHunk();
            Before.assign(Hunk.end() - ContextLines, Hunk.end());
            Hunk.clear();
        }
    } else {
        Before.push_back({std::string(before), std::string(before)});
        if (Before.size() > ContextLines) Before.pop_front();
    }
}

bool UnifiedDiff::Finish() {
    if (!Hunk.empty()) WriteHunk();
    Hunk.clear();
    return AnyChange;
}

void UnifiedDiff::OpenHunk() {
    Hunk.assign(Before.begin(), Before.end());
    Before.clear();
}

void UnifiedDiff::WriteHunk() {
    // Context beyond the three lines after the last change belongs to the next hunk.
    const size_t kept = Hunk.size() - static_cast<size_t>(std::max(0, Trailing - ContextLines));
    int64_t oldCount = 0;
    int64_t newCount = 0;
    for (size_t k = 0; k < kept; ++k) {
        oldCount += LineCount(Hunk[k].Before);
        newCount += LineCount(Hunk[k].After);
    }
    // The hunk ends where the lines read so far end, less the context not kept.
    int64_t oldDropped = 0;
    for (size_t k = kept; k < Hunk.size(); ++k) oldDropped += LineCount(Hunk[k].Before);
    const int64_t oldFirst = OldLine - oldDropped - oldCount;
    const int64_t newFirst = NewLine - oldDropped - newCount;
    if (!AnyChange) Write("--- a/" + Name + "\n+++ b/" + Name + "\n");
    AnyChange = true;
    Write("@@ -" + Range(oldFirst, oldCount) + " +" + Range(newFirst, newCount) + " @@\n");
    // A run of changed lines shows all its old lines, then all its new ones.
    for (size_t k = 0; k < kept;) {
        if (!Hunk[k].Changed()) {
            WriteLines(' ', Hunk[k++].Before);
            continue;
        }
        size_t end = k;
        while (end < kept && Hunk[end].Changed()) ++end;
        for (size_t j = k; j < end; ++j) WriteLines('-', Hunk[j].Before);
        for (size_t j = k; j < end; ++j) WriteLines('+', Hunk[j].After);
        k = end;
    }
}

void UnifiedDiff::WriteLines(char mark, std::string_view unit) {
    while (!unit.empty()) {
        const size_t end = unit.find('\n');
        const std::string_view line =
            unit.substr(0, end == std::string_view::npos ? unit.size() : end + 1);
        Write(std::string(1, mark));
        Write(line);
        if (line.back() != '\n') Write("\n\\ No newline at end of file\n");
        unit.remove_prefix(line.size());
    }
}

}  // namespace regexpr::cli
