// tests/pattern/pattern_test.cpp: Pattern's own behaviour: NUL bytes as ordinary
// characters, errors with code and position, the options, copies, FindAll against the
// compatible object's ExecNext walk, and SearchCache reuse across patterns.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/pattern.hpp"
#include "regexpr/regex.hpp"

namespace regexpr {
namespace {

using namespace std::string_literals;

std::vector<Span> AllSpans(const Pattern& pattern, std::string_view text) {
    std::vector<Span> spans;
    for (const Match& match : pattern.FindAll(text)) spans.push_back({match.Start(), match.End()});
    return spans;
}

TEST(PatternSubject, NulIsAnOrdinaryCharacter) {
    struct Row {
        const char* Expression;
        std::string Subject;
        std::vector<Span> Matches;
    };
    const Row rows[] = {
        {"a.c", "a\0c"s, {{0, 3}}},
        {"b", "ab\0b"s, {{1, 2}, {3, 4}}},
        {"a$", "a\0b"s, {}},
        {"a$", "b\0a"s, {{2, 3}}},
        {".", "\0a"s, {{0, 1}, {1, 2}}},
        {"[^x]", "\0"s, {{0, 1}}},
        {"\\D\\W\\S", "\0\0\0"s, {{0, 3}}},
        {"\\d|\\w|\\s", "\0"s, {}},
        {"[a-z]+", "ab\0cd"s, {{0, 2}, {3, 5}}},
        {"a.*", "a\0bc"s, {{0, 4}}},
        {"(.)\\1", "x\0\0"s, {{1, 3}}},
        // An expression cannot hold NUL itself: the escapes that would name it make an
        // empty set, which here matches NUL, and its negation everything else.
        {"\\x00", "a\0b"s, {{1, 2}}},
        {"[\\x00]", "a\0"s, {{1, 2}}},
        {"[^\\x00]", "\0a"s, {{1, 2}}},
        {"[^ab]", "\0"s, {{0, 1}}},
        {"[\\x00a]", "\0"s, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AllSpans(Pattern(row.Expression, {.Syntax = Dialect::Classic}), row.Subject),
                  row.Matches)
            << row.Expression;
    }
}

TEST(PatternSubject, ReplaceAllKeepsEveryByte) {
    EXPECT_EQ(Pattern("x").ReplaceAll("\0x\0x"s, "y"), "\0y\0y"s);
    EXPECT_EQ(Pattern("a").ReplaceAll(std::string_view{}, "b"), "");
}

TEST(PatternSubject, AnEmptyViewWithoutAPointerHasOnePosition) {
    const std::optional<Match> match = Pattern("^").Search(std::string_view{});
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->Start(), 0u);
    EXPECT_EQ(match->Length(), 0u);
}

TEST(PatternSubject, SearchFromAPosition) {
    const Pattern pattern("ab");
    EXPECT_EQ(pattern.Search("abab", 1)->Start(), 2u);
    EXPECT_FALSE(pattern.Search("abab", 3).has_value());
    EXPECT_FALSE(pattern.Search("abab", 5).has_value()) << "beyond the text";
    // ^ holds at the start of the text only, whatever the starting position.
    EXPECT_FALSE(Pattern("^b").Search("ab", 1).has_value());
}

TEST(PatternErrors, CompilationCarriesCodeAndPosition) {
    struct Row {
        std::string Expression;
        ErrorCode Code;
        int32_t Position;
        const char* Message;
    };
    const Row rows[] = {
        {"*a", ErrorCode::QuantifierFollowsNothing, 1, "regex(comp): ?+*{ Follows Nothing (pos 1)"},
        {"(a", ErrorCode::UnclosedGroup, 2, "regex(comp): ParseReg Unmatched () (pos 2)"},
        {"[z-a]", ErrorCode::InvalidRange, 3, "regex(comp): Invalid [] Range (pos 3)"},
        {"a\0b"s, ErrorCode::JunkOnEnd, 1, "regex(comp): ParseReg Junk On End (pos 1)"},
    };
    for (const Row& row : rows) {
        try {
            const Pattern pattern(row.Expression, {.Syntax = Dialect::Classic});
            ADD_FAILURE() << row.Expression << " compiled";
        } catch (const RegexError& error) {
            EXPECT_EQ(error.Code(), row.Code) << row.Expression;
            EXPECT_EQ(error.ErrorPos, row.Position) << row.Expression;
            EXPECT_STREQ(error.what(), row.Message);
        }
    }
}

TEST(PatternErrors, LimitsStopASearch) {
    // The b the expressions require stands at the end, out of reach of the a's.
    const std::string subject = std::string(40, 'a') + "cb";
    // Without the failure memo, which would make the first search linear.
    // The backtracker alone: the automata need neither a stack nor steps.
    const Pattern steps(
        "(a|aa)*b", {.MatchStepLimit = 1000, .MemoBudget = 0, .Engine = MatchEngine::Backtracking});
    try {
        (void)steps.Search(subject);
        ADD_FAILURE() << "no error";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.Code(), ErrorCode::StepLimitExceeded);
        EXPECT_STREQ(error.what(), "regex(exec): Match Step Limit Exceeded");
    }
    const Pattern stack("(a)*b", {.BacktrackLimit = 10, .Engine = MatchEngine::Backtracking});
    try {
        (void)stack.Search(subject);
        ADD_FAILURE() << "no error";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.Code(), ErrorCode::BacktrackLimitExceeded);
    }
    // The thread's scratch is still good for the next search.
    EXPECT_EQ(Pattern("a+").Search(subject)->Length(), 40u);
    // Under the default engine the same limits end neither search.
    EXPECT_EQ(
        Pattern("(a|aa)*b", {.MatchStepLimit = 1000, .MemoBudget = 0}).Search(subject)->Start(),
        subject.size() - 1);
    EXPECT_EQ(Pattern("(a)*b", {.BacktrackLimit = 10}).Search(subject)->Start(),
              subject.size() - 1);
}

