// tests/hostile/runaway_searches_test.cpp: searches that would run for ages or recurse
// per character in a naive matcher, and the two limits that end them.
#include <gtest/gtest.h>

#include <string>

#include "regexpr/regex.hpp"

namespace {

using regexpr::Regex;
using regexpr::RegexError;

// (a|aa)* splits a run of n a's in Fibonacci(n) ways; at 40 that is 1.6e8 paths,
// far beyond this many steps.
constexpr int64_t StepLimit = 1'000'000;

// Pairs in the deep-subject case: half a million passes of a loop over a group.
constexpr size_t DeepPairs = 500'000;

std::string Repeat(std::string_view unit, size_t times) {
    std::string text;
    text.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i) text += unit;
    return text;
}

TEST(RunawaySearch, CatastrophicBacktrackingEndsWith1016UnderAStepLimit) {
    Regex regex;
    regex.SetEngine(regexpr::MatchEngine::Backtracking);  // the automata take no steps
    regex.SetMatchStepLimit(StepLimit);
    regex.SetMemoBudget(0);  // without the failure memo, which makes it linear
    regex.SetExpression("(a|aa)*b");
    // The b after the run is what every split fails to reach.
    const std::string subject = std::string(40, 'a') + "!b";
    try {
        (void)regex.Exec(subject);
        FAIL() << "the search ended within the step limit";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.ErrorId, 1016);
        EXPECT_STREQ(error.what(), "regex(exec): Match Step Limit Exceeded");
        EXPECT_EQ(error.ErrorPos, 0);
    }
    // Every search gets the whole budget again.
    ASSERT_TRUE(regex.Exec("aab"));
    EXPECT_EQ(regex.MatchLength(0), 3);
}

// Without any b the required-literal hint refuses the subject before a single try,
// so the same expression ends at once, limit or not.
TEST(RunawaySearch, MissingRequiredLiteralEndsTheCatastrophicCaseAtOnce) {
    Regex regex;
    regex.SetMatchStepLimit(1);
    regex.SetExpression("(a|aa)*b");
    EXPECT_FALSE(regex.Exec(std::string(40, 'a')));
}

TEST(RunawaySearch, HalfAMillionPassesOfALoopOverAGroupMatch) {
    const std::string subject = Repeat("ab", DeepPairs) + "x";
    Regex regex;
    regex.SetExpression("(ab|cd)*x");
    ASSERT_TRUE(regex.Exec(subject));
    EXPECT_EQ(regex.MatchPosition(0), 1);
    EXPECT_EQ(regex.MatchLength(0), static_cast<int32_t>(subject.size()));
    // The group reports its last pass.
    EXPECT_EQ(regex.MatchPosition(1), static_cast<int32_t>(subject.size()) - 2);
    EXPECT_EQ(regex.MatchLength(1), 2);
}

TEST(RunawaySearch, DeepLoopStopsWith1014UnderASmallBacktrackLimit) {
    const std::string subject = Repeat("ab", DeepPairs) + "x";
    Regex regex;
    regex.SetEngine(regexpr::MatchEngine::Backtracking);
    regex.SetBacktrackLimit(1000);
    regex.SetExpression("(ab|cd)*x");
    try {
        (void)regex.Exec(subject);
        FAIL() << "half a million passes fitted into 1000 entries";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.ErrorId, 1014);
    }
    // The default engine finishes it without the stack.
    regex.SetEngine(regexpr::MatchEngine::Auto);
    ASSERT_TRUE(regex.Exec(subject));
    EXPECT_EQ(regex.MatchLength(0), static_cast<int32_t>(subject.size()));
    EXPECT_EQ(regex.MatchPosition(1), static_cast<int32_t>(subject.size()) - 2);
}

}  // namespace
