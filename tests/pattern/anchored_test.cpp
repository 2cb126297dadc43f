// tests/pattern/anchored_test.cpp: FullMatch and MatchAt, the searches that try one
// position, against tables and against the unanchored search they must agree with.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/pattern.hpp"

namespace regexpr {
namespace {

// A match as positions: the whole match, then each group (nullopt when unset).
std::vector<std::optional<Span>> SpansOf(const std::optional<Match>& match) {
    std::vector<std::optional<Span>> spans;
    if (!match) return spans;
    for (int n = 0; n <= match->GroupCount(); ++n) spans.push_back(match->GroupSpan(n));
    return spans;
}

TEST(FullMatch, PrefersAPathThatEndsAtTheEnd) {
    struct Row {
        const char* Expression;
        const char* Text;
        std::vector<std::optional<Span>> Expected;  // empty: no full match
    };
    const Row rows[] = {
        {"a|ab", "ab", {Span{0, 2}}},
        {"a|ab", "abc", {}},
        {"(a|ab)(c|bcd)", "abcd", {Span{0, 4}, Span{0, 1}, Span{1, 4}}},
        {"(a+)(a*)", "aaa", {Span{0, 3}, Span{0, 3}, Span{3, 3}}},
        {"(a*)(a)", "aaa", {Span{0, 3}, Span{0, 2}, Span{2, 3}}},
        {"(x)?y", "y", {Span{0, 1}, std::nullopt}},
        {"a*", "", {Span{0, 0}}},
        {"", "", {Span{0, 0}}},
        {"", "a", {}},
        {"x", "xx", {}},
        {"x", "ax", {}},
        {"[0-9]+", "123a", {}},
        {"(\\d+)-(\\d+)", "10-20", {Span{0, 5}, Span{0, 2}, Span{3, 5}}},
        {"(a*)b\\1", "aabaa", {Span{0, 5}, Span{0, 2}}},
        {"(a*)b\\1", "aaba", {}},
        {"^ab$", "ab", {Span{0, 2}}},
        {"(ab|a)(bc|c)?", "abc", {Span{0, 3}, Span{0, 2}, Span{2, 3}}},
    };
    for (const Dialect dialect : {Dialect::Extended, Dialect::Classic}) {
        for (const Row& row : rows) {
            const Pattern pattern(row.Expression, {.Syntax = dialect});
            EXPECT_EQ(SpansOf(pattern.FullMatch(row.Text)), row.Expected)
                << row.Expression << " on " << row.Text;
        }
    }
}

// The extended dialect's lazy quantifiers must still reach the end, and its
// assertions read the text around the one position tried.
TEST(FullMatch, ExtendsLazyQuantifiersToTheEnd) {
    struct Row {
        const char* Expression;
        const char* Text;
        std::vector<std::optional<Span>> Expected;
    };
    const Row rows[] = {
        {"a+?", "aaa", {Span{0, 3}}},
        {"(a+?)(a*)", "aaa", {Span{0, 3}, Span{0, 1}, Span{1, 3}}},
        {R"((a*?)(a??))", "aa", {Span{0, 2}, Span{0, 1}, Span{1, 2}}},
        {R"((?:a|ab)(c|bcd)??)", "abcd", {Span{0, 4}, Span{1, 4}}},
        {"(?<x>a{1,3}?)a", "aaa", {Span{0, 3}, Span{0, 2}}},
        {"\\Aab\\z", "ab", {Span{0, 2}}},
        {"a\\b", "ab", {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SpansOf(Pattern(row.Expression).FullMatch(row.Text)), row.Expected)
            << row.Expression << " on " << row.Text;
    }
}

TEST(MatchAt, AssertionsSeeTheWholeText) {
    struct Row {
        const char* Expression;
        size_t Position;
        bool Matches;
    };
    // In "ab cd": a word starts at 0 and 3, none at 1.
    const Row rows[] = {
        {"\\bc", 3, true},  {"\\bb", 1, false}, {"\\Bb", 1, true},    {"\\Aa", 0, true},
        {"\\Ac", 3, false}, {"d\\z", 4, true},  {"(?m)^c", 3, false}, {"\\z", 5, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Pattern(row.Expression).MatchAt("ab cd", row.Position).has_value(), row.Matches)
            << row.Expression << " at " << row.Position;
    }
}

TEST(MatchAt, TriesTheGivenPositionAlone) {
    struct Row {
        const char* Expression;
        const char* Text;
        size_t Position;
        std::optional<Span> Expected;
    };
    const Row rows[] = {
        {"b+", "abbc", 1, Span{1, 3}},
        {"b+", "abbc", 0, std::nullopt},  // Search would find the one at 1
        {"b+", "abbc", 2, Span{2, 3}},
        {"a|ab", "xab", 1, Span{1, 2}},  // the leftmost-first path, not the longest
        {"^a", "aa", 1, std::nullopt},   // ^ stays at the subject's start
        {"a$", "ba", 1, Span{1, 2}},
        {"x*", "ab", 2, Span{2, 2}},  // the end itself is a position
        {"x*", "ab", 3, std::nullopt},
        {"c", "abc", 2, Span{2, 3}},
    };
    for (const Row& row : rows) {
        const std::optional<Match> match = Pattern(row.Expression).MatchAt(row.Text, row.Position);
        ASSERT_EQ(match.has_value(), row.Expected.has_value())
            << row.Expression << " at " << row.Position;
        if (match) {
            EXPECT_EQ(match->GroupSpan(0), row.Expected) << row.Expression;
        }
    }
}

// Expressions whose full matches need backtracking out of a first path that ends
// too early, with groups, alternations, loops and back-references. None has an
// alternation at its top, so that "^e$" anchors all of it.
constexpr const char* AgreementExpressions[] = {
    "(a|ab)(b*)", "(a*)(b|ab)*", "((a|b)*)(ab)?", "(a+|b+)*",    "(ab|a)(ba|b)*",
    "a*b*a*",     "(a|b)\\1",    "(a*)b?\\1",     "(b|ab|aba)+", "(a|ab)(c|bcd)?(b*)",
};

// The same kinds in the extended dialect, with lazy quantifiers, non-capturing
// groups and top-level alternations, which "^(?:e)$" anchors whole.
constexpr const char* ExtendedAgreementExpressions[] = {
    "a|ab",         "(a+?)(b|ab)*?", "(?:a|ab)+?b*", "(a*?)b??\\1",       "(?:(a)|b)*",
    "(a|ab)(b*?)b", "a{1,2}?(ab)?",  "(?:a|(ab))+",  "((?:a|b)*?)(ab)??",
};

// Random subjects of a and b, the same for every expression.
std::vector<std::string> RandomSubjects() {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(0, 7);
    std::bernoulli_distribution letterA(0.6);
    std::vector<std::string> subjects(200);
    for (std::string& text : subjects) {
        text.assign(static_cast<size_t>(length(random)), 'b');
        for (char& c : text) c = letterA(random) ? 'a' : 'b';
    }
    return subjects;
}

// A full match is what a search of `anchored` finds (the same paths in the same
// order), with the failure memo recording from the start or not at all.
void ExpectFullMatchAgrees(const std::string& expression, const std::string& anchored,
                           Dialect dialect) {
    const Pattern search(anchored, {.Syntax = dialect, .MemoBudget = 0});
    const PatternOptions memo{.Syntax = dialect, .MemoStart = 0};
    const PatternOptions plain{.Syntax = dialect, .MemoBudget = 0};
    for (const PatternOptions& options : {memo, plain}) {
        const Pattern pattern(expression, options);
        for (const std::string& text : RandomSubjects()) {
            EXPECT_EQ(SpansOf(pattern.FullMatch(text)), SpansOf(search.Search(text)))
                << expression << " on " << text << " memo " << options.MemoStart;
        }
    }
}

TEST(FullMatch, AgreesWithASearchAnchoredAtBothEnds) {
    for (const char* expression : AgreementExpressions) {
        ExpectFullMatchAgrees(expression, std::string("^") + expression + "$", Dialect::Classic);
        ExpectFullMatchAgrees(expression, std::string("^") + expression + "$", Dialect::Extended);
    }
    for (const char* expression : ExtendedAgreementExpressions) {
        ExpectFullMatchAgrees(expression, std::string("^(?:") + expression + ")$",
                              Dialect::Extended);
    }
}

// A match that starts at the position is the one the unanchored search finds first.
TEST(MatchAt, AgreesWithSearchWhereSearchStartsThere) {
    std::mt19937 random(7);
    std::bernoulli_distribution letterA(0.5);
    SearchCache cache;
    for (const char* expression : AgreementExpressions) {
        const Pattern pattern(expression, {.Syntax = Dialect::Classic});
        for (int trial = 0; trial < 100; ++trial) {
            std::string text(6, 'b');
            for (char& c : text) c = letterA(random) ? 'a' : 'b';
            for (size_t pos = 0; pos < text.size(); ++pos) {
                const std::optional<Match> found = pattern.Search(text, pos);
                const std::optional<Match> at = pattern.MatchAt(text, pos, cache);
                if (found && found->Start() == pos) {
                    EXPECT_EQ(SpansOf(at), SpansOf(found)) << expression << " on " << text;
                } else if (at) {
                    // Only an empty match, which the classic search does not try
                    // everywhere, may be missing from the search.
                    EXPECT_EQ(at->Length(), 0u) << expression << " on " << text << " at " << pos;
                }
            }
        }
    }
}

TEST(FullMatch, CacheAndThreadScratchGiveTheSame) {
    const Pattern pattern("(a|ab)(c|bcd)(d*)");
    SearchCache cache;
    for (const char* text : {"abcd", "abcdd", "acd", "ab", ""}) {
        EXPECT_EQ(SpansOf(pattern.FullMatch(text, cache)), SpansOf(pattern.FullMatch(text)))
            << text;
    }
}

}  // namespace
}  // namespace regexpr
