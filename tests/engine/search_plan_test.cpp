// tests/engine/search_plan_test.cpp: the search plan a compilation chooses, the
// candidates its cursor walks, and the public candidate finder built on it. The matches
// these candidates lead to are in the vectors; here the candidates themselves are
// compared with a plain scan of what each kind looks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "regexpr/compiler.hpp"
#include "regexpr/pattern.hpp"
#include "regexpr/search_plan.hpp"

namespace regexpr::detail {
namespace {

std::unique_ptr<CompiledPattern> CompileFor(std::string_view expression, bool caseless) {
    CompileSettings settings;
    if (caseless) settings.Modifiers = ModifierBitI;
    return Compile(expression, settings).Compiled;
}

struct KindRow {
    const char* Expression;
    bool Caseless;
    StartKind Kind;
    CharScan Scan;
    bool LeadingRun;
    const char* Literal;  // the plan's literal
};

const KindRow KindRows[] = {
    {"^ab", false, StartKind::Anchored, CharScan::One, false, ""},
    {"abc", false, StartKind::Literal, CharScan::One, false, "abc"},
    {"ab*", false, StartKind::Literal, CharScan::One, false, "a"},
    {"abc", true, StartKind::CaselessLiteral, CharScan::Two, false, "abc"},
    {"a", true, StartKind::FirstChars, CharScan::Two, false, ""},  // the scan finds it as well
    {"ab|cd", false, StartKind::Pairs, CharScan::Two, false, ""},
    {"ab|cd|ef", false, StartKind::Pairs, CharScan::Table, false, ""},
    // More pairs than FindPairMax: the branches' literals as a set.
    {"a1|b2|c3|d4|e5|f6|g7|h8|i9", false, StartKind::LiteralSet, CharScan::Range, false, ""},
    {"a|b|c", false, StartKind::FirstChars, CharScan::Range, false, ""},  // the scan finds them

    {"x*ab", false, StartKind::FirstChars, CharScan::Two, true, ""},
    {"[0-9]+x", false, StartKind::FirstChars, CharScan::Range, true, ""},
    {"a{2,}b", false, StartKind::FirstChars, CharScan::One, true, ""},
    {"a{2,5}b", false, StartKind::FirstChars, CharScan::One, false, ""},  // bounded: no skip
    {"\\1*a", false, StartKind::FirstChars, CharScan::Range, false, ""},  // a back-reference
    {"(a)b", false, StartKind::FirstChars, CharScan::One, false, ""},
    {"\\w+", false, StartKind::FirstChars, CharScan::Table, true, ""},
    {"$", false, StartKind::FirstChars, CharScan::Nothing, false, ""},
};

TEST(SearchPlan, ChosenFromHowEveryMatchBegins) {
    for (const KindRow& row : KindRows) {
        SCOPED_TRACE(row.Expression);
        const auto compiled = CompileFor(row.Expression, row.Caseless);
        const SearchPlan& plan = compiled->Plan;
        EXPECT_EQ(plan.Kind, row.Kind);
        EXPECT_EQ(plan.Scan, row.Scan);
        EXPECT_EQ(plan.LeadingRun != 0, row.LeadingRun);
        EXPECT_EQ(plan.Literal, row.Literal);
    }
}

TEST(SearchPlan, PairsOnlyForAnAlternationOfLiterals) {
    struct PairRow {
        const char* Expression;
        bool Caseless;
        std::vector<std::string> Pairs;
        uint8_t Fold = 0;
    };
    // Pairs come sorted, each once; caseless ones have the case bit set.
    const PairRow rows[] = {
        {"software|license|file", false, {"fi", "li", "so"}},
        {"abc|abd|xy", false, {"ab", "xy"}},  // one pair per distinct beginning
        {"abc*|cd", false, {"ab", "cd"}},     // the literal before the repeat is ab
        {"ab*|cd", false, {}},                // the literal before the repeat is a
        {"ab|c", false, {}},                  // a branch of one character
        {"ab|c*d", false, {}},                // a branch that begins with a repeat
        {"ab|", false, {}},                   // an empty branch
        {"(ab|cd)", false, {"ab", "cd"}},     // a group that opens consumes nothing
        {"((ab|cd)e)f", false, {"ab", "cd"}},
        {"(ab|cd)?x", false, {}},  // the group may be passed over
        {"(ab|cd)*x", false, {}},
        {"(ab)|cd", false, {}},  // a branch that begins with a group
        {"(ab)", false, {}},     // one alternative in the group
        {"ab", false, {}},       // one alternative: its start literal serves
        {"xy|ab|xyz", false, {"ab", "xy"}},
        {"AB|Cd", true, {"ab", "cd"}, 0x20},
        {"12|x_", true, {"12", "x\x7F"}, 0x20},  // '_' | 0x20 is 0x7F: a superset, never less
        {"AB|(?i)cd", false, {}},                // the branch begins with the modifier's REMARK
        {"\xA8"
         "a|bc",
         true,
         {}},  // the flip of 0xA8 is 0xB8: more than the case bit
    };
    for (const PairRow& row : rows) {
        SCOPED_TRACE(row.Expression);
        const auto compiled = CompileFor(row.Expression, row.Caseless);
        const SearchPlan& plan = compiled->Plan;
        std::vector<std::string> pairs;
        for (const auto& pair : plan.Pairs) pairs.emplace_back(pair.begin(), pair.end());
        EXPECT_EQ(pairs, row.Pairs);
        EXPECT_EQ(plan.PairsFold, row.Fold);
        EXPECT_EQ(plan.Kind == StartKind::Pairs, !row.Pairs.empty());
    }
}

// Subjects of bytes drawn from `alphabet`, long enough for the sixteen-byte scans.
std::vector<std::string> Subjects(std::string_view alphabet) {
    constexpr size_t Count = 40;
    constexpr size_t LengthMax = 200;
    std::mt19937 random(20);
    std::vector<std::string> subjects{""};
    for (size_t i = 0; i < Count; ++i) {
        std::string subject(random() % LengthMax, ' ');
        for (char& c : subject) c = alphabet[random() % alphabet.size()];
        subjects.push_back(subject);
    }
    return subjects;
}

// Whether one of the words of `expression`, an alternation of plain words, stands at
// `at`; a caseless one compares ASCII letters without case.
bool WordAt(std::string_view expression, bool caseless, std::string_view subject, size_t at) {
    const auto fold = [caseless](char c) {
        return caseless && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 'a' - 'A') : c;
    };
    for (size_t begin = 0; begin <= expression.size();) {
        const size_t bar = std::min(expression.find('|', begin), expression.size());
        const std::string_view word = expression.substr(begin, bar - begin);
        begin = bar + 1;
        if (subject.size() - at < word.size()) continue;
        if (std::equal(word.begin(), word.end(), subject.begin() + static_cast<ptrdiff_t>(at),
                       [&fold](char a, char b) { return fold(a) == fold(b); }))
            return true;
    }
    return false;
}

// Whether one of the probe's bytes stands at its offset from `at`.
bool ProbeAt(const OffsetProbe& probe, std::string_view subject, size_t at) {
    const char c = subject[at + probe.Offset];
    return std::find(probe.Bytes.begin(), probe.Bytes.begin() + probe.Count, c) !=
           probe.Bytes.begin() + probe.Count;
}

// What a plain byte-by-byte look at `at` says a plan's kind looks for there.
bool Wanted(const SearchPlan& plan, std::string_view expression, bool caseless,
            std::string_view subject, size_t at) {
    const auto equal = [&plan](char c, char literal) {
        return c == literal ||
               (plan.Kind == StartKind::CaselessLiteral &&
                (*plan.Flip)[static_cast<uint8_t>(literal)] == static_cast<uint8_t>(c));
    };
    switch (plan.Kind) {
        case StartKind::Anchored:
            return at == 0;
        case StartKind::Literal:
        case StartKind::CaselessLiteral:
            if (subject.size() - at < plan.Literal.size()) return false;
            for (size_t i = 0; i < plan.Literal.size(); ++i) {
                if (!equal(subject[at + i], plan.Literal[i])) return false;
            }
            return true;
        case StartKind::Pairs:
            if (subject.size() - at < 2) return false;
            for (const auto& pair : plan.Pairs) {
                if ((subject[at] | static_cast<char>(plan.PairsFold)) == pair[0] &&
                    (subject[at + 1] | static_cast<char>(plan.PairsFold)) == pair[1])
                    return true;
            }
            return false;
        case StartKind::LiteralSet:
            return program::BitmapHas(plan.FirstChars.data(), static_cast<uint8_t>(subject[at])) &&
                   WordAt(expression, caseless, subject, at);
        case StartKind::OffsetBytes:
            if (subject.size() - at < plan.OffsetWidth || !ProbeAt(plan.Rare, subject, at) ||
                (plan.Second.Count != 0 && !ProbeAt(plan.Second, subject, at)) ||
                (plan.ConfirmOffset != 0 &&
                 !program::BitmapHas(plan.ConfirmSet.data(),
                                     static_cast<uint8_t>(subject[at + plan.ConfirmOffset]))))
                return false;
            break;  // and a first character, under the gate
        case StartKind::FirstChars:
            break;
    }
    // The gate: no start after the required literal's last occurrence.
    const size_t last = plan.MustLiteral.empty() ? at : subject.rfind(plan.MustLiteral);
    return program::BitmapHas(plan.FirstChars.data(), static_cast<uint8_t>(subject[at])) &&
           last != std::string_view::npos && at <= last;
}

std::vector<size_t> CursorCandidates(const SearchPlan& plan, std::string_view subject) {
    std::vector<size_t> found;
    SearchCursor cursor(plan, subject.data(), subject.data() + subject.size());
    if (!cursor.Open()) return found;
    for (const char* p = subject.data(); p < subject.data() + subject.size(); ++p) {
        p = cursor.Next(p);
        if (p == nullptr) break;
        found.push_back(static_cast<size_t>(p - subject.data()));
    }
    return found;
}

TEST(SearchPlan, CursorFindsWhatAPlainScanFinds) {
    std::vector<std::pair<std::string, bool>> expressions;
    for (const KindRow& row : KindRows) expressions.emplace_back(row.Expression, row.Caseless);
    // The required literal's gate, and pairs that fold case.
    for (const char* expression : {"x*aba", "\\d+ab", "[a-c]+b", "abc|abd|xy"})
        expressions.emplace_back(expression, false);
    expressions.emplace_back("xy|XZ", true);
    // Bytes at fixed offsets: one scanned for, two together, three, a set tested at each
    // place found, a caseless one, under the required literal's gate.
    for (const char* expression : {"\\d\\d_", "[0-9]{2}_[0-9]_", "[a-d][a-d][_ZX]", "[a-d]{3}Z\\d"})
        expressions.emplace_back(expression, false);
    expressions.emplace_back("\\dz\\d", true);
    // Sets: words that overlap, one the prefix of another, caseless ones.
    expressions.emplace_back("ab|bc|abc|cd|da|dxa|xz|zz|a0|9ab", false);
    expressions.emplace_back("ab|bc|abc|cd|da|dxa|xz|zz|a0|9ab", true);
    const std::vector<std::string> subjects = Subjects("abcdxyzABXZ019_\xE0\xC0\n");
    for (const auto& [expression, caseless] : expressions) {
        SCOPED_TRACE(expression);
        const auto compiled = CompileFor(expression, caseless);
        for (const std::string& subject : subjects) {
            SCOPED_TRACE(subject);
            std::vector<size_t> expected;
            for (size_t at = 0; at < subject.size(); ++at) {
                if (Wanted(compiled->Plan, expression, caseless, subject, at))
                    expected.push_back(at);
            }
            EXPECT_EQ(CursorCandidates(compiled->Plan, subject), expected);
        }
    }
}

// The public finder: a stretch that lies wholly before its answer holds no match, and
// a line for which it has none holds none either.
TEST(CandidateFinder, NoMatchBeforeTheFirstCandidate) {
    const char* const expressions[] = {"^ab",     "abc",   "(?i)abc", "ab|cd", "x*ab",
                                       "[0-9]+x", "\\w+z", "a{2,}b",  "c|$",   ".*a"};
    const std::vector<std::string> blocks = Subjects("abcxz09 \n");
    for (const char* expression : expressions) {
        SCOPED_TRACE(expression);
        const Pattern pattern(expression, {.Syntax = Dialect::Classic});
        const CandidateFinder finder = pattern.Hints().Candidates;
        for (const std::string& block : blocks) {
            SCOPED_TRACE(block);
            const size_t first = finder.FirstCandidate(block);
            for (size_t begin = 0; begin < block.size();) {
                const size_t end = std::min(block.find('\n', begin), block.size());
                const std::string_view line = std::string_view(block).substr(begin, end - begin);
                const bool matches = pattern.Search(line).has_value();
                const bool noCandidate = finder.FirstCandidate(line) == std::string_view::npos;
                const bool beforeFirst = first == std::string_view::npos || end <= first;
                EXPECT_FALSE(matches && (noCandidate || beforeFirst)) << line;
                begin = end + 1;
            }
        }
    }
}

TEST(CandidateFinder, EmptyText) {
    EXPECT_EQ(CandidateFinder().FirstCandidate(""), 0u);  // no plan: every place
    EXPECT_EQ(Pattern("^", {.Syntax = Dialect::Classic}).Hints().Candidates.FirstCandidate(""), 0u);
    EXPECT_EQ(Pattern("a*", {.Syntax = Dialect::Classic}).Hints().Candidates.FirstCandidate(""),
              std::string_view::npos);
    EXPECT_EQ(Pattern("a*", {.Syntax = Dialect::Classic}).Hints().Candidates.FirstCandidate("xa"),
              1u);
    // The required literal's next occurrence: nothing before it can match.
    EXPECT_EQ(
        Pattern("x*ab", {.Syntax = Dialect::Classic}).Hints().Candidates.FirstCandidate("x\nx\nab"),
        4u);
}

}  // namespace
}  // namespace regexpr::detail
