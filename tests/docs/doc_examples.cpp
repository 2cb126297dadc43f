// tests/docs/doc_examples.cpp: implements ParseExamples, ParseErrorTable,
// ParseTableBelow and ReadDocument. Private: the quoted-string reader and the
// per-key parsers.
#include "doc_examples.hpp"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace doc_test {

namespace {

// Turns Markdown text into records that tests can check, working line by line on views into the
// caller's text. ParseExamples collects each fenced block, ApplyLine fills one DocExample from its
// "key: value" lines, and Inconsistency then judges whether the result makes sense as a whole. The
// small Take functions share one convention: on success they cut what they read from the front of
// the view, so calls can be chained, and on malformed input they return std::nullopt and leave the
// view alone. The two table parsers share only Lines, Trim and TakeNumber with this path, and a
// failure in a block ends up as text in Problem.
constexpr std::string_view ExampleFence = "```regexpr-example";
constexpr std::string_view ClosingFence = "```";
constexpr std::string_view OtherCodes = "any other";

// A final newline adds no empty last line, but blank lines inside the text are kept, so index + 1
// is the line number in the document. The views point into `text`, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Strips blanks only; tabs and carriage returns stay.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Gives -1 for a character that is not a hex digit, which TakeQuoted turns into a failure.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a double-quoted string with the escapes \" \\ \n \r \t \xHH from the front
// of `s` and removes it from `s`; std::nullopt when it is malformed.
std::optional<std::string> TakeQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    size_t i = 1;
    for (; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i == s.size()) return std::nullopt;
        switch (s[i]) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // Here `i` is on the x, so both digits must lie inside `s` before they are read.
                if (i + 2 >= s.size()) return std::nullopt;
                const int high = HexValue(s[i + 1]);
                const int low = HexValue(s[i + 2]);
                if (high < 0 || low < 0) return std::nullopt;
                // Makes one raw byte, not an encoded character: \x41 gives 4 * 16 + 1 = 65, 'A',
                // and \xE9 gives the single byte 233.
                out += static_cast<char>(high * 16 + low);
                // Stops on the second digit; the loop's own ++i steps past it.
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    // The loop ran out of text before finding the closing quote.
    if (i == s.size()) return std::nullopt;
    s.remove_prefix(i + 1);
    return out;
}

// Reads unsigned decimal digits only, so "-1" or an empty view gives std::nullopt.
std::optional<int> TakeNumber(std::string_view& s) {
    size_t digits = 0;
    while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) ++digits;
    if (digits == 0) return std::nullopt;
    const int value = std::stoi(std::string(s.substr(0, digits)));
    s.remove_prefix(digits);
    return value;
}

// "POS "TEXT" N="TEXT" N=unset ..."
std::optional<ExpectedMatch> ParseMatch(std::string_view s) {
    ExpectedMatch match;
    const std::optional<int> position = TakeNumber(s);
    if (!position) return std::nullopt;
    match.Position = *position;
    s = Trim(s);
    std::optional<std::string> text = TakeQuoted(s);
    if (!text) return std::nullopt;
    match.Text = std::move(*text);
    // For 12 "ab" 1="a" 2=unset, the position and text are already gone and each turn takes one
    // group; the Trim in the loop header lets trailing blanks end the line cleanly.
    for (s = Trim(s); !s.empty(); s = Trim(s)) {
        const std::optional<int> group = TakeNumber(s);
        if (!group || s.empty() || s.front() != '=') return std::nullopt;
        s.remove_prefix(1);
        constexpr std::string_view Unset = "unset";
        if (s.substr(0, Unset.size()) == Unset) {
            s.remove_prefix(Unset.size());
            // Stores an entry without a value, which differs from a group the line does not
            // mention: that one has no entry at all.
            match.Groups[*group] = std::nullopt;
            continue;
        }
        std::optional<std::string> groupText = TakeQuoted(s);
        if (!groupText) return std::nullopt;
        match.Groups[*group] = std::move(*groupText);
    }
    return match;
}

// Applies one "key: value" line of a block to the example; false when it is not
// one the format knows.
bool ApplyLine(DocExample& example, std::string_view line) {
    // Splits at the first ": " only, so a value may contain more of them: "error: regex(comp): x"
    // has the key "error" and the value "regex(comp): x".
    const size_t colon = line.find(": ");
    if (colon == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, colon);
    std::string_view value = line.substr(colon + 2);
    if (key == "expression") {
        // Taken literally to the end of the line, without quotes or escapes, so \d stays two
        // characters and trailing blanks count.
        example.Expression = value;
        return true;
    }
    if (key == "dialect") {
        example.Extended = value == "extended";
        return value == "extended" || value == "classic";
    }
    if (key == "flags") {
        std::istringstream words{std::string(value)};
        for (std::string word; words >> word;) example.Flags.push_back(word);
        return true;
    }
    if (key == "subject") {
        example.Subject = TakeQuoted(value);
        // TakeQuoted has removed the string from `value`, so anything but blanks left over makes
        // the line malformed.
        return example.Subject.has_value() && Trim(value).empty();
    }
    if (key == "match") {
        std::optional<ExpectedMatch> match = ParseMatch(value);
        if (!match) return false;
        // The key may be repeated; matches keep the order in which they are written.
        example.Matches.push_back(std::move(*match));
        return true;
    }
    if (key == "matches") {
        example.NoMatch = value == "none";
        return example.NoMatch;
    }
    if (key == "replace") {
        example.Replacement = TakeQuoted(value);
        constexpr std::string_view Gives = " gives ";
        // After the first string of "<a>" gives "b" is taken, `value` must go on with exactly "
        // gives ", one blank on either side.
        if (!example.Replacement || value.substr(0, Gives.size()) != Gives) return false;
        value.remove_prefix(Gives.size());
        example.Replaced = TakeQuoted(value);
        return example.Replaced.has_value() && Trim(value).empty();
    }
    if (key == "error") {
        example.Error = value;
        return true;
    }
    return false;
}

