// tests/hostile/null_views_test.cpp: default-constructed string views (a null data
// pointer with length 0) at every string parameter of the engine. The sanitizer build
// turns any use of that null pointer in memchr or memcpy into a failure; the results
// follow the rules for empty strings.
#include <gtest/gtest.h>

#include <string_view>

#include "regexpr/regex.hpp"

namespace {

using regexpr::Regex;

constexpr std::string_view Null{};

TEST(NullView, EmptySubjectIsSearchedAndReplaced) {
    Regex regex;
    regex.SetExpression("^");
    // An anchored program is tried at the terminating NUL of the empty subject.
    ASSERT_TRUE(regex.Exec(Null));
    EXPECT_EQ(regex.MatchPosition(0), 1);
    EXPECT_EQ(regex.MatchLength(0), 0);
    EXPECT_FALSE(regex.ExecNext());
    EXPECT_EQ(regex.ReplaceAll(Null, "x"), "x");
    EXPECT_EQ(regex.ReplaceAll(Null, Null), "");
    regex.SetInputString(Null);
    EXPECT_TRUE(regex.ExecFrom(1));
}

TEST(NullView, EmptyExpressionLeavesNoProgram) {
    Regex regex;
    regex.SetExpression(Null);
    try {
        (void)regex.Exec("a");
        FAIL() << "a search without an expression succeeded";
    } catch (const regexpr::RegexError& error) {
        EXPECT_EQ(error.ErrorId, 1003);
    }
}

TEST(NullView, EmptyClassStringsGiveSetsWithoutMembers) {
    Regex regex;
    regex.SetSpaceChars(Null);
    regex.SetWordChars(Null);
    regex.SetExpression("\\s|\\w");
    EXPECT_FALSE(regex.Exec("a b_"));
    regex.SetExpression("\\S\\W");
    ASSERT_TRUE(regex.Exec("ab"));
    EXPECT_EQ(regex.MatchLength(0), 2);
}

}  // namespace
