// tests/engine/vector_test.cpp: runs every case of tests/vectors/match_cases.txt.
// Exports nothing; each case becomes one test named after its line in the file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "vectors/match_cases.hpp"

namespace regexpr::vectors {
// Test names and failure messages show a case as the line that holds it.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.Source;
}

namespace {

const ParseResult& Vectors() {
    static const ParseResult result = LoadMatchCases(REGEXPR_MATCH_CASES);
    return result;
}

TEST(MatchCaseFile, ParsesWithoutErrors) {
    for (const std::string& error : Vectors().Errors) ADD_FAILURE() << error;
}

class MatchCaseTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchCaseTest, FindsTheListedMatches) {
    const MatchCase& c = GetParam();
    Regex regex;
    std::vector<Match> actual;
    try {
        actual = RunMatchCase(regex, c);
    } catch (const RegexError& error) {
        FAIL() << "line " << c.Line << " [" << c.Group << "]: " << c.Source
               << "\n  raised: " << error.what();
    }
    EXPECT_EQ(FormatMatches(ExpectedMatches(c)), FormatMatches(actual))
        << "line " << c.Line << " [" << c.Group << "]: " << c.Source;
}

INSTANTIATE_TEST_SUITE_P(Vectors, MatchCaseTest, ::testing::ValuesIn(Vectors().Cases),
                         [](const ::testing::TestParamInfo<MatchCase>& info) {
                             return "line_" + std::to_string(info.param.Line);
                         });

}  // namespace
}  // namespace regexpr::vectors
