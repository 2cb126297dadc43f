// tests/pattern/long_match_test.cpp: matches of megabytes whose groups the backtracking
// matcher cannot read, because its stack would outgrow its limit, are found with their
// groups by the default engine: a JSON string value of 4 MiB with escapes inside, and a
// loop over groups of as many bytes, in both dialects. The backtracker alone still ends
// each of them with 1014, which shows that the search took the other way.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/walk.hpp"
#include "regexpr/errors.hpp"
#include "regexpr/pattern.hpp"

namespace regexpr {
namespace {

// Past what the backtracker's default stack holds for either expression: one entry or
// more per iteration of the loop, and the default limit is about eight million.
constexpr size_t LongMatchBytes = size_t{4} << 20;

// The backtracker's stack in the runs that show it gives up: an eighth of the default,
// which the search passes as surely as the default (its stack grows with the subject),
// at an eighth of the memory (the default alone is 200 MB of stack).
constexpr int64_t ShownBacktrackLimit = DefaultBacktrackLimit / 8;

constexpr int BacktrackLimitError = 1014;

// A match as Walk lists it: "[0:s-e 1:s-e ...]", "-" for a group that is unset.
std::string Listed(const std::vector<std::optional<Span>>& groups) {
    std::string out = "[";
    for (size_t n = 0; n < groups.size(); ++n) {
        if (n > 0) out += ' ';
        out += std::to_string(n) + ':';
        out += groups[n] ? std::to_string(groups[n]->Start) + '-' + std::to_string(groups[n]->End)
                         : std::string("-");
    }
    return out + "]";
}

struct LongSubject {
    std::string Text;
    std::string Walk;  // every match with its groups, as Walk lists them
};

// The string in JSON with its groups under "(([^"\\]|\\.)*)": the whole string, its
// contents, and the last character or escape of them.
std::string ListedString(size_t openingQuote, std::string_view contents, size_t lastUnit) {
    const size_t start = openingQuote + 1;
    const size_t end = start + contents.size();
    return Listed({Span{openingQuote, end + 1}, Span{start, end},
                   Span{start + contents.size() - lastUnit, end}});
}

// {"payload": "...", "n": 1} with a value of LongMatchBytes: plain text, a two-byte
// UTF-8 character and the escapes \" \\ \n \u00e9, ending with \".
LongSubject JsonDocument() {
    constexpr std::string_view Unit = "lorem \\\"ipsum\\\" \xC3\xA9 \\\\ dolor\\n \\u00e9 ";
    constexpr std::string_view LastUnit = "\\\"";
    std::string value;
    while (value.size() < LongMatchBytes) value += Unit;
    value += LastUnit;
    const std::string head = R"({"payload": ")";
    LongSubject out;
    out.Text = head + value + R"(", "n": 1})";
    const size_t valueQuote = head.size() - 1;
    const size_t nQuote = valueQuote + value.size() + 4;
    out.Walk = ListedString(1, "payload", 1) + ' ' +
               ListedString(valueQuote, value, LastUnit.size()) + ' ' +
               ListedString(nQuote, "n", 1);
    return out;
}

// "zz", then "abcd" over and over for LongMatchBytes, then "x": one match from the first
// "ab" to the x, whose groups hold the last "ab" and the last "cd" (and the loop's body,
// when it is a group, the last "cd" too). The arguments number the groups.
LongSubject GroupLoop(int abGroup, int cdGroup, int groupCount, int outerGroup) {
    constexpr std::string_view Lead = "zz";
    LongSubject out;
    out.Text = Lead;
    while (out.Text.size() < Lead.size() + LongMatchBytes) out.Text += "abcd";
    out.Text += 'x';
    const size_t end = out.Text.size();
    const size_t lastCd = end - 3;
    std::vector<std::optional<Span>> groups(static_cast<size_t>(groupCount) + 1);
    groups[0] = Span{Lead.size(), end};
    groups[static_cast<size_t>(abGroup)] = Span{lastCd - 2, lastCd};
    groups[static_cast<size_t>(cdGroup)] = Span{lastCd, lastCd + 2};
    if (outerGroup > 0) groups[static_cast<size_t>(outerGroup)] = Span{lastCd, lastCd + 2};
    out.Walk = Listed(groups);
    return out;
}

struct LongMatchCase {
    const char* Name;
    std::string_view Expression;
    Dialect Syntax;
    LongSubject (*Subject)();
};

void PrintTo(const LongMatchCase& row, std::ostream* out) {
    *out << row.Name;
}

const LongMatchCase LongMatchCases[] = {
    {"JsonStringExtended", R"re("(([^"\\]|\\.)*)")re", Dialect::Extended, JsonDocument},
    {"JsonStringClassic", R"re("(([^"\\]|\\.)*)")re", Dialect::Classic, JsonDocument},
    {"GroupLoopExtended", "(?:(ab)|(cd))*x", Dialect::Extended,
     [] { return GroupLoop(1, 2, 2, 0); }},
    // The classic dialect has no group that does not capture: the loop's body is group 1.
    {"GroupLoopClassic", "((ab)|(cd))*x", Dialect::Classic, [] { return GroupLoop(2, 3, 3, 1); }},
};

class LongMatch : public testing::TestWithParam<LongMatchCase> {};

TEST_P(LongMatch, DefaultEngineFindsItWithItsGroups) {
    const LongMatchCase& row = GetParam();
    const LongSubject subject = row.Subject();
    const Pattern pattern(row.Expression, {.Syntax = row.Syntax});
    try {
        EXPECT_EQ(Walk(pattern, subject.Text), subject.Walk);
    } catch (const RegexError& error) {
        ADD_FAILURE() << "the walk ended with " << error.ErrorId;
    }
}

TEST_P(LongMatch, BacktrackerAloneRunsOutOfStack) {
    const LongMatchCase& row = GetParam();
    const LongSubject subject = row.Subject();
    const Pattern pattern(row.Expression, {.Syntax = row.Syntax,
                                           .BacktrackLimit = ShownBacktrackLimit,
                                           .Engine = MatchEngine::Backtracking});
    try {
        (void)Walk(pattern, subject.Text);
        ADD_FAILURE() << "the backtracker alone finished the walk";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.ErrorId, BacktrackLimitError);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LongMatch, testing::ValuesIn(LongMatchCases),
                         [](const testing::TestParamInfo<LongMatchCase>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace regexpr
