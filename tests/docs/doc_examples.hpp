// tests/docs/doc_examples.hpp: reads the machine-checkable parts of a Markdown
// document: the ```regexpr-example blocks, the table of error codes and any table
// below a given heading. Exports DocExample, ExpectedMatch, ErrorRow, TableRow,
// ParseExamples, ParseErrorTable, ParseTableBelow and ReadDocument; the line
// parsers stay private.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doc_test {

struct ExpectedMatch {
    int Position = 0;
    std::string Text;
    // Group number to its text; std::nullopt for a group written as N=unset.
    std::map<int, std::optional<std::string>> Groups;
};

// One ```regexpr-example block. Problem is set, and the rest is unreliable, when
// the block does not follow the format the document describes.
struct DocExample {
    int Line = 0;  // of the opening fence, 1-based
    std::string Expression;
    // "dialect: extended": compiled by Pattern, positions counted from 0, a replacement
    // expanded as Pattern::Substitute does. Otherwise the compatible object's.
    bool Extended = false;
    std::vector<std::string> Flags;
    std::optional<std::string> Subject;
    std::vector<ExpectedMatch> Matches;
    bool NoMatch = false;  // "matches: none"
    std::optional<std::string> Replacement;
    std::optional<std::string> Replaced;
    std::optional<std::string> Error;
    std::string Problem;
};

// A row of the error table: "| code | `message` | meaning |". The row for every
// other code has Code std::nullopt.
struct ErrorRow {
    int Line = 0;
    std::optional<int> Code;
    std::string Message;
};

// A body row of a Markdown table, split into its cells with the blanks around
// them removed.
struct TableRow {
    int Line = 0;
    std::vector<std::string> Cells;
};

std::vector<DocExample> ParseExamples(std::string_view markdown);
std::vector<ErrorRow> ParseErrorTable(std::string_view markdown);
// The body rows of the first table below the line `heading` (before the next
// heading); empty when there is none.
std::vector<TableRow> ParseTableBelow(std::string_view markdown, std::string_view heading);

// The whole file; an empty string when it cannot be read.
std::string ReadDocument(const std::string& path);

}  // namespace doc_test
