// tests/compiler/atoms_test.cpp: the node that each single atom compiles to.
// Every case is an expression of one atom and its node's opcode and operand, worked
// out by hand; OneNodeProgram puts the node into the program around it. Bitmaps are
// given as the bytes that differ from a fill value: character c is bit c % 8 of
// byte c / 8.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "support.hpp"

namespace regexpr::testing {
namespace {

// Checks the compiler one atom at a time by comparing a program's bytes, as hex text, with a
// program built around a hand-made node. Each table row is one run of the same parameterized test:
// its expression is compiled under its settings, and its node text goes through OneNodeProgram to
// give the expected side. Rows that need a 32-byte bitmap get it from Bitset, in place or through
// a named constant. Rows copy those constants during dynamic initialization, which follows the
// order of definition, so a constant must stay above the tables that use it.
struct AtomCase {
    std::string Name;
    std::string Expression;
    std::string Node;  // opcode and operand, no link
    Settings With = {};
};

// googletest finds this by argument-dependent lookup to print a row, so it must stay in the
// namespace of AtomCase.
void PrintTo(const AtomCase& c, std::ostream* os) {
    *os << c.Expression;
}

// A BITSET node: 32 bytes of `fill`, except the listed (byte index, value) pairs.
std::string Bitset(std::initializer_list<std::pair<int, int>> bytes, int fill = 0x00) {
    std::string map(32, static_cast<char>(fill));
    // A pair replaces the whole byte and is not merged with the fill: over a fill of 0xFF, {12,
    // 0xE1} clears bits 1 to 4, which are characters 61 to 64.
    for (const auto& [index, value] : bytes)
        map[static_cast<size_t>(index)] = static_cast<char>(value);
    return "1B " + Hex(map);
}

// A case flip under which no character has another case.
unsigned char NoCase(void*, unsigned char c) {
    // With this flip [ab] under i keeps two members and the small form, where the ordinary flip
    // makes four members and a bitmap.
    return c;
}
// A case flip that maps everything to 0, which must never become a member.
unsigned char ToNul(void*, unsigned char) {
    return 0;
}

class AtomNode : public ::testing::TestWithParam<AtomCase> {};

TEST_P(AtomNode, CompilesToItsNode) {
    const AtomCase& c = GetParam();
    // The node text has no link and OneNodeProgram supplies it, so a mismatch can come from the
    // program around the node as well as from the node.
    EXPECT_EQ(CompileHex(c.Expression, c.With), OneNodeProgram(c.Node)) << c.Expression;
}

// googletest appends this to the test's name, so a row's name must be unique within its table and
// hold only letters, digits and underscores.
std::string Name(const ::testing::TestParamInfo<AtomCase>& info) {
    return info.param.Name;
}

// r and s are listed too because leaving one out turns it off, as Mods("r") does to s in
// DotWithoutS.
const Settings CaseI = Mods("irs");
const Settings NoR = Mods("s");

// \s with the default SpaceChars: 09 0A 0C 0D (byte 1: bits 1 2 4 5) and 20 (byte 4).
const std::string SpaceSet = Bitset({{1, 0x36}, {4, 0x01}});
// Each byte is the one in SpaceSet inverted: 0xFF - 0x36 = 0xC9 and 0xFF - 0x01 = 0xFE.
const std::string NonSpaceSet = Bitset({{1, 0xC9}, {4, 0xFE}}, 0xFF);
// \w with the default WordChars: A-Z (41-5A), _ (5F), a-z (61-7A).
const std::string WordSet = Bitset(
    {{8, 0xFE}, {9, 0xFF}, {10, 0xFF}, {11, 0x87}, {12, 0xFE}, {13, 0xFF}, {14, 0xFF}, {15, 0x07}});
// Byte 11 covers 58-5F: the word characters 58-5A and 5F are bits 0 1 2 7, or 0x87, which leaves
// bits 3 to 6, or 0x78, for 5B-5E.
const std::string NonWordSet = Bitset(
    {{8, 0x01}, {9, 0x00}, {10, 0x00}, {11, 0x78}, {12, 0x01}, {13, 0x00}, {14, 0x00}, {15, 0xF8}},
    0xFF);
// Windows-1251: Ё A8 (byte 21), ё B8 (byte 23), А-Я C0-DF (bytes 24-27), а-я E0-FF (28-31).
const std::string CyrillicLowerSet =
    Bitset({{23, 0x01}, {28, 0xFF}, {29, 0xFF}, {30, 0xFF}, {31, 0xFF}});
const std::string CyrillicUpperSet =
    Bitset({{21, 0x01}, {24, 0xFF}, {25, 0xFF}, {26, 0xFF}, {27, 0xFF}});
// All 66 letters. This is expected for E0-DF under r, although its ends are in descending order,
// and for E0-FF under i and r, where the other case of each letter joins. A plain C0-FF has only
// 64, without A8 and B8.
const std::string CyrillicBothSet = Bitset({{21, 0x01},
                                            {23, 0x01},
                                            {24, 0xFF},
                                            {25, 0xFF},
                                            {26, 0xFF},
                                            {27, 0xFF},
                                            {28, 0xFF},
                                            {29, 0xFF},
                                            {30, 0xFF},
                                            {31, 0xFF}});

// The dot depends on s and not on i: without s it is a negated small set whose one excluded byte,
// 0A, fills all three places. A backreference changes its opcode under i, from 1C to 1D, while \d
// keeps 0C. Comments and modifier groups still leave a node, 13, with no operand.
const AtomCase SimpleAtoms[] = {
    {"DotWithS", ".", "03"},
    {"DotWithoutS", ".", "1A 0A0A0A", Mods("r")},
    {"DotWithoutSCaseless", ".", "1A 0A0A0A", Mods("ir")},
    {"DotWithSCaseless", ".", "03", CaseI},
    {"LineBegin", "^", "01"},
    {"LineEnd", "$", "02"},
    {"Digit", "\\d", "0C"},
    {"NonDigit", "\\D", "0D"},
    {"DigitCaseless", "\\d", "0C", CaseI},
    {"Backref", "\\1", "1C 01"},
    {"BackrefNine", "\\9", "1C 09"},
    {"BackrefCaseless", "\\1", "1D 01", CaseI},
    {"Comment", "(?#note)", "13"},
    {"EmptyComment", "(?#)", "13"},
    {"ModifierGroup", "(?i)", "13"},
};
INSTANTIATE_TEST_SUITE_P(Simple, AtomNode, ::testing::ValuesIn(SimpleAtoms), Name);

// The operand is the bytes of the text and a closing 00. Under i only the opcode changes, from 08
// to 14, and the letters keep the case they were written in. Leading zeros in braces do not count
// as significant digits, so \x{00000007e} is 7E.
const AtomCase Literals[] = {
    {"Run", "abc", "08 616263 00"},
    {"BraceStartsARun", "{abc", "08 7B616263 00"},
    {"ClosingBraceIsOrdinary", "a}b", "08 617D62 00"},
    {"ClosingBracketIsOrdinary", "a]b", "08 615D62 00"},
    {"HighBytes", "\xB8\xE0\xFF", "08 B8E0FF 00"},
    {"CaselessKeepsLetters", "aB", "14 6142 00", CaseI},
    {"Tab", "\\t", "08 09 00"},
    {"LineFeed", "\\n", "08 0A 00"},
    {"CarriageReturn", "\\r", "08 0D 00"},
    {"FormFeed", "\\f", "08 0C 00"},
    {"Bell", "\\a", "08 07 00"},
    {"Escape", "\\e", "08 1B 00"},
    {"BIsTheLetter", "\\b", "08 62 00"},
    {"UpperNIsTheLetter", "\\N", "08 4E 00"},
    {"UpperAIsTheLetter", "\\A", "08 41 00"},
    {"EscapedDot", "\\.", "08 2E 00"},
    {"EscapedBackslash", "\\\\", "08 5C 00"},
    {"EscapedStar", "\\*", "08 2A 00"},
    {"ZeroIsTheDigit", "\\0", "08 30 00"},
    {"HexPair", "\\x41", "08 41 00"},
    {"HexPairMixedCase", "\\xfF", "08 FF 00"},
    {"HexBraced", "\\x{041}", "08 41 00"},
    {"HexBracedLeadingZeros", "\\x{00000007e}", "08 7E 00"},
    {"HexCaseless", "\\x41", "14 41 00", CaseI},
    {"EscapedLetterCaseless", "\\b", "14 62 00", CaseI},
    // An escape of value 0 cannot live in a literal: it is the empty set.
    {"NulPair", "\\x00", "19 000000"},
    {"NulBraced", "\\x{0}", "19 000000"},
    {"NulEmptyBraces", "\\x{}", "19 000000"},
    {"NulCaseless", "\\x{}", "19 000000", CaseI},
};
// The first Literals is only a prefix for the test names, while the one inside ValuesIn is the
// array.
INSTANTIATE_TEST_SUITE_P(Literals, AtomNode, ::testing::ValuesIn(Literals), Name);

// The members of a small set are sorted and the last is repeated to fill three places, so " \t"
// gives 09 20 20. An empty set is written 000000 under either opcode. Here i adds no other case:
// the word characters "ba" stay 61 62 62.
const AtomCase ClassEscapes[] = {
    {"Space", "\\s", SpaceSet},
    {"NonSpace", "\\S", NonSpaceSet},
    {"Word", "\\w", WordSet},
    {"NonWord", "\\W", NonWordSet},
    {"WordIsNeverCaseless", "\\w", WordSet, CaseI},
    {"SmallSpaceChars", "\\s", "19 092020", Settings{}.Space(" \t")},
    {"SmallNonSpaceChars", "\\S", "1A 092020", Settings{}.Space(" \t")},
    {"EmptySpaceChars", "\\s", "19 000000", Settings{}.Space("")},
    {"EmptyNonSpaceChars", "\\S", "1A 000000", Settings{}.Space("")},
    {"TwoWordCharsCaseless", "\\w", "19 616262", Mods("irs").Words("ba")},
    {"TwoNonWordCharsCaseless", "\\W", "1A 616262", Mods("irs").Words("ab")},
};
INSTANTIATE_TEST_SUITE_P(ClassEscapes, AtomNode, ::testing::ValuesIn(ClassEscapes), Name);

// What counts is the final number of members, without repeats or 0 and with the other cases under
// i: up to three make a small set, more make a bitmap. [ab] under i holds 41 42 61 62, so bytes 8
// and 12 each get bits 1 and 2, or 0x06. Negation switches the opcode of a small set but inverts
// the bytes of a bitmap. In [a-\d] the minus is a member: 2D is bit 5 of byte 5, or 0x20.
const AtomCase Sets[] = {
    {"OneMember", "[a]", "19 616161"},
    {"TwoMembersInOrder", "[ca]", "19 616363"},
    {"ThreeMembers", "[cab]", "19 616263"},
    {"RepeatedMemberCountsOnce", "[abca]", "19 616263"},
    {"NegatedOne", "[^x]", "1A 787878"},
    {"NegatedTwo", "[^ba]", "1A 616262"},
    {"FourMembers", "[abcd]", Bitset({{12, 0x1E}})},
    {"NegatedFourComplemented", "[^abcd]", Bitset({{12, 0xE1}}, 0xFF)},
    {"CaselessOne", "[a]", "19 416161", CaseI},
    {"CaselessNegatedOne", "[^a]", "1A 416161", CaseI},
    {"CaselessDigit", "[1]", "19 313131", CaseI},
    {"CaselessTwoBecomeFour", "[ab]", Bitset({{8, 0x06}, {12, 0x06}}), CaseI},
    {"CaselessNegatedTwo", "[^ab]", Bitset({{8, 0xF9}, {12, 0xF9}}, 0xFF), CaseI},
    {"CaselessUnderCustomFlip", "[ab]", "19 616262", Mods("irs").CaseFlip(NoCase)},
    {"FlipToNulAddsNothing", "[a]", "19 616161", Mods("irs").CaseFlip(ToNul)},
    {"BracketFirstIsMember", "[]a]", "19 5D6161"},
    {"NegatedBracket", "[^]]", "1A 5D5D5D"},
    {"TrailingMinus", "[a-]", "19 2D6161"},
    {"LeadingMinus", "[-a]", "19 2D6161"},
    {"MinusAfterRangeIsMember", "[a-c-e]", Bitset({{5, 0x20}, {12, 0x2E}})},
    {"RangeToClassEscape", "[a-\\d]", Bitset({{5, 0x20}, {6, 0xFF}, {7, 0x03}, {12, 0x02}})},
    {"RangeToUpperD", "[a-\\D]", "19 2D4461"},
    {"DigitsClass", "[\\d]", Bitset({{6, 0xFF}, {7, 0x03}})},
    {"MinusAfterClassIsMember", "[\\d-z]", Bitset({{5, 0x20}, {6, 0xFF}, {7, 0x03}, {15, 0x04}})},
    {"SpaceClass", "[\\s]", SpaceSet},
    {"NegatedSpaceClass", "[^\\s]", NonSpaceSet},
    {"UpperClassLettersAreLetters", "[\\S\\W]", "19 535757"},
    {"HexRange", "[\\x41-\\x43]", "19 414243"},
    {"EscapedBracket", "[\\]]", "19 5D5D5D"},
    {"EscapedBackslash", "[\\\\]", "19 5C5C5C"},
    {"ControlEscapes", "[\\n\\t]", "19 090A0A"},
    {"SingleRange", "[a-a]", "19 616161"},
    {"CaretNotFirstIsMember", "[a^]", "19 5E6161"},
    {"NulMemberAddsNothing", "[\\x00]", "19 000000"},
    {"NulBeginsARange", "[\\x00-\\x03]", "19 010203"},
    {"EmptyBracesBeside", "[\\x{}a]", "19 616161"},
    {"RangeCaseless", "[a-b]", Bitset({{8, 0x06}, {12, 0x06}}), CaseI},
};
INSTANTIATE_TEST_SUITE_P(Sets, AtomNode, ::testing::ValuesIn(Sets), Name);

// Under r the ranges а-я, А-Я and а-Я are the Russian alphabet with ё and Ё.
const AtomCase Cyrillic[] = {
    {"LowerUnderR", "[\xE0-\xFF]", CyrillicLowerSet},
    {"LowerWithoutR", "[\xE0-\xFF]", Bitset({{28, 0xFF}, {29, 0xFF}, {30, 0xFF}, {31, 0xFF}}), NoR},
    {"UpperUnderR", "[\xC0-\xDF]", CyrillicUpperSet},
    {"UpperWithoutR", "[\xC0-\xDF]", Bitset({{24, 0xFF}, {25, 0xFF}, {26, 0xFF}, {27, 0xFF}}), NoR},
    {"ReversedPairUnderR", "[\xE0-\xDF]", CyrillicBothSet},
    {"UpperToLowerIsPlain", "[\xC0-\xFF]",
     Bitset({{24, 0xFF},
             {25, 0xFF},
             {26, 0xFF},
             {27, 0xFF},
             {28, 0xFF},
             {29, 0xFF},
             {30, 0xFF},
             {31, 0xFF}})},
    {"EscapedUpperEnd", "[\xE0-\\xFF]", CyrillicLowerSet},
    {"EscapedBothEnds", "[\\xE0-\\x{ff}]", CyrillicLowerSet},
    {"LowerCaseless", "[\xE0-\xFF]", CyrillicBothSet, Mods("irs")},
    {"NegatedLower", "[^\xE0-\xFF]",
     Bitset({{23, 0xFE}, {28, 0x00}, {29, 0x00}, {30, 0x00}, {31, 0x00}}, 0xFF)},
};
INSTANTIATE_TEST_SUITE_P(Cyrillic, AtomNode, ::testing::ValuesIn(Cyrillic), Name);

}  // namespace
}  // namespace regexpr::testing
