// tests/cli/dialect_test.cpp: what the command line says about constructs of other
// dialects: a note under a compile error they cause, and a warning for those that
// compile but mean something else here, only when the expression holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

constexpr std::string_view GroupsHere =
    "; this syntax has only capturing groups, (?i)-style modifiers and (?#...) comments\n";

struct NoteCase {
    std::string Expression;
    std::string Note;  // the last line of the report; empty: the report has no note
};

void PrintTo(const NoteCase& c, std::ostream* os) {
    *os << Printable({c.Expression});
}

const NoteCase NoteCases[] = {
    {"(?:ab)+", "  note: (?:...) is a non-capturing group elsewhere" + std::string(GroupsHere)},
    {"(?<year>\\d+)", "  note: (?<name>...) is a named group elsewhere" + std::string(GroupsHere)},
    {"(?P<year>\\d+)", "  note: (?<name>...) is a named group elsewhere" + std::string(GroupsHere)},
    {"a(?=b)", "  note: (?=...) and (?!...) are look-ahead elsewhere" + std::string(GroupsHere)},
    {"a(?!b)", "  note: (?=...) and (?!...) are look-ahead elsewhere" + std::string(GroupsHere)},
    {"(?<=a)b",
     "  note: (?<=...) and (?<!...) are look-behind elsewhere" + std::string(GroupsHere)},
    {"(?<!a)b",
     "  note: (?<=...) and (?<!...) are look-behind elsewhere" + std::string(GroupsHere)},
    {"(?>a+)b", "  note: (?>...) is an atomic group elsewhere" + std::string(GroupsHere)},
    {"(?i:a)b", "  note: (?i:...) is a group with its own modifiers elsewhere: write ((?i)...)" +
                    std::string(GroupsHere)},
    // The group that failed is the one named, not an earlier one that compiled.
    {"(?i)(?#c)x(?:y)",
     "  note: (?:...) is a non-capturing group elsewhere" + std::string(GroupsHere)},
    {"a+?", "  note: no lazy quantifiers: every quantifier is greedy\n"},
    {"a*?b", "  note: no lazy quantifiers: every quantifier is greedy\n"},
    {"a{2,3}?", "  note: no lazy quantifiers: every quantifier is greedy\n"},
    {"a*+", "  note: no possessive quantifiers: every quantifier is greedy and gives back\n"},
    // Errors with nothing foreign about them get help but no note.
    {"(?x)", ""},
    {"a**", ""},
    {"[(?:]+(", ""},
};

// The report of a compile error ends with the case's note, or has none.
void ExpectNote(const std::vector<std::string>& args, const NoteCase& c, bool needsHelp) {
    const Outcome result = RunCli(args);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    const size_t note = result.Err.find("  note: ");
    if (c.Note.empty()) {
        EXPECT_EQ(note, std::string::npos) << result.Err;
        if (needsHelp) {
            EXPECT_NE(result.Err.find("  help: "), std::string::npos) << result.Err;
        }
    } else {
        ASSERT_NE(note, std::string::npos) << result.Err;
        EXPECT_EQ(result.Err.substr(note), c.Note);
    }
}

class Notes : public testing::TestWithParam<NoteCase> {};

