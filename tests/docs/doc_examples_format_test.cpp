// tests/docs/doc_examples_format_test.cpp: the reader of example blocks and of the
// error table, so that a misread document cannot make the document tests pass.
#include <gtest/gtest.h>

#include "doc_examples.hpp"

namespace doc_test {
namespace {

// Feeds small Markdown strings to the parsers and compares the records that come back, with no
// document read from disk. Well-formed blocks are checked field by field, while a table of
// malformed ones runs through a parameterized test that asks only for a non-empty Problem. The
// table parsers are tested on text that mixes wanted rows with lines they must skip. Where a test
// indexes into a result, its size is asserted first, because a wrong count would make the later
// accesses invalid. C++ escapes are applied before the parser sees the text, so "\\n" here is a
// backslash and an n in the document.
TEST(ExampleBlocks, EveryKey) {
    const std::vector<DocExample> examples = ParseExamples(
        "text\n"
        "```regexpr-example\n"
        "expression: (a)(b)?\\d\n"
        "flags: -i --no-s\n"
        "subject: \"x\\\"\\\\\\n\\r\\t\\xE9\"\n"
        "match: 12 \"ab\" 1=\"a\" 2=unset 3=\"\"\n"
        "match: 3 \"\"\n"
        "replace: \"<\\x41>\" gives \"q\"\n"
        "```\n");
    ASSERT_EQ(examples.size(), 1u);
    const DocExample& e = examples[0];
    EXPECT_EQ(e.Problem, "");
    EXPECT_EQ(e.Line, 2);
    EXPECT_EQ(e.Expression, "(a)(b)?\\d");
    EXPECT_EQ(e.Flags, (std::vector<std::string>{"-i", "--no-s"}));
    EXPECT_EQ(e.Subject, std::optional<std::string>("x\"\\\n\r\t\xE9"));
    ASSERT_EQ(e.Matches.size(), 2u);
    EXPECT_EQ(e.Matches[0].Position, 12);
    EXPECT_EQ(e.Matches[0].Text, "ab");
    const std::map<int, std::optional<std::string>> groups{{1, "a"}, {2, std::nullopt}, {3, ""}};
    EXPECT_EQ(e.Matches[0].Groups, groups);
    EXPECT_EQ(e.Matches[1].Position, 3);
    EXPECT_TRUE(e.Matches[1].Groups.empty());
    EXPECT_FALSE(e.NoMatch);
    EXPECT_EQ(e.Replacement, std::optional<std::string>("<A>"));
    EXPECT_EQ(e.Replaced, std::optional<std::string>("q"));
    EXPECT_FALSE(e.Error);
    EXPECT_FALSE(e.Extended);
}

// Both dialect names are accepted, and the flag must not carry over from the first block to the
// second. The extended block also shows that position 0 is readable as a match position.
TEST(ExampleBlocks, DialectLine) {
    const std::vector<DocExample> examples = ParseExamples(
        "```regexpr-example\ndialect: extended\nexpression: a\nsubject: \"a\"\nmatch: 0 "
        "\"a\"\n```\n"
        "```regexpr-example\ndialect: classic\nexpression: a\nsubject: \"a\"\nmatches: "
        "none\n```\n");
    ASSERT_EQ(examples.size(), 2u);
    EXPECT_EQ(examples[0].Problem, "");
    EXPECT_TRUE(examples[0].Extended);
    EXPECT_EQ(examples[0].Matches.at(0).Position, 0);
    EXPECT_EQ(examples[1].Problem, "");
    EXPECT_FALSE(examples[1].Extended);
}

// The two forms that list no match: one expects a compile error and needs no subject, the other
// searches and expects to find nothing.
TEST(ExampleBlocks, ErrorAndNoMatchForms) {
    const std::vector<DocExample> examples = ParseExamples(
        "```regexpr-example\nexpression: *a\nerror: regex(comp): x (pos 1)\n```\n"
        "```regexpr-example\nexpression: z\nsubject: \"a\"\nmatches: none\n```\n");
    ASSERT_EQ(examples.size(), 2u);
    EXPECT_EQ(examples[0].Problem, "");
    // The message has its own ": " after regex(comp), so this fails if the line is split anywhere
    // but at the first one.
    EXPECT_EQ(examples[0].Error, std::optional<std::string>("regex(comp): x (pos 1)"));
    EXPECT_EQ(examples[1].Problem, "");
    EXPECT_TRUE(examples[1].NoMatch);
}

// One malformed block. Name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct BadBlock {
    const char* Name;
    const char* Markdown;
};

// Each of these must come back with a Problem, never as an example that checks less
// than it seems to.
const BadBlock BadBlockCases[] = {
    {"UnknownKey", "```regexpr-example\nexpression: a\nsubject: \"a\"\nmath: 1 \"a\"\n```\n"},
    {"UnquotedSubject", "```regexpr-example\nexpression: a\nsubject: a\nmatches: none\n```\n"},
    {"BadEscape", "```regexpr-example\nexpression: a\nsubject: \"\\q\"\nmatches: none\n```\n"},
    {"ShortHexEscape",
     "```regexpr-example\nexpression: a\nsubject: \"\\x4\"\nmatches: none\n```\n"},
    {"MatchWithoutText", "```regexpr-example\nexpression: a\nsubject: \"a\"\nmatch: 1\n```\n"},
    {"BadGroup",
     "```regexpr-example\nexpression: a\nsubject: \"a\"\nmatch: 1 \"a\" 1:\"a\"\n```\n"},
    {"NothingToCheck", "```regexpr-example\nexpression: a\nsubject: \"a\"\n```\n"},
    {"NoSubject", "```regexpr-example\nexpression: a\nmatches: none\n```\n"},
    {"NoExpression", "```regexpr-example\nsubject: \"a\"\nmatches: none\n```\n"},
    {"ErrorWithMatches",
     "```regexpr-example\nexpression: a\nsubject: \"a\"\nmatch: 1 \"a\"\nerror: x\n```\n"},
    {"MatchesAndNone",
     "```regexpr-example\nexpression: a\nsubject: \"a\"\nmatch: 1 \"a\"\nmatches: none\n```\n"},
    {"ReplaceWithoutResult",
     "```regexpr-example\nexpression: a\nsubject: \"a\"\nreplace: \"b\"\n```\n"},
    {"UnknownDialect",
     "```regexpr-example\ndialect: perl\nexpression: a\nsubject: \"a\"\nmatches: none\n```\n"},
    {"FlagsInAnExtendedExample",
     "```regexpr-example\ndialect: extended\nflags: -i\nexpression: a\nsubject: \"a\"\n"
     "matches: none\n```\n"},
    {"NotClosed", "```regexpr-example\nexpression: a\nsubject: \"a\"\nmatches: none\n"},
};

// Needs no state of its own; it only ties the cases to the test below.
class BadBlocks : public testing::TestWithParam<BadBlock> {};

// A malformed block must still be returned, as exactly one example, rather than dropped. Some
// cases fail while a line is read: in ShortHexEscape the closing quote stands where the second hex
// digit belongs. Others, such as NoSubject, have readable lines and fail only in the check of the
// whole block.
TEST_P(BadBlocks, AreReportedAsProblems) {
    const std::vector<DocExample> examples = ParseExamples(GetParam().Markdown);
    ASSERT_EQ(examples.size(), 1u);
    EXPECT_NE(examples[0].Problem, "");
}

// The lambda names each case after its Name field instead of its index, so a failure shows which
// block was accepted.
INSTANTIATE_TEST_SUITE_P(Docs, BadBlocks, testing::ValuesIn(BadBlockCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Lines that look like keys do not make an example; the opening fence has to name regexpr-example.
TEST(ExampleBlocks, OtherCodeBlocksAreNotExamples) {
    EXPECT_TRUE(ParseExamples("```cpp\nexpression: a\n```\n```\nsubject: \"a\"\n```\n").empty());
}

// Five lines give two rows: the header and the `[a]` row have no number in the first cell, and the
// dashes do not start with "| ".
TEST(ErrorTableRows, CodesMessagesAndTheOtherRow) {
    const std::vector<ErrorRow> rows = ParseErrorTable(
        "| Code | Message | Meaning |\n"
        "|---|---|---|\n"
        "| 110 | `regex(comp): Parse Atom Trailing \\` | a backslash |\n"
        "| `[a]` | one | two |\n"
        "| any other | `Unknown error` | 1013 |\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Code, std::optional<int>(110));
    EXPECT_EQ(rows[0].Message, "regex(comp): Parse Atom Trailing \\");
    // Counted from the start of the text, header and dashes included, not from the first body row.
    EXPECT_EQ(rows[0].Line, 3);
    // "any other" is kept as a row without a code, unlike a first cell that merely fails to parse.
    EXPECT_FALSE(rows[1].Code);
    EXPECT_EQ(rows[1].Message, "Unknown error");
}

// Tables stand before and after the wanted one; the blank line ends it, so "later" is not
// returned.
TEST(TablesBelowAHeading, TheFirstTableOfThatSectionOnly) {
    const std::string markdown =
        "| a | 1 |\n"
        "### Wanted\n"
        "text\n"
        "| Situation | Code |\n"
        "|---|---|\n"
        "| one thing  |  7 |\n"
        "|two|8\n"
        "\n"
        "| later | 9 |\n";
    const std::vector<TableRow> rows = ParseTableBelow(markdown, "### Wanted");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Line, 6);
    EXPECT_EQ(rows[0].Cells, (std::vector<std::string>{"one thing", "7"}));
    // This row is written without a closing bar or blanks and still splits into two cells.
    EXPECT_EQ(rows[1].Cells, (std::vector<std::string>{"two", "8"}));

    EXPECT_TRUE(ParseTableBelow(markdown, "### Missing").empty());
    // The table here belongs to "## Next", and the search stops at that heading instead of taking
    // a later section's table.
    EXPECT_TRUE(
        ParseTableBelow("### Wanted\ntext\n## Next\n| a | b |\n|-|-|\n| c | d |\n", "### Wanted")
            .empty());
}

}  // namespace
}  // namespace doc_test
