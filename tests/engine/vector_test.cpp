// tests/engine/vector_test.cpp: runs every case of tests/vectors/match_cases.txt, each
// as one test named after its line in the file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "vectors/match_cases.hpp"

namespace regexpr::vectors {
namespace {

// Each parse error of the case file becomes a failure of its own. ADD_FAILURE does not leave the
// test, so one run reports them all.
TEST(MatchCaseFile, ParsesWithoutErrors) {
    for (const std::string& error : FileCases().Errors) ADD_FAILURE() << error;
}

class MatchCaseTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchCaseTest, FindsTheListedMatches) {
    const MatchCase& c = GetParam();
    Regex regex;
    std::vector<Match> actual;
    // FAIL returns from the test body, so a case that raises is reported once, with its source,
    // and never reaches the comparison below with an empty result.
    try {
        actual = RunMatchCase(regex, c);
    } catch (const RegexError& error) {
        FAIL() << "line " << c.Line << " [" << c.Group << "]: " << c.Source
               << "\n  raised: " << error.what();
    }
    EXPECT_EQ(FormatMatches(ExpectedMatches(c)), FormatMatches(actual))
        << "line " << c.Line << " [" << c.Group << "]: " << c.Source;
}

INSTANTIATE_TEST_SUITE_P(Vectors, MatchCaseTest, ::testing::ValuesIn(FileCases().Cases),
                         [](const ::testing::TestParamInfo<MatchCase>& info) {
                             return "line_" + std::to_string(info.param.Line);
                         });

}  // namespace
}  // namespace regexpr::vectors