TEST_P(Notes, UnderTheCompileError) {
    ExpectNote({"dump", "-G", GetParam().Expression}, GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Cli, Notes, testing::ValuesIn(NoteCases));

const std::string NonAtomicLookAhead =
    "  note: (?*...) and (*napla:...) are non-atomic look-ahead, whose body the rest of the "
    "match may come back into for another way to match; (?=...) keeps the first way its body "
    "matches, and a group inside it keeps that text, as in (?=(\\w+))\n";
const std::string NotOneLength =
    "  note: each alternative of a look-behind needs one fixed length: no *, + or ?, braces "
    "with one count, no back-reference, and a group's alternatives all of one length; split a "
    "group of several lengths into alternatives of the look-behind, as (?<=ab(c|de)) into "
    "(?<=abc|abde)\n";

// The extended dialect has look-around; what it refuses of PCRE2's gets a note on
// what to write instead, every spelling alike. Its other refusals get none.
const NoteCase ExtendedNoteCases[] = {
    {"(?*a)b", NonAtomicLookAhead},
    {"(*napla:a)b", NonAtomicLookAhead},
    {"(*non_atomic_positive_lookahead:a)b", NonAtomicLookAhead},
    {"x(?<*a)b",
     "  note: (?<*...) and (*naplb:...) are non-atomic look-behind, whose body the rest of the "
     "match may come back into for another way to match; (?<=...) keeps the first way its "
     "body matches\n"},
    {"(?<=a+)b", NotOneLength},
    {"(?<=ab(c|de))x", NotOneLength},
    {"(*plb:x?y)z", NotOneLength},
    {"(a)(?<!\\1)b", NotOneLength},
    {"(?<=a{40000}b{40000})c",
     "  note: an alternative of a look-behind reaches at most 65535 characters back\n"},
    {"(?R)", ""},
    {"(?<=a", ""},
};

class ExtendedNotes : public testing::TestWithParam<NoteCase> {};

TEST_P(ExtendedNotes, UnderTheCompileError) {
    ExpectNote({"dump", GetParam().Expression}, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Cli, ExtendedNotes, testing::ValuesIn(ExtendedNoteCases));

// What the notes suggest compiles, and the split look-behind finds what the one of
// several lengths was meant to.
TEST(ExtendedNotes, TheSuggestionsCompile) {
    const Outcome split = RunCli({"match", "-o", "(?<=abc|abde)x"}, "abdex abcx abx\n");
    EXPECT_EQ(split.Err, "");
    EXPECT_EQ(split.Out, "x\nx\n");
    const Outcome ahead = RunCli({"replace", "(?=(\\w+))\\w", "[$1]"}, "ab\n");
    EXPECT_EQ(ahead.Err, "");
    EXPECT_EQ(ahead.Out, "[ab][b]\n");
}

// The help lines that state a limit of the engine give the engine's own numbers.
TEST(Help, StatesTheEngineLimits) {
    std::string groups;
    for (int i = 0; i < 15; ++i) groups += "(a)";
    EXPECT_NE(RunCli({"dump", "-G", groups})
                  .Err.find("  help: an expression has at most 14 capture groups\n"),
              std::string::npos);
    EXPECT_NE(RunCli({"dump", "-G", "a{123456789}"})
                  .Err.find("  help: a bound in braces has at most 8 digits\n"),
              std::string::npos);
}

constexpr const char* NoDigitsInWord =
    "regexpr: warning: \\w has no digits here: it is a-z, A-Z and _; write [\\w\\d] to take "
    "digits too\n";

struct WarningCase {
    std::string Expression;
    std::string Input;
    std::string Out;  // what match prints: the warning changes nothing
    std::string Err;
};

void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << Printable({c.Expression});
}

const WarningCase WarningCases[] = {
    {"\\bcat\\b", "bcatb cat", "bcatb cat\n",
     "regexpr: warning: \\b is the letter b here, not a word boundary: the only anchors are ^ "
     "and $\n"},
    {"\\w+\\d", "ab1", "ab1\n", NoDigitsInWord},
    {"[\\w-]+", "a-1", "a-1\n", NoDigitsInWord},
    {"\\W", "a1", "a1\n",
     "regexpr: warning: \\W takes digits here, since \\w has none; write [^\\w\\d] to leave them "
     "out\n"},
    {"[[:digit:]]+", "d]", "d]\n",
     "regexpr: warning: [[:digit:]] is a set of characters here, not a class: '[:digit:' are its "
     "members and the ']' after them closes it; write \\d or [0-9]\n"},
    {"[a[:punct:]]", "x:]", "x:]\n",
     "regexpr: warning: [[:punct:]] is a set of characters here, not a class: '[:punct:' are its "
     "members and the ']' after them closes it\n"},
    {"[\\D]", "1D", "1D\n",
     "regexpr: warning: \\D inside brackets is the letter D here, not \"any character but a "
     "digit\"\n"},
    {"[\\S\\W]", "W", "W\n",
     "regexpr: warning: \\S inside brackets is the letter S here, not \"any character but white "
     "space\"\n"
     "regexpr: warning: \\W inside brackets is the letter W here, not \"any character but a word "
     "character\"\n"},
    // One warning per kind, in the order first met.
    {"\\w\\b\\w", "abc", "abc\n",
     std::string(NoDigitsInWord) +
         "regexpr: warning: \\b is the letter b here, not a word boundary: the only anchors are "
         "^ and $\n"},
    // Nothing to say: escaped backslashes, comments, classes that mean the same.
    {"\\\\b", "\\b", "\\b\n", ""},
    {"(?#\\b \\w)x", "x", "x\n", ""},
    {"[\\d\\s]", "1", "1\n", ""},
    {"[\\w\\d]+", "a1", "a1\n", ""},
    {"[\\d-\\w]", "-", "-\n", ""},
    {"[:digit:]", "t", "t\n", ""},
    {"[]\\\\b]", "b", "b\n", ""},
};

class Warnings : public testing::TestWithParam<WarningCase> {};

TEST_P(Warnings, OnStandardErrorOnlyWhenPresent) {
    const WarningCase& c = GetParam();
    const Outcome result = RunCli({"match", "-G", c.Expression}, c.Input);
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_EQ(result.ExitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Cli, Warnings, testing::ValuesIn(WarningCases));

// Every subcommand compiles the expression and warns alike.
TEST(Warnings, AlsoForReplaceAndDump) {
    EXPECT_EQ(RunCli({"replace", "-G", "\\w", "x"}, "a").Err, NoDigitsInWord);
    EXPECT_EQ(RunCli({"dump", "-G", "\\w"}).Err, NoDigitsInWord);
}

// --no-notes silences the warnings, and the sed habits' too, on every subcommand;
// the errors keep their notes, since they come with a failure.
TEST(Warnings, SilencedByNoNotes) {
    const std::vector<std::vector<std::string>> commands{
        {"match", "--no-notes", "-o", "\\w+\\b"},
        {"replace", "--no-notes", "\\w", "x"},
        {"replace", "--no-notes", "-i", "(a)", "\\1", "-"},
        {"dump", "--no-notes", "[[:digit:]]"},
    };
    for (const auto& command : commands) {
        const Outcome result = RunCli(command, "ab");
        EXPECT_EQ(result.Err, "") << Printable(command);
        EXPECT_EQ(result.ExitCode, 0) << Printable(command);
    }
    const Outcome error = RunCli({"match", "-G", "--no-notes", "a+?"});
    EXPECT_NE(error.Err.find("note: no lazy quantifiers"), std::string::npos) << error.Err;
}

}  // namespace
}  // namespace cli_test