// The checks a block asks for must make sense together.
std::string Inconsistency(const DocExample& example) {
    if (example.Expression.empty()) return "no expression";
    // The flags are the classic workbench's switches; the extended dialect writes (?i).
    if (example.Extended && !example.Flags.empty()) return "flags in an extended example";
    const bool expectsMatches = !example.Matches.empty() || example.NoMatch;
    if (example.Error) {
        // An expression expected to fail compilation has nothing to search, so a subject, match or
        // replacement beside the error is a contradiction.
        if (expectsMatches || example.Replacement || example.Subject) {
            return "an error example has nothing else";
        }
        return {};
    }
    if (!example.Subject) return "no subject";
    if (!expectsMatches && !example.Replacement) return "nothing to check";
    if (example.NoMatch && !example.Matches.empty()) return "both matches and none";
    return {};
}

}  // namespace

std::vector<DocExample> ParseExamples(std::string_view markdown) {
    std::vector<DocExample> examples;
    const std::vector<std::string_view> lines = Lines(markdown);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The whole line must equal the fence, so blocks in other languages are passed over.
        if (Trim(lines[i]) != ExampleFence) continue;
        DocExample example;
        example.Line = static_cast<int>(i + 1);
        size_t j = i + 1;
        for (; j < lines.size() && Trim(lines[j]) != ClosingFence; ++j) {
            // Only the first unreadable line is reported, though later lines are still applied.
            if (!ApplyLine(example, lines[j]) && example.Problem.empty()) {
                example.Problem =
                    "cannot read line " + std::to_string(j + 1) + ": " + std::string(lines[j]);
            }
        }
        // Replaces an earlier message, since a missing fence makes the lines after the block look
        // like bad keys.
        if (j == lines.size()) example.Problem = "block not closed";
        if (example.Problem.empty()) example.Problem = Inconsistency(example);
        examples.push_back(std::move(example));
        // Resumes after the closing fence, so lines inside a block cannot open another one.
        i = j;
    }
    return examples;
}

std::vector<ErrorRow> ParseErrorTable(std::string_view markdown) {
    std::vector<ErrorRow> rows;
    const std::vector<std::string_view> lines = Lines(markdown);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Lines that do not fit the row format are skipped without a report. The row of dashes
        // "|---|" fails here, and a header such as "| Code |" fails at the number below.
        if (line.substr(0, 2) != "| ") continue;
        line.remove_prefix(2);
        const size_t bar = line.find(" | ");
        if (bar == std::string_view::npos) continue;
        const std::string_view first = line.substr(0, bar);
        std::string_view rest = line.substr(bar + 3);
        ErrorRow row;
        row.Line = static_cast<int>(i + 1);
        if (first != OtherCodes) {
            std::string_view digits = first;
            row.Code = TakeNumber(digits);
            // The whole cell must be digits; "12a" leaves "a" behind and is skipped.
            if (!row.Code || !digits.empty()) continue;
        }
        if (rest.empty() || rest.front() != '`') continue;
        // Searching for the backtick together with the bar lets a message contain either one
        // alone. For "`Unknown error` | 1013 |" `close` is 14, and the 13 characters from index 1
        // are the message.
        const size_t close = rest.find("` | ");
        if (close == std::string_view::npos) continue;
        row.Message = rest.substr(1, close - 1);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TableRow> ParseTableBelow(std::string_view markdown, std::string_view heading) {
    std::vector<TableRow> rows;
    const std::vector<std::string_view> lines = Lines(markdown);
    size_t i = 0;
    while (i < lines.size() && lines[i] != heading) ++i;
    // When the heading was not found, `i` is already lines.size(), so this loop and the next do
    // nothing and the result is empty.
    while (++i < lines.size() && lines[i].substr(0, 1) != "|") {
        if (lines[i].substr(0, 1) == "#") return rows;
    }
    // The header row and the row of dashes under it are not body rows.
    for (i += 2; i < lines.size() && lines[i].substr(0, 1) == "|"; ++i) {
        std::string_view line = Trim(lines[i]);
        line.remove_prefix(1);
        // The closing bar is optional; removing it avoids an extra empty cell at the end.
        if (!line.empty() && line.back() == '|') line.remove_suffix(1);
        TableRow row;
        row.Line = static_cast<int>(i + 1);
        for (size_t bar; (bar = line.find('|')) != std::string_view::npos;) {
            row.Cells.emplace_back(Trim(line.substr(0, bar)));
            line.remove_prefix(bar + 1);
        }
        // What follows the last bar is the last cell, so a row with n inner bars gives n + 1
        // cells.
        row.Cells.emplace_back(Trim(line));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string ReadDocument(const std::string& path) {
    // Binary mode keeps the bytes as stored, without newline translation.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace doc_test
