// tests/pattern/group_names_test.cpp: groups by name (GroupNames, Match::Group(name),
// ${name}) and matches with more groups than Match keeps in place, in the extended
// dialect that can write them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/pattern.hpp"

namespace regexpr {
namespace {

constexpr std::string_view Date = R"((?<year>\d\d\d\d)-(\d\d)-(?<day>\d\d))";

TEST(GroupNames, ListsTheNamedGroupsInOrder) {
    EXPECT_EQ(Pattern(Date).GroupNames(), (std::vector<GroupName>{{"year", 1}, {"day", 3}}));
    EXPECT_TRUE(Pattern("(a)(b)").GroupNames().empty());
    EXPECT_TRUE(Pattern("(a)", {.Syntax = Dialect::Classic}).GroupNames().empty());
}

TEST(GroupNames, MatchGivesGroupsByName) {
    const Pattern date(Date);
    const std::optional<Match> match = date.Search("on 2024-06-11.");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Group("year"), "2024");
    EXPECT_EQ(match->Group("day"), "11");
    EXPECT_EQ(match->GroupSpan("day"), (Span{11, 13}));
    EXPECT_EQ(match->Group("month"), std::nullopt);  // group 2 has no name
    EXPECT_EQ(match->Group(""), std::nullopt);
    EXPECT_EQ(match->Group(2), "06");
}

// A walk refills one Match in place: each match still finds its own groups by name.
TEST(GroupNames, AWalkFindsEachMatchsGroups) {
    std::vector<std::string> years;
    for (const Match& match : Pattern(Date).FindAll("2024-06-11, 1999-12-31")) {
        years.emplace_back(match.Group("year").value_or("?"));
    }
    EXPECT_EQ(years, (std::vector<std::string>{"2024", "1999"}));
}

TEST(GroupNames, AGroupThatTookNoPartGivesNothing) {
    const std::optional<Match> match = Pattern("(?<a>x)|(?<b>y)").Search("y");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Group("a"), std::nullopt);
    EXPECT_EQ(match->Group("b"), "y");
}

// The Match keeps the names it needs: it outlives the pattern it came from.
TEST(GroupNames, AMatchOutlivesItsPattern) {
    const std::string text = "2024-06-11";
    const std::optional<Match> match = Pattern(Date).FullMatch(text);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Group("year"), "2024");
}

TEST(GroupNames, SubstituteExpandsNames) {
    const Pattern date(Date);
    EXPECT_EQ(date.Substitute("2024-06-11 and 1999-12-31", "${day}.$2.${year}"),
              "11.06.2024 and 31.12.1999");
    try {
        (void)date.Substitute("2024-06-11", "${year}/${month}");
        ADD_FAILURE() << "${month} was accepted";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.Code(), ErrorCode::MissingGroupReference);
        EXPECT_EQ(error.ErrorPos, 8);
    }
}

// Twenty groups: those beyond the ones a Match keeps in place, through a walk that
// reuses one Match, where a later match leaves the last groups unset.
TEST(ManyGroups, EveryGroupIsKept) {
    std::string expression;
    for (char c = 'a'; c <= 's'; ++c) expression += std::string("(") + c + ")";
    expression += "(t)?";
    const Pattern pattern(expression);
    ASSERT_EQ(pattern.GroupCount(), 20);
    std::vector<std::vector<std::optional<std::string_view>>> walked;
    const std::string text = "abcdefghijklmnopqrst-abcdefghijklmnopqrs";
    for (const Match& match : pattern.FindAll(text)) {
        walked.emplace_back();
        for (int n = 1; n <= 21; ++n) walked.back().push_back(match.Group(n));
    }
    ASSERT_EQ(walked.size(), 2u);
    for (int n = 1; n <= 19; ++n) {
        const std::string letter(1, static_cast<char>('a' + n - 1));
        EXPECT_EQ(walked[0][static_cast<size_t>(n - 1)], letter) << n;
        EXPECT_EQ(walked[1][static_cast<size_t>(n - 1)], letter) << n;
    }
    EXPECT_EQ(walked[0][19], "t");
    EXPECT_EQ(walked[1][19], std::nullopt);
    EXPECT_EQ(walked[0][20], std::nullopt);  // group 21 does not exist
    EXPECT_EQ(pattern.Substitute(text, "${20}${19}${1}"), "tsa-sa");
    const std::optional<Match> full = pattern.FullMatch("abcdefghijklmnopqrst");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->GroupSpan(20), (Span{19, 20}));
}

}  // namespace
}  // namespace regexpr