unsigned char SwapAB(void* context, unsigned char c) {
    ++*static_cast<int*>(context);
    return c == 'a' ? 'b' : c == 'b' ? 'a' : c;
}

// The classic dialect's options and defaults, Regex's.
TEST(PatternOptions, EachClassicOptionTakesEffect) {
    const PatternOptions classic{.Syntax = Dialect::Classic};
    auto with = [&classic](auto set) {
        PatternOptions options = classic;
        set(options);
        return options;
    };
    EXPECT_TRUE(Pattern("abc", with([](auto& o) { o.IgnoreCase = true; })).Search("xABC"));
    EXPECT_FALSE(Pattern("abc", classic).Search("xABC").has_value());
    EXPECT_FALSE(Pattern("a.b", with([](auto& o) { o.DotMatchesNewline = false; })).Search("a\nb"));
    EXPECT_TRUE(Pattern("a.b", classic).Search("a\nb").has_value());
    // Without Cyrillic ranges, [а-я] is a range of byte values, which leaves out ё.
    EXPECT_TRUE(Pattern("[\xE0-\xFF]", classic).Search("\xB8").has_value());
    EXPECT_FALSE(Pattern("[\xE0-\xFF]", with([](auto& o) { o.CyrillicRanges = false; }))
                     .Search("\xB8")
                     .has_value());
    EXPECT_EQ(Pattern("\\w+", with([](auto& o) { o.WordChars = "abc0123456789"; }))
                  .Search("abc123")
                  ->Length(),
              6u);
    EXPECT_EQ(Pattern("\\s", with([](auto& o) { o.SpaceChars = "x"; })).Search(" x")->Start(), 1u);
    int calls = 0;
    const Pattern swapped("a", with([&calls](auto& o) {
                              o.IgnoreCase = true;
                              o.CaseFlip = SwapAB;
                              o.CaseFlipContext = &calls;
                          }));
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(swapped.Search("b").has_value());
    EXPECT_FALSE(swapped.Search("A").has_value());
    EXPECT_EQ(swapped.Options().CaseFlipContext, &calls);
}

// The extended dialect's defaults are PCRE2's; an option set explicitly still holds.
TEST(PatternOptions, EachExtendedDefaultAndOptionTakesEffect) {
    EXPECT_FALSE(Pattern("a.b").Search("a\nb").has_value());
    EXPECT_TRUE(Pattern("a.b", {.DotMatchesNewline = true}).Search("a\nb").has_value());
    EXPECT_EQ(Pattern("\\w+").Search("ab_12-")->Length(), 5u);
    EXPECT_EQ(Pattern("\\s+").Search("a\t\v\f\r\n b")->Length(), 6u);
    EXPECT_TRUE(Pattern("abc", {.IgnoreCase = true}).Search("xABC").has_value());
    // UTF-8 mode: the dot takes a whole character, and letters fold by Unicode.
    EXPECT_EQ(Pattern("a.b").Search("xa\u00E9b")->Length(), 4u);
    EXPECT_TRUE(Pattern("\u0436", {.IgnoreCase = true}).Search("\u0416").has_value());
    EXPECT_THROW(Pattern("\xE0"), RegexError) << "not UTF-8";
    // Bytes with UTF-8 mode off: only ASCII letters fold, the Windows-1251 pair \xE0/\xC0
    // does not unless the case flip says so.
    const PatternOptions bytes{.Utf8 = false};
    EXPECT_FALSE(Pattern("[\xE0-\xFF]", bytes).Search("\xB8").has_value());
    EXPECT_EQ(Pattern("a.b", bytes).Search("xa\u00E9b").has_value(), false);
    EXPECT_FALSE(Pattern("\xE0", {.IgnoreCase = true, .Utf8 = false}).Search("\xC0").has_value());
    EXPECT_TRUE(
        Pattern("\xE0", {.IgnoreCase = true, .Utf8 = false, .CaseFlip = FlipCase}).Search("\xC0"));
}

