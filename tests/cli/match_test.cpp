// tests/cli/match_test.cpp: what `regexpr match` prints as lines, in detail and as
// JSON, its modifier flags and its exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

// The three lines end in CR LF, in LF and not at all. The literals are split after \xE9 because a
// hex escape would take the following "ab" as more digits.
TEST(MatchLines, PrintedAsTheyAreWithTheirLineEnds) {
    const ScratchDir dir;
    const std::string file = dir.Write("in.txt",
                                       "say abc\r\nnothing\n\xE9"
                                       "ab\tx\rlast ab");
    const Outcome result = RunCli({"match", "ab", file});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    // Line one keeps its CR LF. The last line came without an end and is given an LF. The lone CR
    // does not end a line, so "last ab" is printed with the \xE9 bytes before it as one line.
    EXPECT_EQ(result.Out,
              "say abc\r\n\xE9"
              "ab\tx\rlast ab\n");
}

// Positions are byte offsets from 0 within the line. In "say abc and abd" the "a" at 1 is followed
// by "y" and fails, so the matches start at 4 and 12; at 12 the "c" is absent and group 2 is
// reported as unset, not as empty.
TEST(MatchDetails, LinesMatchesAndGroups) {
    const ScratchDir dir;
    const std::string file = dir.Write("in.txt",
                                       "say abc and abd\nnothing here\n\xE9"
                                       "ab\tx\n");
    const Outcome result = RunCli({"match", "--details", "a(b)(c)?", file});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out,
              "1: say abc and abd\n"
              "  match at 4, length 3: \"abc\"\n"
              "    group 1 at 5, length 1: \"b\"\n"
              "    group 2 at 6, length 1: \"c\"\n"
              "  match at 12, length 2: \"ab\"\n"
              "    group 1 at 13, length 1: \"b\"\n"
              "    group 2 unset\n"
              "3: \\xE9ab\\x09x\n"
              "  match at 1, length 2: \"ab\"\n"
              "    group 1 at 2, length 1: \"b\"\n"
              "    group 2 unset\n");
}

// Groups are listed by their number in the expression, also those that never take
// part; comment and modifier groups have no number.
TEST(MatchDetails, EveryGroupOfTheExpressionIsListed) {
    // Numbers follow the opening parentheses: x is 1, y is 2, the nested pair around z is 3 and 4.
    // The capital Y matches only because (?i), written in the first alternative, also holds in the
    // second.
    const Outcome result = RunCli({"match", "--details", "(?#c)(?i)(x)|(y)|((z))"}, "Y");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out,
              "1: Y\n"
              "  match at 0, length 1: \"Y\"\n"
              "    group 1 unset\n"
              "    group 2 at 0, length 1: \"Y\"\n"
              "    group 3 unset\n"
              "    group 4 unset\n");
}

TEST(MatchDetails, EmptyMatch) {
    // A match of length 0 is still a match: the line is listed with empty quotes and the exit code
    // is 0, not 1.
    const Outcome result = RunCli({"match", "--details", "^"}, "abc");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "1: abc\n  match at 0, length 0: \"\"\n");
}

// With several inputs every line is prefixed with its input's name; "-" is
// standard input.
TEST(MatchDetails, SeveralInputsAreNamed) {
    const ScratchDir dir;
    const std::string first = dir.Write("first.txt", "ab");
    const std::string last = dir.Write("last.txt", "none\nbb");
    const Outcome result = RunCli({"match", "--details", "b", first, "-", last}, "xb");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, first + ":1: ab\n  match at 1, length 1: \"b\"\n" +
                              "(standard input):1: xb\n  match at 1, length 1: \"b\"\n" + last +
                              ":2: bb\n  match at 0, length 1: \"b\"\n" +
                              "  match at 1, length 1: \"b\"\n");
}

