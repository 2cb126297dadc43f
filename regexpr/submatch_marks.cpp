// regexpr/submatch_marks.cpp: the failure memo's marks inside the bodies of look-arounds
// and atomic groups (memo_rows.hpp argues which of them hold).
#include "regexpr/matcher.hpp"

namespace regexpr::detail {

// A body matched: the marks it made since `from` that have not failed lie on the path
// that matched, or on paths it leaves untried, so they go.
void Matcher::ForgetSubmatchMarks(size_t from) {
    std::vector<SubmatchMark>& marks = Scratch.SubmatchMarks;
    if (Scratch.Failures.IsActive()) {
        for (size_t i = from; i < marks.size(); ++i)
            Scratch.Failures.UnmarkRange(marks[i].Row, marks[i].From, marks[i].To);
    }
    marks.resize(from);
}

// The matcher is about to undo the frame below the stack's top: every mark made above
// it has failed for good.
void Matcher::SettleSubmatchMarks() {
    std::vector<SubmatchMark>& marks = Scratch.SubmatchMarks;
    const size_t size = Scratch.Stack.Size();
    while (!marks.empty() && marks.back().Height >= size) marks.pop_back();
}

}  // namespace regexpr::detail