// In byte mode the class escapes take their members from the options, inside brackets and
// out, negated or not, whether their set is a short list or a whole map.
TEST(PatternOptions, ByteModeClassEscapesTakeTheirMembersFromTheOptions) {
    struct Case {
        const char* Expression;
        const char* Members;  // of \s and \w alike
        const char* Subject;
        std::optional<size_t> Start;
    };
    const Case Cases[] = {
        {"\\s", "xy", " \tyx", 2},         {"\\S", "xy", "xy a", 2},
        {"[\\s]", "xy", " y", 1},          {"[^\\s]", "xy", "yx ", 2},
        {"[\\S]", "xy", "x-", 1},          {"\\s", "wxyz", " \tz", 2},
        {"\\S", "wxyz", "wz-", 2},         {"\\w", "xy", "ab_y", 3},
        {"\\W", "xy", "xyz", 2},           {"[\\w-]", "xy", "ab-", 2},
        {"\\w", "abcdefgh", "_9h", 2},     {"\\W", "abcdefgh", "hab!", 3},
        {"\\s", "x", "abc", std::nullopt}, {"\\w+", "\\", "a\\\\b", 1},
    };
    for (const Case& c : Cases) {
        const Pattern pattern(c.Expression, {.Syntax = Dialect::Extended,
                                             .Utf8 = false,
                                             .SpaceChars = std::string(c.Members),
                                             .WordChars = std::string(c.Members)});
        const auto found = pattern.Search(c.Subject);
        EXPECT_EQ(found ? std::optional<size_t>(found->Start()) : std::nullopt, c.Start)
            << c.Expression << " over " << c.Members;
    }
}

TEST(PatternValue, CopiesShareTheCompiledData) {
    const Pattern original("(a+)(b)?");
    const Pattern copy = original;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(copy.ProgramBytes().data(), original.ProgramBytes().data());
    EXPECT_EQ(copy.Expression(), "(a+)(b)?");
    EXPECT_EQ(copy.GroupCount(), 2);
    Pattern moved = Pattern(original);
    EXPECT_EQ(moved.ProgramBytes().data(), original.ProgramBytes().data());
    moved = Pattern("x");
    EXPECT_EQ(original.Search("caab")->Start(), 1u);
    EXPECT_EQ(moved.Expression(), "x");
}

TEST(PatternValue, TheProgramIsTheCompatibleObjectsProgram) {
    for (const char* expression : {"a", "(a|bc)*d", "[^a-z]{2,5}x\\1", "(?i)ab(?#c)\\w+$"}) {
        Regex regex;
        regex.SetExpression(expression);
        const Pattern pattern(expression, {.Syntax = Dialect::Classic});
        EXPECT_EQ(pattern.ProgramBytes(), regex.ProgramBytes()) << expression;
        EXPECT_EQ(pattern.Dump(), regex.Dump()) << expression;
        EXPECT_EQ(pattern.Hints().MustLiteral, regex.Hints().MustLiteral) << expression;
    }
}

TEST(PatternMatch, Groups) {
    const std::optional<Match> match = Pattern("(a)|(b)(c)?").Search("xb");
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->GroupCount(), 3);
    EXPECT_EQ(match->Group(0), "b");
    EXPECT_EQ(match->Text(), "b");
    EXPECT_FALSE(match->Group(1).has_value()) << "took no part";
    EXPECT_EQ(match->Group(2), "b");
    EXPECT_EQ(match->GroupSpan(2), (Span{1, 2}));
    EXPECT_FALSE(match->Group(3).has_value());
    EXPECT_FALSE(match->Group(4).has_value()) << "no such group";
    EXPECT_FALSE(match->Group(-1).has_value());
}

TEST(PatternMatch, NextSearchStartStepsOverAnEmptyMatch) {
    const std::optional<Match> word = Pattern("b+").Search("abbc");
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(word->NextSearchStart(), 3u);
    const std::optional<Match> empty = Pattern("^").Search("abc");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->Length(), 0u);
    EXPECT_EQ(empty->NextSearchStart(), 1u);
}