// Control characters, quote and backslash are escaped; everything else is text.
TEST(MatchJson, OneObjectPerMatchWithEscapes) {
    const ScratchDir dir;
    // k, quote, backslash, TAB, 01, LF inside a CR line, form feed, DEL, =1
    const std::string file = dir.Write("j.txt", "k\"\\\t\x01\n\f\x7F=1\rq=2");
    const Outcome result =
        RunCli({"match", "--json", "--template-lines", "(\\D+)=(\\d)(x)?", file});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    // Lengths count the bytes matched, not the escaped text: k, quote, backslash, TAB, 01, LF,
    // form feed and DEL make 8 for group 1, "=" is at 8 and the digit at 9, 10 in all. The unset
    // third group is written as null, so the place in "groups" still tells the group's number.
    EXPECT_EQ(result.Out,
              "{\"file\":\"" + file +
                  R"(","line":1,"position":0,"length":10,"text":"k\"\\\t\u0001\n\f\u007f=1",)"
                  R"("groups":[{"position":0,"length":8,"text":"k\"\\\t\u0001\n\f\u007f"},)"
                  R"({"position":9,"length":1,"text":"1"},null]})"
                  "\n"
                  "{\"file\":\"" +
                  file +
                  R"(","line":2,"position":0,"length":3,"text":"q=2",)"
                  R"("groups":[{"position":0,"length":1,"text":"q"},)"
                  R"({"position":2,"length":1,"text":"2"},null]})"
                  "\n");
}

// Standard input is named as in the text output.
constexpr const char* StdinLine1 = R"json({"file":"(standard input)","line":1,)json";

// Fields is a piece of raw JSON without the "groups" member. The test appends an empty list for
// that, so an expression here must have no capturing group, and it must match exactly once.
struct JsonTextCase {
    const char* Name;
    std::string Expression;
    std::string Input;
    std::string Fields;  // of the whole match, after "line"
};

// GoogleTest finds this overload through the parameter's namespace and shows the row's name in
// place of a dump of its bytes.
void PrintTo(const JsonTextCase& c, std::ostream* os) {
    *os << c.Name;
}

// Valid UTF-8 stands as it is; anything else shows U+FFFD in "text" and every byte
// in "text_bytes". Positions and lengths count bytes. The expressions are read as
// bytes (--no-utf8), so that the dot takes the bytes of no valid sequence too.
const JsonTextCase JsonTextCases[] = {
    {"Ascii", "o+", "foo", R"("position":1,"length":2,"text":"oo")"},
    {"TwoByteUtf8", "caf.+", "caf\xC3\xA9!", R"("position":0,"length":6,"text":"café!")"},
    {"ThreeAndFourByteUtf8", "x.+", "x\xE2\x82\xAC\xF0\x9F\x98\x80",
     R"("position":0,"length":8,"text":"x€😀")"},
    {"Latin1ByteIsNotUtf8", "caf.", "caf\xE9",
     R"("position":0,"length":4,"text":"caf\uFFFD","text_bytes":"636166e9")"},
    {"TruncatedSequence", "a.+", "a\xC3",
     R"("position":0,"length":2,"text":"a\uFFFD","text_bytes":"61c3")"},
    {"OverlongForm", "a.+", "a\xC0\xAF",
     R"("position":0,"length":3,"text":"a\uFFFD\uFFFD","text_bytes":"61c0af")"},
    {"Surrogate", "a.+", "a\xED\xA0\x80",
     R"("position":0,"length":4,"text":"a\uFFFD\uFFFD\uFFFD","text_bytes":"61eda080")"},
    {"AboveU10FFFF", "a.+", "a\xF4\x90\x80\x80",
     R"("position":0,"length":5,"text":"a\uFFFD\uFFFD\uFFFD\uFFFD","text_bytes":"61f4908080")"},
};

std::string WithReplacementCharacter(std::string text) {
    for (size_t at = text.find("\\uFFFD"); at != std::string::npos; at = text.find("\\uFFFD")) {
        text.replace(at, 6, "\xEF\xBF\xBD");
    }
    return text;
}

class JsonText : public testing::TestWithParam<JsonTextCase> {};

