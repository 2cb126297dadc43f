// tests/docs/error_table_test.cpp: the table of error codes in docs/syntax.md
// gives the engine's own messages, and lists every code the engine has a message for.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "doc_examples.hpp"
#include "regexpr/regex.hpp"

namespace doc_test {
namespace {

// Far above the highest code in use, so a code added later is noticed.
constexpr int HighestCodeProbed = 9999;
constexpr int FirstUnlistedCode = 1013;  // stands for "any other"

class ErrorTable : public testing::Test {
  protected:
    std::vector<ErrorRow> Rows = ParseErrorTable(ReadDocument(REGEXPR_SYNTAX_DOC));
    regexpr::Regex Engine;
};

TEST_F(ErrorTable, MessagesAreTheEngines) {
    ASSERT_FALSE(Rows.empty()) << "no error table in " << REGEXPR_SYNTAX_DOC;
    for (const ErrorRow& row : Rows) {
        const int code = row.Code.value_or(FirstUnlistedCode);
        EXPECT_EQ(row.Message, Engine.ErrorText(code)) << "docs/syntax.md:" << row.Line;
    }
}

TEST_F(ErrorTable, ListsEveryCodeWithAMessage) {
    const std::string unknown = Engine.ErrorText(-1);
    std::set<int> listed;
    bool otherRow = false;
    for (const ErrorRow& row : Rows) {
        if (row.Code) {
            EXPECT_TRUE(listed.insert(*row.Code).second) << "listed twice: " << *row.Code;
        } else {
            otherRow = true;
        }
    }
    EXPECT_TRUE(otherRow) << "no row for the other codes";
    for (int code = 0; code <= HighestCodeProbed; ++code) {
        if (Engine.ErrorText(code) != unknown) {
            EXPECT_TRUE(listed.count(code)) << "code " << code << " is not in the table";
        }
    }
}

}  // namespace
}  // namespace doc_test
