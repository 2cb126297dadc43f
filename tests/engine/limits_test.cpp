// tests/engine/limits_test.cpp: depth, termination and the two search bounds. The
// matcher backtracks on the heap, so a loop over a group runs on subjects far beyond
// any native stack; BacktrackLimit (error 1014) and MatchStepLimit (error 1016) bound
// a search, end it at once and leave the object usable. Each case stays well under a
// second, in the sanitizer build too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/raised.hpp"
#include "regexpr/regex.hpp"

namespace regexpr {
namespace {

using testing::ExpectRaised;

std::string Repeat(const std::string& unit, size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// Half a million passes of a loop over a group: the recursive description would
// nest millions of calls deep.
constexpr size_t LongLoopPasses = 500'000;

TEST(Depth, LoopOverAGroupOnAMegabyteSubject) {
    Regex regex;
    regex.SetExpression("(ab|cd)*x");
    ASSERT_TRUE(regex.Exec(Repeat("ab", LongLoopPasses) + "x"));
    EXPECT_EQ(regex.MatchPosition(0), 1);
    EXPECT_EQ(regex.MatchLength(0), 1'000'001);
    EXPECT_EQ(regex.MatchPosition(1), 999'999);  // the last pass
    EXPECT_EQ(regex.MatchLength(1), 2);
}

TEST(Depth, PlusLoopWithChoicesInside) {
    Regex regex;
    regex.SetExpression("((a)|(b))+c");
    ASSERT_TRUE(regex.Exec(Repeat("ab", LongLoopPasses / 10) + "c"));
    EXPECT_EQ(regex.MatchLength(0), 100'001);
    EXPECT_EQ(regex.MatchPosition(1), 100'000);
    EXPECT_EQ(regex.MatchPosition(2), 99'999);  // a keeps its own last pass
    EXPECT_EQ(regex.MatchPosition(3), 100'000);
}

// Anchored, so only one position is tried: the loop runs to the end of the subject,
// then every pass is undone before the search gives up.
TEST(Depth, FailingLongLoopBacksOutCompletely) {
    Regex regex;
    regex.SetExpression("^(ab|cd)*x");
    EXPECT_FALSE(regex.Exec(Repeat("cd", LongLoopPasses / 5) + "cx"));
    EXPECT_EQ(regex.MatchPosition(0), -1);
    EXPECT_EQ(regex.MatchPosition(1), -1);
}

TEST(BacktrackLimit, ExceedingRaises1014AndTheObjectStaysUsable) {
    Regex regex;
    regex.SetEngine(MatchEngine::Backtracking);
    regex.SetExpression("(ab|cd)*x");
    regex.SetBacktrackLimit(1000);
    EXPECT_EQ(regex.BacktrackLimit(), 1000);
    const std::string subject = Repeat("ab", 1000) + "x";
    ExpectRaised([&] { regex.Exec(subject); }, 1014, "regex(exec): Loop Stack Exceeded");
    EXPECT_EQ(regex.LastError(), 1014);

    ASSERT_TRUE(regex.Exec("ababx"));
    EXPECT_EQ(regex.MatchLength(0), 5);
    EXPECT_EQ(regex.MatchPosition(1), 3);
    regex.SetBacktrackLimit(DefaultBacktrackLimit);
    EXPECT_TRUE(regex.Exec(subject));
    EXPECT_EQ(regex.MatchLength(0), 2001);
}

TEST(BacktrackLimit, AlsoBoundsReplaceAll) {
    Regex regex;
    regex.SetEngine(MatchEngine::Backtracking);
    regex.SetExpression("(a|b)*c");
    regex.SetBacktrackLimit(100);
    EXPECT_EQ(regex.ReplaceAll("abc-abc", "X"), "X-X");
    ExpectRaised([&] { (void)regex.ReplaceAll("c" + Repeat("ab", 500) + "c", "X"); }, 1014,
                 "regex(exec): Loop Stack Exceeded");
}

// Under the default engine, a search that runs out of stack or steps in the
// backtracker is finished by the Pike VM, which needs neither: for an expression
// without back-references the limits end no search.
TEST(BacktrackLimit, TheAutomataFinishWhatTheBacktrackerCannot) {
    struct Case {
        const char* Expression;
        int64_t BacktrackLimit;
        int64_t StepLimit;
        std::string Subject;
        int32_t Position;  // of the match, from 1
        int32_t Length;
        int32_t Group1;  // position of group 1
    };
    const Case cases[] = {
        {"(ab|cd)*x", 100, NoMatchStepLimit, Repeat("ab", 500) + "yabx", 1002, 3, 1002},
        {"(a|aa)*b", DefaultBacktrackLimit, 2000, std::string(20, 'a') + "cab", 22, 2, 22},
        {"^(ab|cd)*x", 100, NoMatchStepLimit, Repeat("cd", 700) + "x", 1, 1401, 1399},
    };
    for (const Case& c : cases) {
        Regex regex;
        regex.SetExpression(c.Expression);
        regex.SetMemoBudget(0);
        regex.SetBacktrackLimit(c.BacktrackLimit);
        regex.SetMatchStepLimit(c.StepLimit);
        ASSERT_TRUE(regex.Exec(c.Subject)) << c.Expression;
        EXPECT_EQ(regex.MatchPosition(0), c.Position) << c.Expression;
        EXPECT_EQ(regex.MatchLength(0), c.Length) << c.Expression;
        EXPECT_EQ(regex.MatchPosition(1), c.Group1) << c.Expression;
        regex.SetEngine(MatchEngine::Backtracking);
        ExpectRaised([&] { regex.Exec(c.Subject); }, c.StepLimit == NoMatchStepLimit ? 1014 : 1016,
                     c.StepLimit == NoMatchStepLimit ? "regex(exec): Loop Stack Exceeded"
                                                     : "regex(exec): Match Step Limit Exceeded");
    }
}

// A Regex whose RaiseError returns instead of raising.
class QuietRegex : public Regex {
  public:
    void RaiseError(int32_t code) override { Codes.push_back(code); }
    std::vector<int32_t> Codes;
};

// The first error ends the whole search, as a raise would: later start positions are
// not tried, even where one would match, and the error is reported once.
TEST(SearchErrors, EndTheSearchEvenWhenRaiseErrorReturns) {
    struct Case {
        const char* Expression;
        int64_t BacktrackLimit;
        int64_t StepLimit;
        std::string Subject;  // the tries from the first position on fail, the last matches
        int32_t Code;
    };
    const Case cases[] = {
        {"(ab|cd)*x", 100, NoMatchStepLimit, Repeat("ab", 500) + "yabx", 1014},
        {"(a|aa)*b", DefaultBacktrackLimit, 2000, std::string(20, 'a') + "cab", 1016},
    };
    for (const Case& c : cases) {
        QuietRegex regex;
        regex.SetEngine(MatchEngine::Backtracking);
        regex.SetExpression(c.Expression);
        regex.SetMemoBudget(0);
        regex.SetBacktrackLimit(c.BacktrackLimit);
        regex.SetMatchStepLimit(c.StepLimit);
        EXPECT_FALSE(regex.Exec(c.Subject)) << c.Expression;
        EXPECT_EQ(regex.Codes, std::vector<int32_t>{c.Code}) << c.Expression;
        EXPECT_EQ(regex.MatchPosition(0), -1) << c.Expression;
        // Without the bound the same search finds the match at the end.
        regex.SetBacktrackLimit(DefaultBacktrackLimit);
        regex.SetMatchStepLimit(NoMatchStepLimit);
        EXPECT_TRUE(regex.Exec(c.Subject)) << c.Expression;
    }
}

TEST(MatchStepLimit, ExponentialSearchRaises1016) {
    Regex regex;
    regex.SetEngine(MatchEngine::Backtracking);
    regex.SetExpression("(a|aa)*b");
    regex.SetMemoBudget(0);  // the memo would make this search linear
    regex.SetMatchStepLimit(1'000'000);
    EXPECT_EQ(regex.MatchStepLimit(), 1'000'000);
    // Without a b the required literal rejects the subject before any try.
    EXPECT_FALSE(regex.Exec(std::string(40, 'a')));
    ExpectRaised([&] { regex.Exec(std::string(40, 'a') + "cb"); }, 1016,
                 "regex(exec): Match Step Limit Exceeded");
    EXPECT_EQ(regex.LastError(), 1016);
    ASSERT_TRUE(regex.Exec("aab"));
    EXPECT_EQ(regex.MatchLength(0), 3);
    EXPECT_EQ(regex.MatchPosition(1), 2);
}

// The bound is per search: many small searches may together take any number of steps.
TEST(MatchStepLimit, CountsEachSearchOnItsOwn) {
    Regex regex;
    regex.SetExpression("a");
    regex.SetMatchStepLimit(10);
    EXPECT_EQ(regex.ReplaceAll(std::string(1000, 'a'), "b"), std::string(1000, 'b'));
    regex.SetMatchStepLimit(NoMatchStepLimit);
    regex.SetMemoBudget(0);
    regex.SetExpression("(a|aa)*b");
    // No limit: every way of splitting the a's fails at c before the b matches alone.
    ASSERT_TRUE(regex.Exec(std::string(16, 'a') + "cb"));
    EXPECT_EQ(regex.MatchPosition(0), 18);
}

// Loops whose body can pass without consuming anything must still end.
TEST(Termination, EmptyPassesEndEverySearch) {
    // None of them has a first piece that is quantified, so no required literal
    // rejects the subject early: every position with a first character is tried.
    const char* expressions[] = {"()(\\1)*x", "()(\\1)+x", "a(()(\\2)+)*x", "y(a|()\\2)*b",
                                 "()\\1*x",   "()\\1+x",   "()\\1{3}x",     "y((a|y\\2)x)*z"};
    const std::string subject = Repeat("ay", 3000);
    for (const char* expression : expressions) {
        Regex regex;
        regex.SetExpression(expression);
        EXPECT_FALSE(regex.Exec(subject)) << expression;
    }
}

}  // namespace
}  // namespace regexpr