TEST_P(JsonText, Utf8AsTextOtherBytesInHex) {
    const JsonTextCase& c = GetParam();
    const Outcome result = RunCli({"match", "--no-utf8", "--json", c.Expression}, c.Input);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out,
              StdinLine1 + WithReplacementCharacter(c.Fields) + R"(,"groups":[]})" + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cli, JsonText, testing::ValuesIn(JsonTextCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The cast matters where char is signed: E9 would be negative and the shift would give a negative
// index. As unsigned it gives 14 and 9, hence "e9".
std::string LowerHex(std::string_view bytes) {
    constexpr std::string_view Digits = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += Digits[static_cast<unsigned char>(c) >> 4];
        hex += Digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

// Kept apart from the raw strings it is joined with, because those do not process hex escapes.
constexpr const char* Fffd = "\xEF\xBF\xBD";

TEST(MatchJson, GroupsAndFileNamesFollowTheSameRule) {
    const ScratchDir dir;
    const std::string file = dir.Write("caf\xE9.txt", "\xE9t\xC3\xA9");
    // The rule is applied to each text by itself. Group 1 is the lone E9 and gets "text_bytes";
    // group 2 is C3 A9, a valid é, and gets none; the whole match holds both and so shows all four
    // bytes.
    const Outcome result = RunCli({"match", "--no-utf8", "--json", "(.)t(..)", file});
    EXPECT_EQ(result.ExitCode, 0);
    // The folder goes into the expected JSON unescaped, so the scratch path must hold nothing that
    // JSON output would escape. "file_bytes" covers the full path, not just the file name.
    const std::string folder = dir.Path().string();
    EXPECT_EQ(result.Out, R"({"file":")" + folder + "/caf" + Fffd + R"(.txt","file_bytes":")" +
                              LowerHex(file) + R"(","line":1,"position":0,"length":4,"text":")" +
                              Fffd + R"(té","text_bytes":"e974c3a9","groups":[)" +
                              R"({"position":0,"length":1,"text":")" + Fffd +
                              R"(","text_bytes":"e9"},{"position":2,"length":2,"text":"é"}]})" +
                              "\n");
}

// A NUL byte is an ordinary byte of a line; under --template-lines the engine sees
// a line only up to it, as the engine object of mirev-local does.
TEST(MatchJson, NulOrdinaryUnlessTemplateLines) {
    const std::string first = R"("position":0,"length":1,"text":"b","groups":[]})";
    const std::string second = R"("position":2,"length":1,"text":"b","groups":[]})";
    // The explicit length 3 is needed, as a string built from the bare literal would stop at the
    // NUL. The second "b" is found at 2, so the NUL takes up one position.
    EXPECT_EQ(RunCli({"match", "--json", "b"}, std::string("b\0b", 3)).Out,
              StdinLine1 + first + "\n" + StdinLine1 + second + "\n");
    EXPECT_EQ(RunCli({"match", "--json", "--template-lines", "b"}, std::string("b\0b", 3)).Out,
              StdinLine1 + first + "\n");
}

// Args starts with the subcommand and must not be empty, since the test inserts a flag right after
// its first element.
struct FlagCase {
    std::vector<std::string> Args;
    std::string Input;
    int ExitCode;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << Printable(c.Args);
}

// -i turns modifier i on, --no-r and --no-s turn r and s off; the defaults are i
// off, r on (а-я takes ё, B8), s on (the dot takes LF, which only a template line
// can hold).
const FlagCase FlagCases[] = {
    {{"match", "ABC"}, "xabc", 1},
    {{"match", "-i", "ABC"}, "xabc", 0},
    {{"match", "--ignore-case", "ABC"}, "xabc", 0},
    {{"match", "--template-lines", "a.b"}, "a\nb", 0},
    {{"match", "--template-lines", "--no-s", "a.b"}, "a\nb", 1},
    {{"match", "--no-s", "a.b"}, "a-b", 0},
    {{"match", "[\\xE0-\\xFF]"}, "\xB8", 0},
    {{"match", "--no-r", "[\\xE0-\\xFF]"}, "\xB8", 1},
    {{"match", "--no-r", "[\\xE0-\\xFF]"}, "\xE0", 0},
    {{"match", "--template-lines", "-i", "--no-s", "A.B"}, "a\nb", 1},
    {{"match", "-i", "--no-s", "A.B"}, "axb", 0},
    {{"match", "(?-i)a", "-i"}, "A", 1},
};

class MatchFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(MatchFlags, MapToModifiers) {
    const FlagCase& c = GetParam();
    std::vector<std::string> args = c.Args;
    // The row is copied first because GetParam returns a const reference. {"match", "-i", "ABC"}
    // runs as match -G -i ABC. In the last row -i follows the expression, and (?-i) inside the
    // expression still overrides it.
    args.insert(args.begin() + 1, "-G");  // the classic dialect's modifiers and defaults
    const Outcome result = RunCli(args, c.Input);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, c.ExitCode);
}

// The rows have no names, so GoogleTest numbers them from 0; a row added in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Cli, MatchFlags, testing::ValuesIn(FlagCases));

struct ExitCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    int ExitCode;
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.Name;
}

// 0 is success, 1 is a match run that found nothing, 2 is an error. The input "a(" contains the
// expression literally, yet the unclosed group gives 2. Replacing z in "abc" changes nothing and
// still gives 0, where matching z gives 1.
const ExitCase ExitCases[] = {
    {"Matched", {"match", "b"}, "abc", 0},
    {"NothingMatched", {"match", "z"}, "abc", 1},
    {"EmptyInput", {"match", "z"}, "", 1},
    {"CompileError", {"match", "a("}, "a(", 2},
    {"NoSubcommand", {}, "", 2},
    {"UnknownSubcommand", {"grep", "a"}, "", 2},
    {"MissingExpression", {"match"}, "", 2},
    {"UnknownFlag", {"match", "--frobnicate", "a"}, "a", 2},
    {"BadColourMode", {"match", "--color=sometimes", "a"}, "a", 2},
    {"ReplaceNeedsReplacement", {"replace", "a"}, "a", 2},
    {"DumpTakesNoFile", {"dump", "a", "file"}, "", 2},
    {"ReplaceDone", {"replace", "z", "y"}, "abc", 0},
    {"DetailsWithOnlyMatching", {"match", "--details", "-o", "a"}, "a", 2},
    {"JsonWithDetails", {"match", "--json", "--details", "a"}, "a", 2},
    {"DumpDone", {"dump", "a"}, "", 0},
};

class ExitCodes : public testing::TestWithParam<ExitCase> {};

// Only the code is compared, so the wording of error messages can change without touching these
// rows.
TEST_P(ExitCodes, AsGrepHasThem) {
    const ExitCase& c = GetParam();
    EXPECT_EQ(RunCli(c.Args, c.Input).ExitCode, c.ExitCode);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cli, ExitCodes, testing::ValuesIn(ExitCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Help, ListsTheSubcommands) {
    const Outcome result = RunCli({"--help"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Err, "");
    // Only the presence of each word is checked, not order or layout; the streamed word tells
    // which one was absent.
    for (const char* word : {"match", "replace", "dump", "Exit status"}) {
        EXPECT_NE(result.Out.find(word), std::string::npos) << word;
    }
}

TEST(Help, EachSubcommandDescribesItsFlags) {
    const Outcome result = RunCli({"match", "--help"});
    EXPECT_EQ(result.ExitCode, 0);
    for (const char* word : {"--ignore-case", "--no-r", "--no-s", "--json", "--color", "--details",
                             "--template-lines", "--only-matching", "EXPR"}) {
        EXPECT_NE(result.Out.find(word), std::string::npos) << word;
    }
}

TEST(Version, NamesTheProjectVersion) {
    const Outcome result = RunCli({"--version"});
    EXPECT_EQ(result.ExitCode, 0);
    // The whole output is compared, so an extra line in --version would fail here.
    EXPECT_EQ(result.Out, std::string("regexpr ") + REGEXPR_EXPECTED_VERSION + "\n");
}

}  // namespace
}  // namespace cli_test
