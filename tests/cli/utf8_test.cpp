// tests/cli/utf8_test.cpp: the workbench in UTF-8 mode: on by default in the extended
// dialect, off with --no-utf8 and -G, --ucp, and the notes on errors 222 and 223.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

struct ModeCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    std::string Out;
    int ExitCode;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.Name;
}

// "naïve", "Москва" and "Привет" in UTF-8, and "Привет" in Windows-1251.
constexpr const char* Naive = "na\xC3\xAFve";
constexpr const char* Moskva = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";
constexpr const char* MoskvaUpper = "\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90";
constexpr const char* Privet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";

const ModeCase ModeCases[] = {
    // The dot takes a whole code point in UTF-8 mode, one byte without it.
    {"DotTakesTheCodePoint", {"match", "na.ve"}, Naive, std::string(Naive) + "\n", 0},
    {"NoUtf8DotTakesAByte", {"match", "--no-utf8", "na.ve"}, Naive, "", 1},
    {"NoUtf8TwoDotsTakeBothBytes",
     {"match", "--no-utf8", "-o", "na..ve"},
     Naive,
     std::string(Naive) + "\n",
     0},
    {"InlineOffAsNoUtf8", {"match", "(?-u)na.ve"}, Naive, "", 1},
    {"ClassicReadsBytes", {"match", "-G", "na.ve"}, Naive, "", 1},
    {"ClassicReadsBytesAfterE", {"match", "-E", "-G", "na.ve"}, Naive, "", 1},
    {"ExtendedAfterClassic", {"match", "-G", "-E", "na.ve"}, Naive, std::string(Naive) + "\n", 0},
    // Caseless matching folds Cyrillic in UTF-8 mode.
    {"CaselessCyrillic", {"match", "-i", MoskvaUpper}, Moskva, std::string(Moskva) + "\n", 0},
    {"CaseSensitiveCyrillic", {"match", MoskvaUpper}, Moskva, "", 1},
    {"PropertyOfAScript",
     {"match", "-o", "\\p{Greek}+"},
     "abc \xCE\xB1\xCE\xB2\xCE\xB3 def",
     "\xCE\xB1\xCE\xB2\xCE\xB3\n",
     0},
    // A Windows-1251 expression on a Windows-1251 file, byte for byte.
    {"NoUtf8OnWindows1251",
     {"match", "--no-utf8", "-o", Privet1251},
     std::string("say ") + Privet1251 + "!",
     std::string(Privet1251) + "\n",
     0},
    {"ClassicOnWindows1251",
     {"match", "-G", "-o", Privet1251},
     std::string(Privet1251) + "!",
     std::string(Privet1251) + "\n",
     0},
    // A UTF-8 expression finds nothing in text of no valid UTF-8, and raises nothing.
    {"InvalidInputNeverMatches", {"match", "-o", "P."}, "P\xF0", "", 1},
    // \w is ASCII without --ucp; with it, letters of every script.
    {"WordIsAsciiByDefault", {"match", "--no-notes", "-o", "\\w+"}, Naive, "na\nve\n", 0},
    {"UcpWordTakesLetters",
     {"match", "--no-notes", "--ucp", "-o", "\\w+"},
     Naive,
     std::string(Naive) + "\n",
     0},
    {"UcpVerbAtTheStart",
     {"match", "--no-notes", "-o", "(*UCP)\\w+"},
     Naive,
     std::string(Naive) + "\n",
     0},
    // -x and a second -e would move (*UCP) from the start; it is kept in force.
    {"UcpVerbUnderWholeLine",
     {"match", "--no-notes", "-x", "(*UCP)\\w+"},
     Naive,
     std::string(Naive) + "\n",
     0},
    {"UcpVerbUnderSeveralPatterns",
     {"match", "--no-notes", "-o", "-e", "(*UCP)\\w+", "-e", "#"},
     Naive,
     std::string(Naive) + "\n",
     0},
    {"UcpDigitsOfOtherScripts",
     {"match", "--no-notes", "--ucp", "-o", "\\d+"},
     "x\xD9\xA3\xD9\xA4y",
     "\xD9\xA3\xD9\xA4\n",
     0},
    {"AsciiDigitsOnlyWithoutUcp", {"match", "-o", "\\d+"}, "x\xD9\xA3\xD9\xA4y", "", 1},
    // -F: the text stands as it is, and a UTF-8 letter is that letter, not its bytes
    // read as U+00C3 and U+00A9.
    {"FixedUtf8", {"match", "-F", "-o", "caf\xC3\xA9"}, "un caf\xC3\xA9", "caf\xC3\xA9\n", 0},
    {"FixedUtf8NotItsBytesAsCodePoints",
     {"match", "-F", "caf\xC3\xA9"},
     "caf\xC3\x83\xC2\xA9",
     "",
     1},
    {"FixedBytesWithNoUtf8",
     {"match", "--no-utf8", "-F", "-o", Privet1251},
     std::string(Privet1251) + " ",
     std::string(Privet1251) + "\n",
     0},
    // After an empty match the walk steps a whole code point, never into one.
    {"EmptyMatchesBetweenCodePoints", {"replace", "x*", "-"}, "a\xC3\xA9\n", "-a-\xC3\xA9-\n", 0},
    {"EmptyMatchesBetweenBytesWithNoUtf8",
     {"replace", "--no-utf8", "x*", "-"},
     "a\xC3\xA9\n",
     "-a-\xC3-\xA9-\n",
     0},
    // -w looks again from the next character after a match inside a word.
    {"WholeWordsStepCharacters",
     {"match", "-w", "-o", "\\p{L}"},
     "\xC3\xA9\xC3\xA9 \xC3\xA9\n",
     "\xC3\xA9\n",
     0},
    // Positions stay byte offsets.
    {"JsonPositionsCountBytes",
     {"match", "--json", "v(e)"},
     Naive,
     R"json({"file":"(standard input)","line":1,"position":4,"length":2,"text":"ve",)json"
     R"("groups":[{"position":5,"length":1,"text":"e"}]})"
     "\n",
     0},
    {"DetailsPositionsCountBytes",
     {"match", "--details", "\\p{Cyrillic}{2}$"},
     Moskva,
     "1: \\xD0\\x9C\\xD0\\xBE\\xD1\\x81\\xD0\\xBA\\xD0\\xB2\\xD0\\xB0\n"
     "  match at 8, length 4: \"\\xD0\\xB2\\xD0\\xB0\"\n",
     0},
};