// FindAll walks the matches as Exec and ExecNext do on a subject without NUL.
TEST(PatternFindAll, AgreesWithTheExecNextWalk) {
    const struct {
        const char* Expression;
        const char* Subject;
    } rows[] = {
        {"a*", "baaac"},      {"x*", "axx"},     {"", "abc"},        {"^", "abc"},
        {"a|b", "abba"},      {"(a|)b", "abab"}, {"\\w*$", "ab cd"}, {"(ab)*", "ababxab"},
        {"[a-c]+", "xaxbbc"}, {"b*$", "abb"},
    };
    for (const auto& row : rows) {
        Regex regex;
        std::vector<Span> walk;
        if (*row.Expression != 0) {
            regex.SetExpression(row.Expression);
        } else {
            regex.SetExpression("\0"s);  // the compatible spelling of the empty expression
        }
        for (bool found = regex.Exec(row.Subject); found; found = regex.ExecNext()) {
            const auto start = static_cast<size_t>(regex.MatchPosition(0) - 1);
            walk.push_back({start, start + static_cast<size_t>(regex.MatchLength(0))});
        }
        EXPECT_EQ(AllSpans(Pattern(row.Expression, {.Syntax = Dialect::Classic}), row.Subject),
                  walk)
            << row.Expression;
    }
}

TEST(PatternFindAll, RangeOutlivesItsPattern) {
    std::optional<MatchRange> range;
    {
        const Pattern pattern("a");
        range.emplace(pattern.FindAll("aba"));
    }
    size_t count = 0;
    for (const Match& match : *range) count += match.Length();
    EXPECT_EQ(count, 2u);
}

// One cache serves patterns of different shapes one after another: no slot, mark or
// stack entry of one search may leak into the next.
TEST(PatternCache, ServesAnyPatternInTurn) {
    const Pattern loops("(a(b)*)*c");
    const Pattern groups("(x)(y)(z)?");
    const Pattern plain("q");
    SearchCache cache;
    for (int round = 0; round < 3; ++round) {
        for (const auto& [pattern, text] :
             {std::pair{&loops, "aabbabc"}, {&groups, "xy"}, {&plain, "aq"}, {&loops, "c"}}) {
            const std::optional<Match> cached = pattern->Search(text, 0, cache);
            const std::optional<Match> fresh = pattern->Search(text);
            ASSERT_EQ(cached.has_value(), fresh.has_value()) << pattern->Expression();
            if (!cached) continue;
            for (int n = 0; n < NSUBEXP; ++n) {
                EXPECT_EQ(cached->GroupSpan(n), fresh->GroupSpan(n))
                    << pattern->Expression() << " group " << n;
            }
        }
    }
    std::string out;
    loops.ReplaceAll("acabc", "-", out, cache);
    EXPECT_EQ(out, "--");
}

// The steps a search took: a runaway's grow with the square of the subject without the
// failure memo and stay linear with it; a search that tries no position takes none.
TEST(PatternCache, CountsTheStepsOfTheLastSearch) {
    SearchCache cache;
    EXPECT_EQ(cache.LastSearchSteps(), 0);
    const auto stepsOver = [&cache](const Pattern& pattern, size_t length) {
        const std::string subject = std::string(length, 'a') + "!";
        EXPECT_FALSE(pattern.Search(subject, 0, cache).has_value());
        return cache.LastSearchSteps();
    };
    // Steps are the backtracking matcher's; the automata take none.
    const Pattern memo("(a|aa)*\\d", {.Engine = MatchEngine::Backtracking});
    const Pattern noMemo(
        "(a|aa)*\\d",
        {.MatchStepLimit = NoMatchStepLimit, .MemoBudget = 0, .Engine = MatchEngine::Backtracking});
    const int64_t memo100 = stepsOver(memo, 100);
    const int64_t memo200 = stepsOver(memo, 200);
    EXPECT_GT(memo100, 0);
    EXPECT_LT(memo200, 3 * memo100) << "linear with the memo";
    const int64_t plain20 = stepsOver(noMemo, 20);
    const int64_t plain24 = stepsOver(noMemo, 24);
    EXPECT_GT(plain24, 4 * plain20) << "exponential without it";
    EXPECT_FALSE(Pattern("\\w*abc").Search("xyz", 0, cache).has_value());
    EXPECT_EQ(cache.LastSearchSteps(), 0) << "the required literal is missing: no try";
}

}  // namespace
}  // namespace regexpr
