// regexpr/submatch_marks.cpp: what the failure memo's marks come to mean inside the bodies
// of look-arounds and atomic groups (memo_rows.hpp argues why).
//
// A mark made inside a body is logged with the path that made it, and settled when that
// path ends, in one of three ways:
// - the path fails before its body matches: the body cannot reach its end from the
//   pair, a plain failure, as everywhere else;
// - an atomic group commits with the pair on its path: from the pair, that group's body
//   reaches its end as it did now; should the search come back past the group, the
//   pair means that each later visit of the group fails as a whole (tag +n: n groups
//   around the pair fail, the innermost first);
// - a look-around's body matches with the pair on its path: from the pair, that body
//   matches (tag -(n+1): the n atomic groups between the pair and the look-around end
//   with it). Where the body captures, the tag names a record of the slots the path
//   set after the pair, which the shortcut sets again.
// A repeat's range of ends settles so up to the end its path took; the ends above it are
// plain failures.
#include <algorithm>

#include "regexpr/matcher.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

// The memo said that (row, at) was met before. Without a tag the path fails; with one,
// the visits it names fail, or the look-around it names matches.
const uint8_t* Matcher::MemoHit(size_t row, size_t at, const char*& cursor) {
    const MemoTag* found = Scratch.Failures.TagOf(row, at);
    if (found == nullptr) return nullptr;
    const int32_t tag = found->Outcome;
    std::vector<RunningSubmatch>& running = Scratch.Submatches;
    std::vector<SubmatchMark>& marks = Scratch.SubmatchMarks;
    if (tag < 0) {
        if (!ReplayCaptures(*found)) return nullptr;
        const size_t index = running.size() - static_cast<size_t>(-tag);
        return LookAroundMatched(index, cursor);
    }
    // The visits from `index` on fail; so does every pair their path went through.
    const size_t index = running.size() - static_cast<size_t>(tag);
    const RunningSubmatch open = running[index];
    for (size_t i = open.MarksBefore; i < marks.size(); ++i) {
        NarrowToPath(marks[i]);
        Scratch.Failures.SetTag(marks[i].Row, marks[i].From, marks[i].To,
                                {.Outcome = marks[i].Depth - static_cast<int32_t>(index)});
    }
    marks.resize(open.MarksBefore);
    running.resize(index);
    UnwindTo(open.Frame);
    return nullptr;
}

// A range of a repeat's ends comes down to those up to the one its path took. The ends
// above it failed for good. The ones below were never tried, but a later visit of the
// repeat that meets one of them tries the greater ends first and comes to the same
// one: they share its meaning.
void Matcher::NarrowToPath(SubmatchMark& mark) {
    if (mark.Repeat == 0) return;
    size_t path = mark.Path;
    if (mark.Framed) {
        // The frame tells the count the path took now; once it is gone, the path took
        // the fewest.
        const BacktrackStack& stack = Scratch.Stack;
        path = mark.From;
        if (stack.Size() > mark.Height) {
            const Frame& frame = stack.At(mark.Height);
            if (frame.Kind() == FrameKind::TryFewer && frame.Repeat() == mark.Repeat &&
                static_cast<size_t>(frame.Start() - State.MemoBase) == mark.RepeatStart) {
                // A repeat of UTF-8 characters keeps the bytes it took, any other the
                // count of its one-byte units.
                const bool codePoints =
                    IsCodePointItem(OpOf(RepeatOperand(Pattern.At(mark.Repeat))));
                path = mark.RepeatStart +
                       static_cast<size_t>(codePoints ? frame.Span() : frame.Count());
            }
        }
    }
    path = std::clamp(path, mark.From, mark.To - 1);
    mark.To = path + 1;
    mark.Repeat = 0;
}

// The atomic group whose frame lies at `frame` commits: the marks its body made since
// `from` that still stand on the path now stand for the group's visit.
void Matcher::CommitMarks(size_t from, size_t frame) {
    std::vector<SubmatchMark>& marks = Scratch.SubmatchMarks;
    const BacktrackStack& stack = Scratch.Stack;
    // The commit keeps only the body's values to restore, from `frame` on: each mark
    // moves down with the frames made after it, so that heights still tell which values
    // a path set after its mark.
    size_t kept = 0;
    size_t next = frame + 1;
    for (size_t i = from; i < marks.size(); ++i) {
        NarrowToPath(marks[i]);
        ++marks[i].Committed;
        for (; next < marks[i].Height; ++next) kept += stack.At(next).IsRestore() ? 1 : 0;
        marks[i].Height = frame + kept;
    }
}

// The look-around at `index` among the running submatches has matched: the marks since
// `from` lie on the path that matched.
void Matcher::SettleMarksOfMatch(size_t from, size_t index) {
    std::vector<SubmatchMark>& marks = Scratch.SubmatchMarks;
    FailureMemo& memo = Scratch.Failures;
    const uint8_t* node = Pattern.At(Scratch.Submatches[index].Node);
    // A negative look-around keeps none of its body's captures.
    const bool captures = !IsNegativeLookAround(OpOf(node)) && Pattern.Captures(node);
    const int32_t record = captures && from < marks.size() ? RecordCaptures(index) : -1;
    for (size_t i = from; i < marks.size(); ++i) {
        NarrowToPath(marks[i]);
        memo.SetTag(marks[i].Row, marks[i].From, marks[i].To,
                    {.Outcome = -(marks[i].Depth - static_cast<int32_t>(index)),
                     .Record = record,
                     .Height = marks[i].Height});
    }
    marks.resize(from);
}

// The matcher is about to undo the frame below the stack's top: every path that made a
// mark above it has failed.
void Matcher::SettleSubmatchMarks() {
    std::vector<SubmatchMark>& marks = Scratch.SubmatchMarks;
    const size_t size = Scratch.Stack.Size();
    while (!marks.empty() && marks.back().Height >= size) {
        const SubmatchMark& mark = marks.back();
        if (mark.Committed > 0)
            Scratch.Failures.SetTag(mark.Row, mark.From, mark.To, {.Outcome = mark.Committed});
        marks.pop_back();
    }
    MarksLogged = !marks.empty();
}

}  // namespace regexpr::detail