class Utf8Mode : public testing::TestWithParam<ModeCase> {};

TEST_P(Utf8Mode, FollowsTheFlags) {
    const ModeCase& c = GetParam();
    const Outcome result = RunCli(c.Args, c.Input);
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err;
}

INSTANTIATE_TEST_SUITE_P(Cli, Utf8Mode, testing::ValuesIn(ModeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct ReportCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Err;
    int ExitCode;
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.Name;
}

constexpr const char* Utf8WaysOut =
    "; to search for bytes, as in the Windows-1251 text of mirev-local's users, give "
    "--no-utf8 or begin the expression with (?-u); to read it as mirev-local does, "
    "give -G for the classic dialect\n";

constexpr const char* PropertyForms =
    "  note: \\p and \\P take a general category (\\p{L}, \\p{Lu}), a script (\\p{Greek}, "
    "\\p{sc:Cyrillic}) or a binary property (\\p{Alphabetic})\n";

// What goes to standard error: the notes of errors 222 and 223, which stay under
// --no-notes as every compile error's note does, and the warning on a --ucp that
// cannot take effect.
const ReportCase ReportCases[] = {
    {"InvalidUtf8NamesTheByte",
     {"dump", std::string("ab") + Privet1251},
     "regexpr: regex(comp): invalid UTF-8 in the expression (pos 2)\n"
     "  ab\\xCF\\xF0\\xE8\\xE2\\xE5\\xF2\n"
     "    ^\n"
     "  note: the expression is not UTF-8 at byte 2 (\\xCF)" +
         std::string(Utf8WaysOut),
     2},
    {"TruncatedSequenceAtTheEnd",
     {"match", "--no-notes", "a\xC3"},
     "regexpr: regex(comp): invalid UTF-8 in the expression (pos 1)\n"
     "  a\\xC3\n"
     "   ^\n"
     "  note: the expression is not UTF-8 at byte 1 (\\xC3)" +
         std::string(Utf8WaysOut),
     2},
    {"FixedTextNotUtf8",
     {"match", "-F", "a.\xE9"},
     "regexpr: regex(comp): invalid UTF-8 in the expression (pos 3)\n"
     "  a\\.\\xE9\n"
     "     ^\n"
     "  note: the expression is not UTF-8 at byte 3 (\\xE9)" +
         std::string(Utf8WaysOut),
     2},
    {"NoUtf8TakesTheBytes", {"dump", "--no-utf8", std::string("ab") + Privet1251}, "", 0},
    {"InlineOffTakesTheEscapedBytes", {"dump", "(?-u)ab\\xCF\\xF0"}, "", 0},
    {"InlineOffTakesTheRawBytes", {"dump", std::string("(?-u)ab") + Privet1251}, "", 0},
    {"ClassicTakesTheBytes", {"dump", "-G", std::string("ab") + Privet1251}, "", 0},
    {"UnknownProperty",
     {"dump", "a\\p{Gruk}"},
     "regexpr: regex(comp): unknown Unicode property name after \\p or \\P (pos 1)\n"
     "  a\\p{Gruk}\n"
     "   ^\n" +
         std::string(PropertyForms),
     2},
    {"UnknownPropertyUnderNoNotes",
     {"match", "--no-notes", "\\P{Letter_Or_Not}"},
     "regexpr: regex(comp): unknown Unicode property name after \\p or \\P (pos 0)\n"
     "  \\P{Letter_Or_Not}\n"
     "  ^\n" +
         std::string(PropertyForms),
     2},
    // The last of -E and -G wins, as with grep: the warning is worded for the dialect.
    {"ClassicAfterExtended",
     {"dump", "-E", "-G", "\\w"},
     "regexpr: warning: \\w has no digits here: it is a-z, A-Z and _; write [\\w\\d] to take "
     "digits too\n",
     0},
    {"ExtendedAfterClassic",
     {"dump", "-G", "-E", "\\w"},
     "regexpr: warning: \\w has no digits in the classic dialect (-G, and mirev-local): it is "
     "a-z, A-Z and _; write [\\w\\d] to take digits too\n",
     0},
    {"UcpInTheClassicDialect",
     {"dump", "-G", "--ucp", "a"},
     "regexpr: warning: --ucp changes nothing in the classic dialect (-G), which reads bytes\n",
     0},
    {"UcpWithNoUtf8",
     {"dump", "--ucp", "--no-utf8", "a"},
     "regexpr: warning: --ucp changes nothing with --no-utf8, which reads bytes\n",
     0},
    {"UcpInUtf8Mode", {"dump", "--ucp", "a"}, "", 0},
    {"UcpWarningUnderNoNotes", {"dump", "--no-notes", "-G", "--ucp", "a"}, "", 0},
};

class Utf8Reports : public testing::TestWithParam<ReportCase> {};

TEST_P(Utf8Reports, OnStandardError) {
    const ReportCase& c = GetParam();
    const Outcome result = RunCli(c.Args, "input");
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_EQ(result.ExitCode, c.ExitCode);
}

INSTANTIATE_TEST_SUITE_P(Cli, Utf8Reports, testing::ValuesIn(ReportCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct NodeCase {
    std::string Expression;
    std::string Node;  // as --json gives it, up to its children
    std::string Edge;  // as --dot gives the node's link
};

void PrintTo(const NodeCase& c, std::ostream* os) {
    *os << Printable({c.Expression});
}

// The nodes of UTF-8 mode are ordinary nodes with a link, read from the listing as
// any other: the opcode, the operand as listed (code points of a set, the count of a
// step back), the link as next and as a plain edge.
const NodeCase NodeCases[] = {
    {"x[\\xE0-\\xFF]",
     R"({"offset":13,"opcode":"UTFSET","operand":"'[\\xE0-\\xFF]' U+00E0-U+00FF","next":42,)",
     "  n13 -> n42;\n"},
    {"x.",
     R"({"offset":13,"opcode":"UTFSET","operand":"'.' [\\x00-\\t\\x0B-\\x7F] U+0080-U+10FFFF",)"
     R"("next":42,)",
     "  n13 -> n42;\n"},
    {"(?s)x.", R"({"offset":18,"opcode":"UTFANY","operand":"","next":23,)", "  n18 -> n23;\n"},
    {"(?<=\\xE9)x", R"({"offset":16,"opcode":"UTFSTEPBACK","operand":"1","next":23,)",
     "  n16 -> n23;\n"},
    {"(?i)(a)\\1", R"({"offset":37,"opcode":"BACKREFFOLD","operand":"\\1","next":44,)",
     "  n37 -> n44;\n"},
    {"(*UCP)\\bx", R"({"offset":11,"opcode":"UTFWORDBOUNDARY","operand":"","next":16,)",
     "  n11 -> n16;\n"},
    {"(*UCP)x\\B", R"({"offset":18,"opcode":"UTFNOTWORDBOUNDARY","operand":"","next":23,)",
     "  n18 -> n23;\n"},
};

class Utf8Nodes : public testing::TestWithParam<NodeCase> {};

TEST_P(Utf8Nodes, InJsonAndDot) {
    const NodeCase& c = GetParam();
    const Outcome json = RunCli({"dump", "--json", c.Expression});
    EXPECT_EQ(json.ExitCode, 0) << json.Err;
    EXPECT_NE(json.Out.find(c.Node), std::string::npos) << json.Out;
    const Outcome dot = RunCli({"dump", "--dot", c.Expression});
    EXPECT_NE(dot.Out.find(c.Edge), std::string::npos) << dot.Out;
}

INSTANTIATE_TEST_SUITE_P(Cli, Utf8Nodes, testing::ValuesIn(NodeCases));

// The new flags are on every subcommand, as the other engine flags are.
TEST(Utf8Flags, OnEverySubcommand) {
    for (const std::string command : {"match", "replace", "dump"}) {
        const std::string help = RunCli({command, "--help"}).Out;
        for (const std::string flag : {"--no-utf8", "--ucp"}) {
            EXPECT_NE(help.find("  " + flag + " "), std::string::npos) << command << " " << flag;
        }
    }
}

}  // namespace
}  // namespace cli_test
