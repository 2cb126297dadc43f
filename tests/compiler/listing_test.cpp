// tests/compiler/listing_test.cpp: Regex::Dump and DumpProgram.
// Full listings worked out by hand from the program bytes, the set notation at its
// edges, and the refusal (RegexError 1011) of buffers that no compiler builds.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support.hpp"

namespace regexpr::testing {
namespace {

// Most cases here run an expression through compilation and compare the text dumped from the
// resulting program, either whole or for one set node. The corrupt cases skip the compiler: they
// turn hex text into bytes and hand them straight to DumpProgram. Tables drive the parameterised
// suites, so a new case is usually one more row. Settings are applied before SetExpression because
// the class strings among them only take effect at the next compilation.
std::string Listing(std::string_view expression, const Settings& settings = {}) {
    Regex regex;
    Apply(regex, settings);
    regex.SetExpression(expression);
    return regex.Dump();
}

// With comes last and has a default, so rows that use the default settings can leave it out.
struct ListingCase {
    std::string_view Name;
    std::string_view Expression;
    std::string_view Text;
    Settings With = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ListingCase.
void PrintTo(const ListingCase& c, std::ostream* os) {
    *os << c.Expression;
}

class FullListing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(FullListing, MatchesTheBytes) {
    const ListingCase& c = GetParam();
    EXPECT_EQ(Listing(c.Expression, c.With), c.Text);
}

// Offsets follow from node sizes: one magic byte, then a five-byte header per node plus its data.
// In "ab|c" the literal at 6 takes 5 + 2 characters + 1 terminator, so the next node is at 14. A
// small set adds 3 bytes, a bitmap 32 and braces 8, which puts the operand of the BRACES at 6 at
// offset 19. An arrow gives the link's target as an absolute offset; the operand of a simple
// repeat is listed without one.
const ListingCase Listings[] = {
    {"Alternation", "ab|c",
     R"(   0: MAGIC 216
   1: ALTERNATIVE -> 14
   6: LITERAL "ab" -> 26
  14: ALTERNATIVE -> 26
  19: LITERAL "c" -> 26
  26: PROGEND
)"},
    {"LoopOverGroup", "(a)*",
     R"(   0: MAGIC 216
   1: ALTERNATIVE -> 48
   6: ALTERNATIVE -> 38
  11: GROUPOPEN 1 -> 16
  16: ALTERNATIVE -> 28
  21: LITERAL "a" -> 28
  28: GROUPCLOSE 1 -> 33
  33: LOOPBACK -> 6
  38: ALTERNATIVE -> 43
  43: EMPTY -> 48
  48: PROGEND
)"},
    {"SimpleRepeatsIndentTheirOperand", "a{2,}\\1+",
     R"(   0: MAGIC 216
   1: ALTERNATIVE -> 37
   6: BRACES {2,inf} -> 26
  19:   LITERAL "a"
  26: PLUSSIMPLE -> 37
  31:   BACKREF \1
  37: PROGEND
)"},
    {"CaselessGroupAndZeroBraces", "(?i)(x)\\1{0}",
     R"(   0: MAGIC 216
   1: ALTERNATIVE -> 52
   6: REMARK -> 11
  11: GROUPOPEN 1 -> 16
  16: ALTERNATIVE -> 28
  21: LITERALCI "x" -> 28
  28: GROUPCLOSE 1 -> 33
  33: BRACES {0,0} -> 52
  46:   BACKREFCI \1
  52: PROGEND
)"},
    {"NodesWithoutOperand", "^.\\d\\D$",
     R"(   0: MAGIC 216
   1: ALTERNATIVE -> 31
   6: LINEBEGIN -> 11
  11: ANYCHAR -> 16
  16: DIGIT -> 21
  21: NONDIGIT -> 26
  26: LINEEND -> 31
  31: PROGEND
)"},
    {"Sets", "[]^-][^abcd].\\S",
     R"(   0: MAGIC 216
   1: ALTERNATIVE -> 96
   6: SMALLSETIN [\-\]\^] -> 14
  14: BITSET [^a-d] -> 51
  51: SMALLSETOUT [\n] -> 59
  59: BITSET [^\t\n\x0C\r ] -> 96
  96: PROGEND
)",
     Mods("r")},
    {"LiteralEscapesAndSmallSets", R"(a"b\\\t\xE0\x{}[ab][a-c])",
     R"(   0: MAGIC 216
   1: ALTERNATIVE -> 60
   6: LITERAL "a\"b" -> 15
  15: LITERAL "\\" -> 22
  22: LITERAL "\t" -> 29
  29: LITERAL "\xE0" -> 36
  36: SMALLSETIN [] -> 44
  44: SMALLSETIN [ab] -> 52
  52: SMALLSETIN [a-c] -> 60
  60: PROGEND
)"},
};
// GoogleTest requires these names to be unique within the suite and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Programs, FullListing, ::testing::ValuesIn(Listings),
                         [](const auto& info) { return std::string(info.param.Name); });

// The bracket notation of one set node: the listing's line 6 of a one-atom program.
struct SetCase {
    std::string_view Expression;
    // Holds the node name and brackets only, without the offset before them or the link after
    // them.
    std::string_view Line;
};

class SetNotation : public ::testing::TestWithParam<SetCase> {};

