// tests/compiler/layout_test.cpp: whole programs, byte for byte.
// Each case is an expression (with its settings) and the program worked out by hand
// from the format: offsets in the comments, links as the distance to their target.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support.hpp"

namespace regexpr::testing {
namespace {

struct LayoutCase {
    std::string_view Name;
    std::string_view Expression;
    std::string_view Layout;
    Settings With = {};
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.Expression;
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, CompilesToTheLayout) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(CompileHex(c.Expression, c.With), NormalizeHex(c.Layout)) << c.Expression;
}

// The worked layouts of the program format.
const LayoutCase FormatExamples[] = {
    {"AlternationOfTwo", "ab|c",
     "D8"
     "06 0D000000"           //  1 ALTERNATIVE -> 14
     "08 14000000 61 62 00"  //  6 LITERAL ab -> 26
     "06 0C000000"           // 14 ALTERNATIVE -> 26
     "08 07000000 63 00"     // 19 LITERAL c -> 26
     "00 00000000"},         // 26 PROGEND
    {"StarOverGroup", "(a)*",
     "D8"
     "06 2F000000"        //  1 ALTERNATIVE -> 48
     "06 20000000"        //  6 ALTERNATIVE (loop) -> 38
     "1F 05000000"        // 11 GROUPOPEN 1 -> 16
     "06 0C000000"        // 16 ALTERNATIVE -> 28
     "08 07000000 61 00"  // 21 LITERAL a -> 28
     "2E 05000000"        // 28 GROUPCLOSE 1 -> 33
     "07 E5FFFFFF"        // 33 LOOPBACK -> 6
     "06 05000000"        // 38 ALTERNATIVE (exit) -> 43
     "09 05000000"        // 43 EMPTY -> 48
     "00 00000000"},      // 48 PROGEND
    {"BracesMinMax", "a{2,3}",
     "D8"
     "06 19000000"                    //  1 ALTERNATIVE -> 26
     "12 14000000 02000000 03000000"  //  6 BRACES {2,3} -> 26
     "08 00000000 61 00"              // 19   LITERAL a
     "00 00000000"},                  // 26 PROGEND
    {"BracesOpenMax", "a{2,}",
     "D8 | 06 19000000 | 12 14000000 02000000 FEFFFF7F | 08 00000000 61 00 | 00 00000000"},
    {"PlusSimple", "x+",
     "D8"
     "06 11000000"        //  1 ALTERNATIVE -> 18
     "0B 0C000000"        //  6 PLUSSIMPLE -> 18
     "08 00000000 78 00"  // 11   LITERAL x
     "00 00000000"},      // 18 PROGEND
    {"EmptySecondBranch", "a|",
     "D8"
     "06 0C000000"        //  1 ALTERNATIVE -> 13
     "08 11000000 61 00"  //  6 LITERAL a -> 23
     "06 0A000000"        // 13 ALTERNATIVE -> 23
     "09 05000000"        // 18 EMPTY -> 23
     "00 00000000"},      // 23 PROGEND
    {"EmptyGroup", "()",
     "D8"
     "06 19000000"    //  1 ALTERNATIVE -> 26
     "1F 05000000"    //  6 GROUPOPEN 1 -> 11
     "06 0A000000"    // 11 ALTERNATIVE -> 21
     "09 05000000"    // 16 EMPTY -> 21
     "2E 05000000"    // 21 GROUPCLOSE 1 -> 26
     "00 00000000"},  // 26 PROGEND
    {"RunSplitBeforeStar", "ab*",
     "D8"
     "06 18000000"        //  1 ALTERNATIVE -> 25
     "08 07000000 61 00"  //  6 LITERAL a -> 13
     "0A 0C000000"        // 13 STARSIMPLE -> 25
     "08 00000000 62 00"  // 18   LITERAL b
     "00 00000000"},      // 25 PROGEND
};
INSTANTIATE_TEST_SUITE_P(Format, Layout, ::testing::ValuesIn(FormatExamples),
                         [](const auto& info) { return std::string(info.param.Name); });

// Quantifiers over single characters and over groups.
const LayoutCase Quantifiers[] = {
    {"OptionalChar", "a?",
     "D8"
     "06 1B000000"        //  1 ALTERNATIVE -> 28
     "06 0C000000"        //  6 ALTERNATIVE (take) -> 18
     "08 0C000000 61 00"  // 11 LITERAL a -> 23
     "06 05000000"        // 18 ALTERNATIVE (skip) -> 23
     "09 05000000"        // 23 EMPTY -> 28
     "00 00000000"},      // 28 PROGEND
    {"OptionalGroup", "(a)?",
     "D8"
     "06 2A000000"        //  1 ALTERNATIVE -> 43
     "06 1B000000"        //  6 ALTERNATIVE (take) -> 33
     "1F 05000000"        // 11 GROUPOPEN 1 -> 16
     "06 0C000000"        // 16 ALTERNATIVE -> 28
     "08 07000000 61 00"  // 21 LITERAL a -> 28
     "2E 0A000000"        // 28 GROUPCLOSE 1 -> 38
     "06 05000000"        // 33 ALTERNATIVE (skip) -> 38
     "09 05000000"        // 38 EMPTY -> 43
     "00 00000000"},      // 43 PROGEND
    {"OptionalAnchor", "^?",
     "D8"
     "06 19000000"    //  1 ALTERNATIVE -> 26
     "06 0A000000"    //  6 ALTERNATIVE (take) -> 16
     "01 0A000000"    // 11 LINEBEGIN -> 21
     "06 05000000"    // 16 ALTERNATIVE (skip) -> 21
     "09 05000000"    // 21 EMPTY -> 26
     "00 00000000"},  // 26 PROGEND
    {"PlusOverGroup", "(a)+",
     "D8"
     "06 2F000000"        //  1 ALTERNATIVE -> 48
     "1F 05000000"        //  6 GROUPOPEN 1 -> 11
     "06 0C000000"        // 11 ALTERNATIVE -> 23
     "08 07000000 61 00"  // 16 LITERAL a -> 23
     "2E 05000000"        // 23 GROUPCLOSE 1 -> 28
     "06 0A000000"        // 28 ALTERNATIVE (again) -> 38
     "07 E5FFFFFF"        // 33 LOOPBACK -> 6
     "06 05000000"        // 38 ALTERNATIVE (exit) -> 43
     "09 05000000"        // 43 EMPTY -> 48
     "00 00000000"},      // 48 PROGEND
    {"StarOverGroupThenChar", "(a)*b",
     "D8"
     "06 36000000"        //  1 ALTERNATIVE -> 55
     "06 20000000"        //  6 ALTERNATIVE (loop) -> 38
     "1F 05000000"        // 11 GROUPOPEN 1 -> 16
     "06 0C000000"        // 16 ALTERNATIVE -> 28
     "08 07000000 61 00"  // 21 LITERAL a -> 28
     "2E 05000000"        // 28 GROUPCLOSE 1 -> 33
     "07 E5FFFFFF"        // 33 LOOPBACK -> 6
     "06 05000000"        // 38 ALTERNATIVE (exit) -> 43
     "09 05000000"        // 43 EMPTY -> 48
     "08 07000000 62 00"  // 48 LITERAL b -> 55
     "00 00000000"},      // 55 PROGEND
    {"StarCaseless", "a*", "D8 | 06 11000000 | 0A 0C000000 | 14 00000000 61 00 | 00 00000000",
     Mods("irs")},
    {"StarOverDotWithoutS", ".*",
     "D8"
     "06 12000000"         //  1 ALTERNATIVE -> 19
     "0A 0D000000"         //  6 STARSIMPLE -> 19
     "1A 00000000 0A0A0A"  // 11   SMALLSETOUT [\n]
     "00 00000000",        // 19 PROGEND
     Mods("r")},
    {"PlusOverDigit", "\\d+", "D8 | 06 0F000000 | 0B 0A000000 | 0C 00000000 | 00 00000000"},
    {"StarOverBackref", "\\1*",
     "D8"
     "06 10000000"     //  1 ALTERNATIVE -> 17
     "0A 0B000000"     //  6 STARSIMPLE -> 17
     "1C 00000000 01"  // 11   BACKREF 1
     "00 00000000"},   // 17 PROGEND
    {"BracesOverCaselessBackref", "\\1{2}",
     "D8"
     "06 18000000"                    //  1 ALTERNATIVE -> 25
     "12 13000000 02000000 02000000"  //  6 BRACES {2,2} -> 25
     "1D 00000000 01"                 // 19   BACKREFCI 1
     "00 00000000",                   // 25 PROGEND
     Mods("irs")},
    {"BracesZero", "a{0}",
     "D8 | 06 19000000 | 12 14000000 00000000 00000000 | 08 00000000 61 00 | 00 00000000"},
    {"BracesLeadingZeros", "a{00000001}",
     "D8 | 06 19000000 | 12 14000000 01000000 01000000 | 08 00000000 61 00 | 00 00000000"},
    {"BracesEightDigits", "a{0,99999999}",
     "D8 | 06 19000000 | 12 14000000 00000000 FFE0F505 | 08 00000000 61 00 | 00 00000000"},
    {"BracesOverDot", ".{2,}",
     "D8"
     "06 17000000"                    //  1 ALTERNATIVE -> 24
     "12 12000000 02000000 FEFFFF7F"  //  6 BRACES {2,inf} -> 24
     "03 00000000"                    // 19   ANYCHAR
     "00 00000000"},                  // 24 PROGEND
    {"BracesOverSet", "[ab]{1,2}",
     "D8"
     "06 1A000000"                    //  1 ALTERNATIVE -> 27
     "12 15000000 01000000 02000000"  //  6 BRACES {1,2} -> 27
     "19 00000000 61 62 62"           // 19   SMALLSETIN ab
     "00 00000000"},                  // 27 PROGEND
    {"StarOverNulEscape", "\\x00*",
     "D8 | 06 12000000 | 0A 0D000000 | 19 00000000 000000 | 00 00000000"},
};
INSTANTIATE_TEST_SUITE_P(Quantifiers, Layout, ::testing::ValuesIn(Quantifiers),
                         [](const auto& info) { return std::string(info.param.Name); });

// Literal runs: where they end, and the split that leaves a quantifier one character.
const LayoutCase LiteralRuns[] = {
    {"SplitBeforeBraces", "abc{2}",
     "D8"
     "06 21000000"                    //  1 ALTERNATIVE -> 34
     "08 08000000 61 62 00"           //  6 LITERAL ab -> 14
     "12 14000000 02000000 02000000"  // 14 BRACES {2,2} -> 34
     "08 00000000 63 00"              // 27   LITERAL c
     "00 00000000"},                  // 34 PROGEND
    {"SplitBeforeNonQuantifierBrace", "ab{x",
     "D8"
     "06 1B000000"           //  1 ALTERNATIVE -> 28
     "08 07000000 61 00"     //  6 LITERAL a -> 13
     "08 07000000 62 00"     // 13 LITERAL b -> 20
     "08 08000000 7B 78 00"  // 20 LITERAL {x -> 28
     "00 00000000"},         // 28 PROGEND
    {"SplitBeforeOption", "ab?",
     "D8"
     "06 22000000"        //  1 ALTERNATIVE -> 35
     "08 07000000 61 00"  //  6 LITERAL a -> 13
     "06 0C000000"        // 13 ALTERNATIVE (take) -> 25
     "08 0C000000 62 00"  // 18 LITERAL b -> 30
     "06 05000000"        // 25 ALTERNATIVE (skip) -> 30
     "09 05000000"        // 30 EMPTY -> 35
     "00 00000000"},      // 35 PROGEND
    {"SplitBeforePlus", "abc+",
     "D8 | 06 19000000 | 08 08000000 61 62 00 | 0B 0C000000 | 08 00000000 63 00 | 00 00000000"},
    {"BraceRunSplitBeforeStar", "{a*",
     "D8 | 06 18000000 | 08 07000000 7B 00 | 0A 0C000000 | 08 00000000 61 00 | 00 00000000"},
    {"BraceWithoutDigits", "a{,3}",
     "D8 | 06 16000000 | 08 07000000 61 00 | 08 0A000000 7B 2C 33 7D 00 | 00 00000000"},
    {"EmptyBraces", "a{}",
     "D8 | 06 14000000 | 08 07000000 61 00 | 08 08000000 7B 7D 00 | 00 00000000"},
    {"BraceWithLetter", "a{x}",
     "D8 | 06 15000000 | 08 07000000 61 00 | 08 09000000 7B 78 7D 00 | 00 00000000"},
    {"UnclosedBrace", "a{2",
     "D8 | 06 14000000 | 08 07000000 61 00 | 08 08000000 7B 32 00 | 00 00000000"},
    {"UnclosedBraceWithMax", "a{2,3",
     "D8 | 06 16000000 | 08 07000000 61 00 | 08 0A000000 7B 32 2C 33 00 | 00 00000000"},
    {"LongMaxNotClosed", "a{1,123456789x",
     "D8"
     "06 1F000000"                                            //  1 ALTERNATIVE -> 32
     "08 07000000 61 00"                                      //  6 LITERAL a -> 13
     "08 13000000 7B 31 2C 31 32 33 34 35 36 37 38 39 78 00"  // 13 LITERAL -> 32
     "00 00000000"},                                          // 32 PROGEND
    {"AnchorsAroundChar", "^a$",
     "D8 | 06 16000000 | 01 05000000 | 08 07000000 61 00 | 02 05000000 | 00 00000000"},
    {"CommentSplitsRun", "a(?#x)b",
     "D8"
     "06 18000000"        //  1 ALTERNATIVE -> 25
     "08 07000000 61 00"  //  6 LITERAL a -> 13
     "13 05000000"        // 13 REMARK -> 18
     "08 07000000 62 00"  // 18 LITERAL b -> 25
     "00 00000000"},      // 25 PROGEND
};
INSTANTIATE_TEST_SUITE_P(LiteralRuns, Layout, ::testing::ValuesIn(LiteralRuns),
                         [](const auto& info) { return std::string(info.param.Name); });

// Alternations, group numbering and the reach of modifier groups.
const LayoutCase Structure[] = {
    {"AlternationOfThree", "a|b|c",
     "D8"
     "06 0C000000"        //  1 ALTERNATIVE -> 13
     "08 1F000000 61 00"  //  6 LITERAL a -> 37
     "06 0C000000"        // 13 ALTERNATIVE -> 25
     "08 13000000 62 00"  // 18 LITERAL b -> 37
     "06 0C000000"        // 25 ALTERNATIVE -> 37
     "08 07000000 63 00"  // 30 LITERAL c -> 37
     "00 00000000"},      // 37 PROGEND
    {"GroupsNumberedByOpeningParenthesis", "((a)(b))",
     "D8"
     "06 40000000"        //  1 ALTERNATIVE -> 65
     "1F 05000000"        //  6 GROUPOPEN 1 -> 11
     "06 31000000"        // 11 ALTERNATIVE -> 60
     "20 05000000"        // 16 GROUPOPEN 2 -> 21
     "06 0C000000"        // 21 ALTERNATIVE -> 33
     "08 07000000 61 00"  // 26 LITERAL a -> 33
     "2F 05000000"        // 33 GROUPCLOSE 2 -> 38
     "21 05000000"        // 38 GROUPOPEN 3 -> 43
     "06 0C000000"        // 43 ALTERNATIVE -> 55
     "08 07000000 62 00"  // 48 LITERAL b -> 55
     "30 05000000"        // 55 GROUPCLOSE 3 -> 60
     "2E 05000000"        // 60 GROUPCLOSE 1 -> 65
     "00 00000000"},      // 65 PROGEND
    {"ModifierHoldsToTheEndOfItsGroup", "(a(?i)b|c)d",
     "D8"
     "06 3A000000"        //  1 ALTERNATIVE -> 59
     "1F 05000000"        //  6 GROUPOPEN 1 -> 11
     "06 18000000"        // 11 ALTERNATIVE -> 35
     "08 07000000 61 00"  // 16 LITERAL a -> 23
     "13 05000000"        // 23 REMARK -> 28
     "14 13000000 62 00"  // 28 LITERALCI b -> 47
     "06 0C000000"        // 35 ALTERNATIVE -> 47
     "14 07000000 63 00"  // 40 LITERALCI c -> 47
     "2E 05000000"        // 47 GROUPCLOSE 1 -> 52
     "08 07000000 64 00"  // 52 LITERAL d -> 59
     "00 00000000"},      // 59 PROGEND
    {"ModifierInsideGroupEndsThere", "((?i)a)b",
     "D8"
     "06 27000000"        //  1 ALTERNATIVE -> 40
     "1F 05000000"        //  6 GROUPOPEN 1 -> 11
     "06 11000000"        // 11 ALTERNATIVE -> 28
     "13 05000000"        // 16 REMARK -> 21
     "14 07000000 61 00"  // 21 LITERALCI a -> 28
     "2E 05000000"        // 28 GROUPCLOSE 1 -> 33
     "08 07000000 62 00"  // 33 LITERAL b -> 40
     "00 00000000"},      // 40 PROGEND
    {"TopLevelModifierHoldsToTheEnd", "(?i)a(b)c",
     "D8"
     "06 2E000000"        //  1 ALTERNATIVE -> 47
     "13 05000000"        //  6 REMARK -> 11
     "14 07000000 61 00"  // 11 LITERALCI a -> 18
     "1F 05000000"        // 18 GROUPOPEN 1 -> 23
     "06 0C000000"        // 23 ALTERNATIVE -> 35
     "14 07000000 62 00"  // 28 LITERALCI b -> 35
     "2E 05000000"        // 35 GROUPCLOSE 1 -> 40
     "14 07000000 63 00"  // 40 LITERALCI c -> 47
     "00 00000000"},      // 47 PROGEND
    {"CaselessRunKeepsItsLetters", "(?i)ab",
     "D8 | 06 12000000 | 13 05000000 | 14 08000000 61 62 00 | 00 00000000"},
    {"SetIAndClearS", "(?i-s)a.",
     "D8 | 06 19000000 | 13 05000000 | 14 07000000 61 00 | 1A 08000000 0A0A0A | 00 00000000"},
    {"SetSAndClearI", "(?s-i)a.",
     "D8 | 06 16000000 | 13 05000000 | 08 07000000 61 00 | 03 05000000 | 00 00000000", Mods("ir")},
    {"ClearingModeIsFinal", "(?s-is)a.",
     "D8 | 06 19000000 | 13 05000000 | 08 07000000 61 00 | 1A 08000000 0A0A0A | 00 00000000",
     Mods("r")},
    {"UpperCaseLettersAndRepeatedMinus", "(?I--S)a.",
     "D8 | 06 19000000 | 13 05000000 | 14 07000000 61 00 | 1A 08000000 0A0A0A | 00 00000000"},
    {"EmptyModifierGroupChangesNothing", "(?)a",
     "D8 | 06 11000000 | 13 05000000 | 14 07000000 61 00 | 00 00000000", Mods("irs")},
    {"LoneMinusChangesNothing", "(?-)a",
     "D8 | 06 11000000 | 13 05000000 | 08 07000000 61 00 | 00 00000000"},
};
INSTANTIATE_TEST_SUITE_P(Structure, Layout, ::testing::ValuesIn(Structure),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace regexpr::testing
