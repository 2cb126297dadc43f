// tests/hostile/huge_subjects_test.cpp: searches and replacements over subjects of
// SubjectBytes (100 MiB in the normal build).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "regexpr/pattern.hpp"
#include "regexpr/regex.hpp"
#include "tests/hostile/sizes.hpp"

namespace hostile {
namespace {

using regexpr::Regex;
using regexpr::RegexError;

TEST(HugeSubject, LiteralAtTheVeryEndIsFound) {
    const std::string subject = std::string(SubjectBytes - 6, 'a') + "needle";
    Regex regex;
    regex.SetExpression("needle");
    ASSERT_TRUE(regex.Exec(subject));
    EXPECT_EQ(regex.MatchPosition(0), static_cast<int32_t>(SubjectBytes - 5));
    EXPECT_FALSE(regex.ExecNext());
}

TEST(HugeSubject, StarredDotTakesTheWholeSubjectOnce) {
    const std::string subject = Repeat("line one\nline two\n", SubjectBytes);
    Regex regex;
    regex.SetExpression(".*");
    ASSERT_TRUE(regex.Exec(subject));
    EXPECT_EQ(regex.MatchPosition(0), 1);
    EXPECT_EQ(regex.MatchLength(0), static_cast<int32_t>(subject.size()));
    EXPECT_FALSE(regex.ExecNext());
}

struct Replacement {
    const char* Expression;
    std::string_view Unit;      // the subject is this, repeated
    std::string_view Replaced;  // what each unit becomes
    std::string_view With;
};

// Each row's unit holds one match, so the result is the replaced unit repeated.
const Replacement Replacements[] = {
    {"b", "ab", "a", ""},
    {"\\d+", "abc123", "abc#", "#"},
    {"(ab|cd)e", "abecdef", "XXf", "X"},
};

TEST(HugeSubject, ReplaceAllOfSimpleExpressionsCompletes) {
    for (const Replacement& row : Replacements) {
        SCOPED_TRACE(row.Expression);
        const std::string subject = Repeat(row.Unit, SubjectBytes);
        const size_t units = subject.size() / row.Unit.size();
        Regex regex;
        regex.SetExpression(row.Expression);
        const std::string result = regex.ReplaceAll(subject, row.With);
        ASSERT_EQ(result.size(), units * row.Replaced.size());
        EXPECT_EQ(result, Repeat(row.Replaced, result.size()));
    }
}

TEST(HugeSubject, StartAnchorPutsTheReplacementInFrontOnly) {
    const std::string subject(SubjectBytes, 'q');
    Regex regex;
    regex.SetExpression("^");
    EXPECT_EQ(regex.ReplaceAll(subject, ">"), ">" + subject);
}

// A loop over a group costs backtracking entries per pass; on a subject this long
// the default bound may be reached, which must end the search with 1014, not a
// crash. Reaching the end is fine too.
TEST(HugeSubject, LoopOverAGroupMatchesOrStopsAtTheBacktrackLimit) {
    const std::string subject = Repeat("ab", SubjectBytes - 1) + "c";
    Regex regex;
    regex.SetExpression("(a|b)*c");
    try {
        ASSERT_TRUE(regex.Exec(subject));
        EXPECT_EQ(regex.MatchPosition(0), 1);
        EXPECT_EQ(regex.MatchLength(0), static_cast<int32_t>(subject.size()));
    } catch (const RegexError& error) {
        EXPECT_EQ(error.ErrorId, 1014);
        EXPECT_STREQ(error.what(), "regex(exec): Loop Stack Exceeded");
    }
    // The object stays usable after either outcome.
    ASSERT_TRUE(regex.Exec("abc"));
    EXPECT_EQ(regex.MatchLength(0), 3);
}

// Former fault: the compatible object reported positions past 2 GiB through an
// overflowed int32_t. It now refuses such a subject; a Pattern has no such bound.
TEST(HugeSubject, BeyondTwoGiBPositionsStayExact) {
    if (REGEXPR_HOSTILE_SUBJECT_MIB < 100) GTEST_SKIP() << "4 GiB is too much for this build";
    constexpr size_t Size = size_t{2100} << 20;
    constexpr size_t Marker = size_t{2050} << 20;
    std::string subject(Size, 'a');
    subject[Marker] = 'y';
    subject.back() = 'z';
    {
        Regex regex;
        regex.SetExpression("z");
        try {
            regex.Exec(subject);
            ADD_FAILURE() << "no error";
        } catch (const RegexError& error) {
            EXPECT_EQ(error.ErrorId, 1018);
            EXPECT_STREQ(error.what(), "regex(exec): Input Too Long For 32-Bit Positions");
        }
    }
    EXPECT_EQ(regexpr::Pattern("z").Search(subject)->Start(), Size - 1);
    const std::optional<regexpr::Match> marker = regexpr::Pattern("a(y)a").Search(subject);
    ASSERT_TRUE(marker.has_value());
    EXPECT_EQ(marker->GroupSpan(1), (regexpr::Span{Marker, Marker + 1}));
}

}  // namespace
}  // namespace hostile