// The six characters skipped are the padded offset, the colon and the space. The search for the
// arrow starts at begin because the ALTERNATIVE at offset 1 has an arrow of its own.
TEST_P(SetNotation, ShowsTheMembers) {
    const SetCase& c = GetParam();
    const std::string listing = Listing(c.Expression);
    const size_t begin = listing.find("   6: ");
    ASSERT_NE(begin, std::string::npos) << listing;
    const size_t end = listing.find(" ->", begin);
    EXPECT_EQ(listing.substr(begin + 6, end - begin - 6), c.Line) << c.Expression;
}

// A bitmap with more than 128 members is listed by its missing codes: \W lacks 26 + 1 + 26 = 53
// codes, so it has 203 members and is shown inverted. Members appear in code order, not as
// written, which puts the hyphen before the backslash in the last row.
const SetCase SetCases[] = {
    {"[\\w]", "BITSET [A-Z_a-z]"},
    {"\\W", "BITSET [^A-Z_a-z]"},
    {"[\\x01-\\x80]", "BITSET [\\x01-\\x80]"},        // 128 members: shown as they are
    {"[\\x01-\\x81]", "BITSET [^\\x00\\x82-\\xFF]"},  // 129: shown by the missing codes
    {"[^\\x01-\\x7F]", "BITSET [^\\x01-\\x7F]"},      // 129 after the complement
    {"[abdeg-i]", "BITSET [abdeg-i]"},                // runs of 2 stay apart, 3 join
    {"[^x]", "SMALLSETOUT [x]"},                      // the excluded characters
    {"[\\\\\\-]", "SMALLSETIN [\\-\\\\]"},
};
INSTANTIATE_TEST_SUITE_P(Listing, SetNotation, ::testing::ValuesIn(SetCases));

// An empty buffer counts as no program and gives empty text, unlike the corrupt buffers below,
// which raise an error.
TEST(Listing, EmptyWithoutProgram) {
    Regex regex;
    EXPECT_EQ(regex.Dump(), "");
    EXPECT_EQ(DumpProgram(""), "");
}

// Group numbers are part of the opcode: opens count up from 30 and closes from 45, so open 14 is
// 44, the last value before the close range.
TEST(Listing, GroupFourteen) {
    std::string expression;
    for (int i = 0; i < 14; ++i) expression += "()";
    const std::string listing = Listing(expression);
    EXPECT_NE(listing.find(": GROUPOPEN 14 -> "), std::string::npos) << listing;
    EXPECT_NE(listing.find(": GROUPCLOSE 14 -> "), std::string::npos) << listing;
}

// Buffers that no compilation produces; each must be refused, never misread.
struct CorruptCase {
    // Hex text for Unhex; the bars only separate the magic byte and the nodes for the reader.
    std::string_view Name;
    std::string_view Bytes;
};

class CorruptProgram : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptProgram, RaisesCorruptedOpcode) {
    try {
        DumpProgram(Unhex(GetParam().Bytes));
        FAIL() << "listed a corrupt program";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.ErrorId, 1011);
        EXPECT_EQ(error.ErrorPos, 0);
        EXPECT_STREQ(error.what(), "regex(dump): Corrupted Opcode");
    }
}

// Each row breaks one rule. 3C is 60, which would be close number 15, one past the last group;
// TruncatedBitmap has 31 of its 32 bytes; RepeatOfAGroup puts GROUPOPEN 1 (1F) under a simple
// repeat.
const CorruptCase CorruptCases[] = {
    {"WrongMagic", "D7 | 00 00000000"},
    {"NodeNumberSeventySeven", "D8 | 4D 00000000 | 00 00000000"},
    {"SetKindIsNoNode", "D8 | 04 00000000 | 00 00000000"},
    {"CaselessSetKindIsNoNode", "D8 | 15 00000000 | 00 00000000"},
    {"GroupOpenZero", "D8 | 1E 00000000 | 00 00000000"},
    {"GroupCloseZero", "D8 | 2D 00000000 | 00 00000000"},
    {"AboveTheLastGroup", "D8 | 3C 00000000 | 00 00000000"},
    {"ByteFF", "D8 | FF 00000000"},
    {"TruncatedHeader", "D8 | 06 0000"},
    {"UnterminatedLiteral", "D8 | 08 00000000 61 62"},
    {"TruncatedSmallSet", "D8 | 19 00000000 61 61"},
    {"TruncatedBitmap",
     "D8 | 1B 00000000 | 00000000 00000000 00000000 00000000 00000000 "
     "00000000 00000000 000000"},
    {"BackrefWithoutNumber", "D8 | 1C 00000000"},
    {"TruncatedBraces", "D8 | 12 00000000 02000000"},
    {"BracesWithoutOperand", "D8 | 12 00000000 02000000 03000000"},
    {"StarWithoutOperand", "D8 | 0A 00000000"},
    {"RepeatOfARepeat", "D8 | 0A 00000000 | 0A 00000000 | 08 00000000 61 00 | 00 00000000"},
    {"RepeatOfAGroup", "D8 | 0B 00000000 | 1F 00000000 | 00 00000000"},
};
INSTANTIATE_TEST_SUITE_P(Listing, CorruptProgram, ::testing::ValuesIn(CorruptCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A chain of simple repeats, each the operand of the one before, must be refused
// at its second node, not followed one nested call per node.
TEST(Listing, LongRepeatChainIsRefused) {
    // An operand starts right after its repeat's five-byte header, so the repeat at offset 1 finds
    // another repeat at offset 6.
    std::string program = Unhex("D8");
    for (int i = 0; i < 1'000'000; ++i) program += Unhex("0A 00000000");
    EXPECT_THROW(DumpProgram(program), RegexError);
}

}  // namespace
}  // namespace regexpr::testing
