// tests/engine/memo_test.cpp: the failure memo and the default step limit. Searches
// that backtrack exponentially finish with the default settings and the results they
// have without the memo; the memo's budget and start are settings that change no
// result; back-references, which the memo cannot serve, end with 1016 in time
// proportional to the input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/raised.hpp"
#include "regexpr/regex.hpp"

namespace regexpr {
namespace {

using testing::ExpectRaised;

// Far beyond what exponential backtracking could finish: (a|aa)* splits a run of n
// a's in Fibonacci(n) ways.
constexpr size_t LongRun = 20'000;

std::string As(size_t n) {
    return std::string(n, 'a');
}

// Every capture slot of the current match, as position:length pairs.
std::vector<int32_t> Slots(const Regex& regex) {
    std::vector<int32_t> slots;
    for (int32_t n = 0; n < NSUBEXP; ++n) {
        slots.push_back(regex.MatchPosition(n));
        slots.push_back(regex.MatchLength(n));
    }
    return slots;
}

struct Catastrophic {
    const char* Expression;
    std::string Subject;
    int32_t Position;  // of the match, -1 for none
    int32_t Length;
};

TEST(Memo, CatastrophicSearchesFinishWithTheDefaults) {
    const Catastrophic cases[] = {
        {"(a|aa)*b", As(LongRun) + "!b", static_cast<int32_t>(LongRun) + 2, 1},
        {"(a+)+b", As(LongRun) + "!b", -1, 0},
        {"(x+x+)+y", std::string(LongRun, 'x') + "!y", -1, 0},
        {"(\\w+\\s?)*$", As(LongRun) + "!", -1, 0},
        {"^(([a-z])+.)+[A-Z]([a-z])+$", As(LongRun) + "!", -1, 0},
        {"\\w*\\w*\\w*\\w*\\d", As(LongRun) + "!", -1, 0},
        // Found only after every longer way has failed: the first path, not just any.
        {"^(a|aa)*(ab|b)!", As(LongRun) + "b!", 1, static_cast<int32_t>(LongRun) + 2},
    };
    for (const Catastrophic& c : cases) {
        Regex regex;
        regex.SetExpression(c.Expression);
        EXPECT_EQ(regex.Exec(c.Subject), c.Position >= 0) << c.Expression;
        EXPECT_EQ(regex.MatchPosition(0), c.Position) << c.Expression;
        if (c.Position >= 0) {
            EXPECT_EQ(regex.MatchLength(0), c.Length) << c.Expression;
        }
    }
}

// Recording may start at any step of a search: every start gives the captures that
// the search has without the memo.
TEST(Memo, StartingPartwayChangesNoCapture) {
    const struct {
        const char* Expression;
        std::string Subject;
    } cases[] = {
        {"((a|ab)(c|bcd))*(d*)e", "abcdabcbcdde"},
        {"(a|aa)*(a)(b)", As(24) + "b"},
        {"([a-z]+ ?)*([0-9])", "ab cd ef gh ij kl 7"},
        {"(\\w+\\s?)*!", "ab cd ef gh ij kl mn op"},
    };
    for (const auto& c : cases) {
        Regex without;
        without.SetMemoBudget(0);
        without.SetExpression(c.Expression);
        const bool found = without.Exec(c.Subject);
        const std::vector<int32_t> expected = Slots(without);
        Regex memoized;
        memoized.SetExpression(c.Expression);
        for (int64_t start = 0; start < 3000; start += 7) {
            memoized.SetMemoStart(start);
            EXPECT_EQ(memoized.Exec(c.Subject), found) << c.Expression << " from step " << start;
            EXPECT_EQ(Slots(memoized), expected) << c.Expression << " from step " << start;
        }
    }
}

TEST(Memo, ExecNextAndReplaceAllAfterAMemoizedSearch) {
    Regex regex;
    regex.SetExpression("(a|aa)*b");
    const std::string subject = "aab!" + As(LongRun) + "!b" + As(LongRun) + "b";
    ASSERT_TRUE(regex.Exec(subject));
    EXPECT_EQ(regex.MatchPosition(0), 1);
    EXPECT_EQ(regex.MatchLength(0), 3);
    EXPECT_EQ(regex.MatchPosition(1), 2);
    // Every search records on its own; the next one begins after the match.
    ASSERT_TRUE(regex.ExecNext());
    EXPECT_EQ(regex.MatchPosition(0), static_cast<int32_t>(LongRun) + 6);
    EXPECT_EQ(regex.MatchLength(0), 1);
    EXPECT_EQ(regex.MatchPosition(1), -1);
    ASSERT_TRUE(regex.ExecNext());
    EXPECT_EQ(regex.MatchPosition(0), static_cast<int32_t>(LongRun) + 7);
    EXPECT_EQ(regex.MatchLength(0), static_cast<int32_t>(LongRun) + 1);
    // Every pass takes a single a, the first alternative: the last one is the last a.
    EXPECT_EQ(regex.MatchPosition(1), 2 * static_cast<int32_t>(LongRun) + 6);
    EXPECT_FALSE(regex.ExecNext());

    EXPECT_EQ(regex.ReplaceAll(subject, "X"), "X!" + As(LongRun) + "!XX");
}

// The table takes a bit per recorded node and position, in 64-bit words per node;
// (a|aa)*b records two nodes, the loop's choice and the group's. A search from
// offset 1 has a position more than the subject has characters.
TEST(Memo, BudgetEdge) {
    constexpr size_t Words = 10;
    constexpr int64_t Budget = 2 * Words * 8;
    const std::string fits = As(Words * 64 - 3) + "!b";  // Words * 64 positions
    const std::string above = As(Words * 64 - 2) + "!b";
    Regex regex;
    regex.SetEngine(MatchEngine::Backtracking);  // the automata need no memo
    regex.SetExpression("(a|aa)*b");
    regex.SetMemoBudget(Budget);
    EXPECT_EQ(regex.MemoBudget(), Budget);
    ASSERT_TRUE(regex.Exec(fits));
    EXPECT_EQ(regex.MatchPosition(0), static_cast<int32_t>(fits.size()));
    // One position more needs another word per node: no memo, and the default step
    // limit ends the exponential search.
    ExpectRaised([&] { regex.Exec(above); }, 1016, "regex(exec): Match Step Limit Exceeded");
    regex.SetMemoBudget(Budget + 16);
    ASSERT_TRUE(regex.Exec(above));
    EXPECT_EQ(regex.MatchPosition(0), static_cast<int32_t>(above.size()));
}

TEST(DefaultStepLimit, EndsAnExponentialSearchWithABackReference) {
    Regex regex;
    EXPECT_EQ(regex.MatchStepLimit(), AutoMatchStepLimit);
    regex.SetExpression("(a|aa)+\\1c");
    ExpectRaised([&] { regex.Exec(As(60) + "bc"); }, 1016,
                 "regex(exec): Match Step Limit Exceeded");
    // The object stays usable, and short searches are far from the limit.
    ASSERT_TRUE(regex.Exec("aaac"));
    EXPECT_EQ(regex.MatchPosition(0), 1);
    EXPECT_EQ(regex.MatchLength(0), 4);
    EXPECT_EQ(regex.MatchPosition(1), 2);
    regex.SetMatchStepLimit(NoMatchStepLimit);
    EXPECT_EQ(regex.MatchStepLimit(), NoMatchStepLimit);
    EXPECT_FALSE(regex.Exec(As(22) + "bc"));
}

// The limit grows with the subject: a back-reference search that does a bounded amount
// of work per position never reaches it, however long the subject.
TEST(DefaultStepLimit, LongOrdinarySearchesWithBackReferencesFinish) {
    std::string text;
    while (text.size() < 1'000'000) text += "the cat sat on the the mat ";
    Regex limited;
    limited.SetExpression("(\\w+) \\1 ");
    Regex unlimited;
    unlimited.SetMatchStepLimit(NoMatchStepLimit);
    unlimited.SetExpression("(\\w+) \\1 ");
    const std::string expected = unlimited.ReplaceAll(text, "");
    EXPECT_LT(expected.size(), text.size());
    EXPECT_EQ(limited.ReplaceAll(text, ""), expected);
}

}  // namespace
}  // namespace regexpr
