// tests/docs/search_errors_test.cpp: the table "Searching without a program" in
// docs/syntax.md gives, for each thing that can come before a search, the code the
// engine raises then.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "doc_examples.hpp"
#include "regexpr/regex.hpp"

namespace doc_test {
namespace {

using regexpr::Regex;
using regexpr::RegexError;

constexpr std::string_view Heading = "### Searching without a program";

void SetFailing(Regex& regex) {
    EXPECT_THROW(regex.SetExpression("a{3,2}"), RegexError);
}

// Each situation the document may name, as the words of its first column, and how
// to bring an object into it.
const std::map<std::string, std::function<void(Regex&)>, std::less<>> Situations = {
    {"no expression was ever set", [](Regex&) {}},
    {"only the empty expression was set", [](Regex& regex) { regex.SetExpression(""); }},
    {"the last expression set failed to compile",
     [](Regex& regex) {
         regex.SetExpression("a");
         SetFailing(regex);
     }},
    {"the empty expression was set after a failed compilation",
     [](Regex& regex) {
         regex.SetExpression("a");
         SetFailing(regex);
         regex.SetExpression("");
     }},
    {"the empty expression was set over one that compiled",
     [](Regex& regex) {
         regex.SetExpression("a");
         regex.SetExpression("");
     }},
};

// The code a search raises, or 0 when it raises nothing.
int SearchError(Regex& regex) {
    try {
        regex.Exec("a");
    } catch (const RegexError& error) {
        return error.ErrorId;
    }
    return 0;
}

TEST(SearchErrorTable, EachDocumentedCodeIsTheOneRaised) {
    const std::vector<TableRow> rows = ParseTableBelow(ReadDocument(REGEXPR_SYNTAX_DOC), Heading);
    ASSERT_FALSE(rows.empty()) << "no table below \"" << Heading << "\" in " << REGEXPR_SYNTAX_DOC;
    std::set<std::string, std::less<>> documented;
    for (const TableRow& row : rows) {
        SCOPED_TRACE("docs/syntax.md:" + std::to_string(row.Line));
        ASSERT_EQ(row.Cells.size(), 2u);
        const std::string& situation = row.Cells[0];
        const auto prepare = Situations.find(situation);
        if (prepare == Situations.end()) {
            ADD_FAILURE() << "a situation this test cannot set up: " << situation;
            continue;
        }
        documented.insert(situation);
        Regex regex;
        prepare->second(regex);
        EXPECT_EQ(std::to_string(SearchError(regex)), row.Cells[1]) << situation;
    }
    for (const auto& [situation, prepare] : Situations) {
        EXPECT_TRUE(documented.count(situation)) << "not in the table: " << situation;
    }
}

}  // namespace
}  // namespace doc_test
